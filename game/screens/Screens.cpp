#include "game/screens/Screens.h"

#include "game/board/QuaroGameLogicManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/LevelResultScreens.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/PermanentScreens.h"
#include "game/screens/QuaroScreens.h"
#include "game/screens/SettingsScreens.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/ComponentRegistry.h"

void RegisterScreenComponents() {
  runtime::RegisterComponent<MainQuaroPanel>("MainQuaroPanel");
  runtime::RegisterComponent<LoadingPanel>("LoadingPanel");
  runtime::RegisterComponent<MessageQuaroPanel>("MessageQuaroPanel");
  runtime::RegisterComponent<SettingQuaroPanel>("SettingQuaroPanel");
  runtime::RegisterComponent<AppraiseQuaroPanel>("AppraiseQuaroPanel");
  runtime::RegisterComponent<GuideQuaroPanel>("GuideQuaroPanel");
  runtime::RegisterComponent<PassLevelSuccessQuaroPanel>("PassLevelSuccessQuaroPanel");
  runtime::RegisterComponent<PassLevelFailQuaroPanel>("PassLevelFailQuaroPanel");
  runtime::RegisterComponent<ReplayQuaroPanel>("ReplayQuaroPanel");
}

void ConnectScreens() {
  GameLogic::QuaroGameLogicManager::Instance().SetEvents(std::make_shared<QuaroScreens>());
  auto& users = UserQuaroManager::Instance();
  if (!users.Links.MainHud) users.Links.MainHud = []() -> IMainHud* { return MainPanel(); };
  auto& requests = RequestQuaroManager::Instance();
  if (!requests.Links.RefreshCar2048)
    requests.Links.RefreshCar2048 = [] {
      if (MainQuaroPanel* hud = MainPanel()) hud->RefreshCar2048();
    };
  if (!requests.Links.MessageBox)
    requests.Links.MessageBox = []() -> IMessageBox* {
      UIQuaroManager* ui = UIQuaroManager::Instance();
      return ui ? ui->MessageQuaroPanel.Get() : nullptr;
    };
}
