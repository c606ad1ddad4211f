/*
 * Carries the board's requests to the user interface and gives the screens their way back to the
 * board. HUD calls look the panel up afresh and go no further without one, so no panel pointer is
 * kept between calls. Screen calls go through the UI manager in the same guarded way.
 * ConnectBoardLinks ties both directions together by filling the ScreenLinks callbacks and handing
 * the board a QuaroScreens object.
 */
#include "game/screens/QuaroScreens.h"

#include "game/board/CarNumberManager.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/HeroCar.h"
#include "game/screens/LevelResultScreens.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/SettingsScreens.h"
#include "game/ui/UIQuaroManager.h"

namespace {
UIQuaroManager* Ui() { return UIQuaroManager::Instance(); }
// False also when there is no UI manager, so the board reads a missing interface as a closed
// screen.
bool IsOpen(const char* key) { return Ui() && Ui()->IsOpen(key); }
GameLogic::QuaroGameLogicManager& Board() { return GameLogic::QuaroGameLogicManager::Instance(); }
}  // namespace

void QuaroScreens::RefreshCarCount(int32_t count) {
  if (MainQuaroPanel* hud = MainPanel()) hud->RefreshCarCount(count);
}
void QuaroScreens::RefreshCarTarget() {
  if (MainQuaroPanel* hud = MainPanel()) hud->RefreshCarTarget();
}
void QuaroScreens::RefreshCar2048() {
  if (MainQuaroPanel* hud = MainPanel()) hud->RefreshCar2048();
}
void QuaroScreens::RefreshPlayerLevel() {
  if (MainQuaroPanel* hud = MainPanel()) hud->RefreshPlayerLevel();
}
bool QuaroScreens::RefreshLuckyDrawRedPoint(bool isPop) {
  MainQuaroPanel* hud = MainPanel();
  return hud && hud->RefreshLuckyDrawRedPoint(isPop);
}
void QuaroScreens::PanelRefresh() {
  if (MainQuaroPanel* hud = MainPanel()) hud->PanelRefresh();
}
void QuaroScreens::CarRun(GameLogic::HeroCarType carType) {
  // The two enums are converted by number, here and in the links below, so their values must stay
  // matched when a car kind is added or moved.
  if (MainQuaroPanel* hud = MainPanel()) hud->CarRun(static_cast<ScreenHeroCar>(carType));
}
void QuaroScreens::CoinCarMerged(int32_t coin, const glm::vec3& coinWorldPosition) {
  if (MainQuaroPanel* hud = MainPanel()) hud->CoinCarMerged(coin, coinWorldPosition);
}
void QuaroScreens::FlyMergeGold() {
  if (MainQuaroPanel* hud = MainPanel()) hud->FlyMergeGold();
}
bool QuaroScreens::Car2048CountScreenPoint(glm::vec2& screenPoint) {
  const MainQuaroPanel* hud = MainPanel();
  return hud && hud->Car2048CountScreenPoint(screenPoint);
}

bool QuaroScreens::IsMergeRewardOpen() { return IsOpen("MergeRewardQuaroPanel"); }
bool QuaroScreens::IsPassLevelSuccessOpen() { return IsOpen(PassLevelSuccessQuaroPanel::kPanelName); }
bool QuaroScreens::IsLuckyDrawOpen() { return IsOpen("LuckyDrawQuaroPanel"); }
void QuaroScreens::OpenPassLevelSuccess() {
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel<PassLevelSuccessQuaroPanel>();
}
void QuaroScreens::OpenPassLevelFail() {
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel<PassLevelFailQuaroPanel>();
}
void QuaroScreens::OpenMergeReward(std::shared_ptr<MergeRewardQuaroS2C> answer) {
  // The panel is opened by its name, so this string and the one in IsMergeRewardOpen have to agree
  // with the panel's kPanelName. The answer travels as the panel's object and is read back in its
  // PanelInit with the same shared_ptr type.
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel("MergeRewardQuaroPanel", answer, {});
}
void QuaroScreens::OpenAppraise() {
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel<AppraiseQuaroPanel>();
}
void QuaroScreens::QueueAction(std::function<void()> action) {
  // The action is only stored here. It waits in the list until something such as the merge reward
  // panel calls CallListAction; without a UI manager it is dropped.
  if (UIQuaroManager* ui = Ui()) ui->ActionList.push_back(std::move(action));
}
void QuaroScreens::SetMask(bool on) {
  if (UIQuaroManager* ui = Ui()) ui->SetMask(on, -1, "");
}

// Each link is filled only while empty, so a callback installed earlier is kept and a repeated
// call does not replace it. The lambdas capture nothing and ask for the board when they run.
void ConnectBoardLinks() {
  ScreenLinks& links = ScreenLinks::Get();
  if (!links.HeroCar)
    links.HeroCar = [] {
      const GameLogic::HeroCar* hero = Board().HeroCar.Get();
      // None covers the time when the board holds no hero car, so callers need no pointer check of
      // their own.
      return hero ? static_cast<ScreenHeroCar>(hero->carType) : ScreenHeroCar::None;
    };
  if (!links.SpawnHero)
    links.SpawnHero = [](ScreenHeroCar type) { Board().SpawnHero(static_cast<GameLogic::HeroCarType>(type)); };
  if (!links.CarLaunched)
    links.CarLaunched = [] {
      Board().SetStartLineVisible(false);
      Board().IsAddMergeCount = true;
    };
  if (!links.NextCarNumber)
    links.NextCarNumber = [](int32_t carMaxNumber) {
      // The board's ladder once it is built; the level table answers the same before that.
      if (const auto& numbers = Board().CarNumberManager) return numbers->GetNextCarNumber(carMaxNumber);
      // Built on the first request that comes before the board has its own ladder, then reused for
      // later ones.
      static GameLogic::CarNumberManager beforeTheBoard;
      return beforeTheBoard.GetNextCarNumber(carMaxNumber);
    };
  if (!links.LevelFailed) links.LevelFailed = [] { Board().LevelFailed(); };
  if (!links.EnablePlay) links.EnablePlay = [] { Board().CanPlay = true; };
  // Unlike the links, this is set on each call. QuaroScreens declares no fields, so a new object
  // loses nothing.
  Board().SetScreens(std::make_shared<QuaroScreens>());
}
