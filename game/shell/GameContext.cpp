/*
 * Installs the storage and HTTP back ends it is given, fills in the links through which the
 * managers reach each other and the screens, and clears process-wide state when the context ends.
 * The constructor does no linking: Connect is a separate static call that works on whatever
 * managers Instance() answers, and it ends by calling ConnectScreens. A link tested for emptiness
 * first keeps what was put there beforehand, so a test can set its own before connecting.
 */
#include "game/shell/GameContext.h"

#include <string>

#include "game/base/RoutineHost.h"
#include "game/base/TimeUtil.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/net/AccountChain.h"
#include "game/net/HttpQuaroManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/ServerOperations.h"
#include "game/platform/AndroidSdk.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/QuaroScreens.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/services/HttpClient.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/services/ScriptedHttpTransport.h"

GameContext::BackEnds GameContext::NullBackEnds() {
  BackEnds b;
  b.store = std::make_unique<runtime::MemoryKeyValueStore>();
  b.http = std::make_unique<runtime::ScriptedHttpTransport>();
  return b;
}

GameContext::GameContext(BackEnds backEnds) {
  // The managers are members, so they already exist here. The store has to arrive before
  // UserQuaroManager::Init, which otherwise opens the file.
  if (backEnds.store) _users->UseStore(std::move(backEnds.store));
  if (backEnds.http) {
    // The client in place is taken out first; setting the new one would otherwise leave nothing to
    // put back.
    _httpBefore = runtime::TakeGameHttpClient();
    runtime::SetGameHttpClient(std::make_unique<runtime::HttpClient>(std::move(backEnds.http)));
    _ownsHttp = true;
  }
}

// The body runs before the members are destroyed, so the managers still exist during this
// clean-up.
GameContext::~GameContext() {
  // What the managers left in the process goes with them.
  ConfigCache::Clear();
  SdkManager::OnVideoPlayAction = nullptr;
  AndroidSdk::ForgetNativeClass();
  RoutineHost::Set(nullptr);
  // Without the flag, a context given no transport would replace the current client with its empty
  // _httpBefore.
  if (_ownsHttp) runtime::SetGameHttpClient(std::move(_httpBefore));
}

void GameContext::Connect() {
  auto& users = UserQuaroManager::Instance();
  if (!users.Links.GetIDCode) users.Links.GetIDCode = &AndroidSdk::getIDCode;
  if (!users.Links.GetGroupCode) users.Links.GetGroupCode = &AndroidSdk::getGroupCode;
  users.Links.IsIOS = SdkManager::IsIOS;
  // This one link decides for the whole chain: when it is already set, AccountChain::Connect is
  // skipped.
  if (!users.Links.StartAccountChain) AccountChain::Connect(users);
  if (!users.Links.SaveEnemyContainer)
    users.Links.SaveEnemyContainer = [] { GameLogic::QuaroGameLogicManager::Instance().SaveBoard(); };

  auto& requests = RequestQuaroManager::Instance();
  if (!requests.Links.GetVersionCode)
    requests.Links.GetVersionCode = [] { return SdkManager::Instance().getVersionCode(); };
  if (!requests.Links.SetCommonConfig)
    requests.Links.SetCommonConfig = [](const std::string& configJson) {
      SdkManager::Instance().setCommonConfig(configJson);
    };

  auto& http = HttpQuaroManager::Instance();
  if (!http.GetMarkerCode) http.GetMarkerCode = &AndroidSdk::getMarkerCode;

  ConnectScreens();
}

void GameContext::ConnectScreens() {
  GameLogic::QuaroGameLogicManager::Instance().SetEvents(std::make_shared<QuaroScreens>());
  auto& users = UserQuaroManager::Instance();
  // The panel is looked up at each call, so no pointer to a HUD is kept here.
  if (!users.Links.MainHud) users.Links.MainHud = []() -> IMainHud* { return MainPanel(); };
  auto& requests = RequestQuaroManager::Instance();
  if (!requests.Links.RefreshCar2048)
    requests.Links.RefreshCar2048 = [] {
      if (MainQuaroPanel* hud = MainPanel()) hud->RefreshCar2048();
    };
  if (!requests.Links.MessageBox)
    requests.Links.MessageBox = []() -> IMessageBox* {
      // Answers null while the scene has no panel manager, so callers must check the result.
      UIQuaroManager* ui = UIQuaroManager::Instance();
      return ui ? ui->MessageQuaroPanel.Get() : nullptr;
    };
}
