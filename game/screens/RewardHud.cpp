/*
 * Finds the HUD by casting the UI manager's main panel to IRewardHud, giving null without one.
 */
#include "game/screens/RewardHud.h"

#include "game/ui/UIQuaroManager.h"

namespace RewardHud {

IRewardHud* Get() {
  UIQuaroManager* ui = UIQuaroManager::Instance();
  if (!ui) return nullptr;
  return dynamic_cast<IRewardHud*>(ui->MainQuaroPanel.Get());
}

}  // namespace RewardHud
