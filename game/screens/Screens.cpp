/*
 * Puts nine panel classes into the runtime's component registry, each under a string equal to its
 * class name. The strings must stay in step with the names the content uses, and a further screen
 * of this group needs its own line here.
 */
#include "game/screens/Screens.h"

#include "game/screens/LevelResultScreens.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/PermanentScreens.h"
#include "game/screens/SettingsScreens.h"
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
