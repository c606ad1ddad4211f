/*
 * Passes board events on to the UI scene and answers the board's questions about it. Counter,
 * launch and coin events go to the main HUD, while level-up, failure, merge-reward and rating
 * events open their own panels through the UI manager. The class keeps no state: each call looks
 * up the manager or the HUD afresh and does nothing, or answers false, when there is none.
 */
#include "game/screens/QuaroScreens.h"

#include "game/screens/LevelResultScreens.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/SettingsScreens.h"
#include "game/ui/UIQuaroManager.h"

namespace {
UIQuaroManager* Ui() { return UIQuaroManager::Instance(); }
bool IsOpen(const char* key) { return Ui() && Ui()->IsOpen(key); }
}  // namespace

void QuaroScreens::CarCountChanged(int32_t count) {
  if (MainQuaroPanel* hud = MainPanel()) hud->RefreshCarCount(count);
}
void QuaroScreens::CarTargetChanged() {
  if (MainQuaroPanel* hud = MainPanel()) hud->RefreshCarTarget();
}
void QuaroScreens::Car2048CountChanged() {
  if (MainQuaroPanel* hud = MainPanel()) hud->RefreshCar2048();
}
void QuaroScreens::ExperienceChanged() {
  if (MainQuaroPanel* hud = MainPanel()) hud->RefreshPlayerLevel();
}
bool QuaroScreens::OfferLuckyDraw(bool mayOpen) {
  MainQuaroPanel* hud = MainPanel();
  return hud && hud->RefreshLuckyDrawRedPoint(mayOpen);
}
void QuaroScreens::BoardRefreshed() {
  if (MainQuaroPanel* hud = MainPanel()) hud->PanelRefresh();
}
void QuaroScreens::HeroLaunched(GameLogic::HeroCarType carType) {
  if (MainQuaroPanel* hud = MainPanel()) hud->HeroLaunched(carType);
}
// The coin amount is not used; the HUD gets just the world position the coins fly from.
void QuaroScreens::CoinCarMerged(int32_t, const glm::vec3& coinWorldPosition) {
  if (MainQuaroPanel* hud = MainPanel()) hud->FlyCoinCarCoins(coinWorldPosition);
}
void QuaroScreens::MergeCashCredited() {
  if (MainQuaroPanel* hud = MainPanel()) hud->FlyMergeGold();
}

void QuaroScreens::PlayerLevelUp() {
  UIQuaroManager* ui = Ui();
  if (!ui) return;
  // The merge-reward screen is collected first; it opens the level-up screen as it closes.
  if (ui->IsOpen("MergeRewardQuaroPanel"))
    ui->ActionList.push_back([] {
      // The queued action runs later, so it looks the manager up again instead of keeping the
      // pointer from this call, which may be gone by then.
      if (UIQuaroManager* later = UIQuaroManager::Instance()) later->ShowPanel<PassLevelSuccessQuaroPanel>();
    });
  else
    ui->ShowPanel<PassLevelSuccessQuaroPanel>();
}
void QuaroScreens::StreetFull() {
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel<PassLevelFailQuaroPanel>();
}
void QuaroScreens::MergeRewardOffered(std::shared_ptr<MergeRewardQuaroS2C> answer) {
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel("MergeRewardQuaroPanel", answer, {});
}
void QuaroScreens::AppraiseDue() {
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel<AppraiseQuaroPanel>();
}
void QuaroScreens::InputHeld(bool on) {
  if (UIQuaroManager* ui = Ui()) ui->SetMask(on, -1, "");
}

// True while either the level-up or the lucky-draw screen is open.
bool QuaroScreens::MergeCountHeld() {
  return IsOpen(PassLevelSuccessQuaroPanel::kPanelName) || IsOpen("LuckyDrawQuaroPanel");
}
bool QuaroScreens::LevelFailShown() { return IsOpen(PassLevelFailQuaroPanel::kPanelName); }
bool QuaroScreens::Car2048CountScreenPoint(glm::vec2& screenPoint) {
  const MainQuaroPanel* hud = MainPanel();
  // Without a HUD the short-circuit leaves screenPoint untouched, so a caller must check the
  // result before using the point.
  return hud && hud->Car2048CountScreenPoint(screenPoint);
}
