/*
 * Drives the board from a throttled tick and from calls made by cars and screens. A launch arms
 * IsAddMergeCount, a merge then updates the player record and may lead to a reward, and the tick
 * refills the start line and watches for a full street. Passing a level runs through
 * UpdateGameLevelData, BeforeLevelCompleted and LevelCompleted; IsLevelAnimPlaying is set by the
 * first and cleared by the last, and other flows test it to stay out of the way. Delayed steps run
 * in TimeUtil callbacks that fetch the manager again and hold objects through Ref, because the
 * board can change before they fire.
 */
#include "game/board/QuaroGameLogicManager.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/base/TableNumbers.h"
#include "game/base/TimeUtil.h"
#include "game/board/ComboTip.h"
#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/cars/CarUtil.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/HeroCar.h"
#include "game/cars/HeroGenerate.h"
#include "game/cars/RushCarGenerate.h"
#include "game/cars/TransformUtil.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/S2CRecords.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/UserData.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/render/Camera.h"
#include "runtime/services/Random.h"

namespace GameLogic {

namespace {
// Looked up on each call and null when there is no record. The record can be replaced, so keep the
// pointer within one call.
const UserData* Record() { return UserQuaroManager::Instance().Record(); }

// The fallback covers a missing table or a missing row; a row that exists decides the value, even
// when that value is 0.
float GlobalFloat(std::string_view type, float fallback) {
  const auto* global = TableQuaroManager::Instance().GlobalTable.get();
  if (!global || !global->GetGlobalInfoByType(type)) return fallback;
  return global->GetGlobalInfoValueFloatByType(type);
}

float RealNow() { return static_cast<float>(runtime::Time::realtimeSinceStartup()); }

// Walks a copy of the child list, so the loop stays valid whatever Destroy does to the parent's
// children.
void DestroyChildren(runtime::Transform* t) {
  if (!t) return;
  for (runtime::Transform* c : std::vector<runtime::Transform*>(t->Children())) runtime::Destroy(&c->gameObject());
}

// Replaces the first "{0}" only; 3 is the length of that marker. "Combo x{0}" with "3" finds it at
// position 7 and gives "Combo x3". A format without the marker comes back unchanged.
std::string Format1(std::string format, const std::string& value) {
  const auto at = format.find("{0}");
  if (at == std::string::npos) return format;
  return format.replace(at, 3, value);
}
}  // namespace

void QuaroGameLogicManager::SetEvents(std::shared_ptr<BoardEvents> events) { _events = std::move(events); }

// Creates the default object on first use, so callers need no null check. After SetEvents(nullptr)
// the next call makes a new one, so don't hold the reference across a SetEvents.
BoardEvents& QuaroGameLogicManager::Events() {
  if (!_events) _events = std::make_shared<BoardEvents>();
  return *_events;
}

// Replaces the ladder and the per-launch data, which also resets the combo state and the
// level-change flag. Without a record the ladder starts at level 1.
void QuaroGameLogicManager::Init() {
  const UserData* record = Record();
  _guideHeroSupplied = false;
  CarNumberManager = std::make_unique<GameLogic::CarNumberManager>();
  CarNumberManager->Init(record ? record->GameLevel : 1);
  GameData = std::make_unique<GameLogic::GameData>();
  if (Game) {
    // An existing spawner component is reused, so a second Init does not add another to the same
    // object.
    GameGenerate = Game->gameObject().GetComponent<GameLogic::GameGenerate>();
    if (!GameGenerate) GameGenerate = &Game->gameObject().AddComponent<GameLogic::GameGenerate>();
  }
  if (GameGenerate) GameGenerate->init();
  // Comes last because GameData::Init needs the board's spawn points to exist.
  GameData->Init();
}

// A result above 0 proves that Game and its container exist; PickCoinCar and LevelFailed rely on
// this when they use the container unchecked.
int32_t QuaroGameLogicManager::EnemyCount() const {
  if (!Game || !Game->EnemyContainer) return 0;
  return Game->EnemyContainer->childCount();
}

void QuaroGameLogicManager::update(float) {
  const float now = RealNow();
  // With the last tick at 10.0 s, a frame at 10.1 s returns here and one at 10.25 s goes on with
  // elapsed 0.25. The timestamp moves even while CanPlay is false, so time spent waiting is not
  // added to the coin timer later.
  if (static_cast<double>(now - _lastUpdateTime) < 0.2) return;
  const float elapsed = now - _lastUpdateTime;
  _lastUpdateTime = RealNow();
  _updateTimes += 1;
  // An empty HeroCar is the whole signal that a car is needed, so anything that removes the hero
  // must also clear this reference.
  const bool supply = !HeroCar && GameGenerate && GameGenerate->HeroGenerate;
  if (!CanPlay) {
    // A new player reads the guide before play begins; the car it tells them to drag is already
    // waiting at the start line. One car: the next comes once the guide lets play begin.
    if (supply && !_guideHeroSupplied && UserQuaroManager::Instance().IsGuiding() &&
        !(GameData && GameData->IsLevelAnimPlaying)) {
      _guideHeroSupplied = true;
      GameGenerate->HeroGenerate->spawn(HeroCarType::normalCar);
    }
    return;
  }
  if (supply) GameGenerate->HeroGenerate->spawn(HeroCarType::normalCar);
  // True on the 31st tick, so at least about 6.2 s pass between checks. Ticks while CanPlay is
  // false count as well, so the first check can come soon after play begins.
  if (_updateTimes > 30) {
    LeavingCarCheck();
    _updateTimes = 0;
  }
  ReportCarCount();
  _coinTime += elapsed;
  if (GameData && _coinTime >= static_cast<float>(GameData->RandomCoinTime)) {
    // The timer restarts from 0 even when no car is found, so an empty street waits another full
    // interval.
    _coinTime = 0;
    if (EnemyCar* car = PickCoinCar()) car->SetCoinCar();
  }
}

// Removes enemy cars that the current level no longer counts as in the game. It loops over its own
// copy of the children because cars are destroyed on the way; children without an EnemyCar are
// left alone.
void QuaroGameLogicManager::LeavingCarCheck() {
  CarSingleLevel* level = Game ? Game->CurrentCarSingleLevel() : nullptr;
  if (!level || !Game->EnemyContainer) return;
  const std::vector<runtime::Transform*> children = Game->EnemyContainer->Children();
  for (runtime::Transform* child : children) {
    if (!child->gameObject().GetComponent<EnemyCar>()) continue;
    if (!level->IsInGame(*child)) destroySingleEnemy(&child->gameObject(), true);
  }
}

// Acts only when the count differs from the last one reported. A street that stays full therefore
// does not start a second watch by itself; the count has to change first.
void QuaroGameLogicManager::ReportCarCount() {
  const int32_t count = EnemyCount();
  if (count == _oldEnemyCount) return;
  _oldEnemyCount = count;
  Events().CarCountChanged(count);
  const auto* global = TableQuaroManager::Instance().GlobalTable.get();
  // Without the table or its row the limit is -1, which turns the level-fail watch off, as does a
  // limit of 0.
  const int32_t limit = global && global->GetGlobalInfoByType("defaulCarsCount")
                            ? global->GetGlobalInfoValueIntByType("defaulCarsCount")
                            : -1;
  if (limit <= 0 || count < limit || _failWatchPending || Events().LevelFailShown()) return;
  // A full street: input is held (no launch, no button) and the level fails when the street is
  // still full 2 s later.
  _failWatchPending = true;
  Events().InputHeld(true);
  TimeUtil::Instance().DelayCallback(kLevelFailDelay, [limit] {
    auto& logic = QuaroGameLogicManager::Instance();
    // Cleared before the early return below, so that a later full street can start a new watch
    // even if this one ends without a failure.
    logic._failWatchPending = false;
    logic.Events().InputHeld(false);
    // A street that fills while a level is being passed does not fail it: the level change
    // clears the board anyway.
    if (logic.GameData && logic.GameData->IsLevelAnimPlaying) return;
    // Compares the count last reported by the tick, not the one that started the watch. With a
    // limit of 20, a street that reached 20 but was reported at 19 within the 2 s does not fail.
    if (logic._oldEnemyCount >= limit) logic.Events().StreetFull();
  });
}

// Draws at random and redraws up to n times while the car is missing or already a coin car: 3 cars
// mean at most 4 draws. It prefers a plain car but can still return a coin car, and returns null
// when no draw hits an EnemyCar.
EnemyCar* QuaroGameLogicManager::PickCoinCar() const {
  const int32_t n = EnemyCount();
  if (n == 0) return nullptr;
  auto draw = [&]() -> EnemyCar* {
    runtime::Transform* child = Game->EnemyContainer->GetChild(runtime::Random::Global().Range(0, n));
    return child ? child->gameObject().GetComponent<EnemyCar>() : nullptr;
  };
  EnemyCar* car = draw();
  for (int32_t i = 0; i < n && (!car || car->IsCoinCar()); ++i) {
    EnemyCar* again = draw();
    if (again) car = again;
  }
  return car;
}

// Returns the first match in container order, leaving out the asking car. Cars waiting to be
// destroyed are skipped because they stay in the container until the frame ends and could
// otherwise be matched again.
runtime::GameObject* QuaroGameLogicManager::scanSameCarNumber(int32_t carNumber, uint64_t instanceId) const {
  if (!Game || !Game->EnemyContainer) return nullptr;
  for (runtime::Transform* child : Game->EnemyContainer->Children()) {
    runtime::GameObject& go = child->gameObject();
    if (go.InstanceId() == instanceId || go.IsDestroyPending()) continue;
    if (const auto* car = go.GetComponent<EnemyCar>(); car && car->CarNumber == carNumber) return &go;
  }
  return nullptr;
}

// The pending check makes a repeated call harmless, so BeforeDestroy is not run twice for a car
// already removed here. BeforeDestroy has to come first, while the car is still whole.
void QuaroGameLogicManager::destroySingleEnemy(runtime::GameObject* goEnemy, bool activeKill) {
  if (!goEnemy || goEnemy->IsDestroyPending()) return;
  if (auto* car = goEnemy->GetComponent<EnemyCar>()) car->BeforeDestroy(activeKill);
  runtime::Destroy(goEnemy);
}

// Settles one merge in a fixed order: largest number and ladder, combo, score and experience,
// player level-up, lucky draw, then the merge reward. The record is changed before the matching
// event goes out, so listeners read the new values.
void QuaroGameLogicManager::MergeEnemy(int32_t carNumber) {
  const UserData* record = Record();
  auto& users = UserQuaroManager::Instance();
  BoardEvents& events = Events();
  if (record && users.RaiseCarMaxNumber(carNumber)) {
    // The ladder is updated before the event, so a listener that calls NextCarNumber gets an
    // answer from the updated ladder.
    if (CarNumberManager) CarNumberManager->GameLevelChanged(record->GameLevel);
    events.CarTargetChanged();
  }
  // Called for its side effects too: it moves the combo clock on each merge, even when there is no
  // record.
  if (ShowComboTip()) users.AddComboScore();
  if (carNumber == 2048 && record) {
    users.AddCar2048Count(1);
    events.Car2048CountChanged();
    RequestQuaroManager::Instance().UploadCar2048(nullptr);
  }
  if (record) {
    users.AddScore(carNumber);
    users.AddExp();
  }
  bool isPop = true;
  if (record && users.IsCanLevelUp()) {
    // This is the player's level, not the GameLevel of the street. Its screen is announced 1 s
    // later with input held until then, and isPop tells the lucky draw offer that a level-up is
    // under way.
    users.PlayerLevelUp();
    events.InputHeld(true);
    TimeUtil::Instance().DelayCallback(1.0f, [] {
      BoardEvents& e = QuaroGameLogicManager::Instance().Events();
      e.InputHeld(false);
      e.PlayerLevelUp();
    });
    isPop = false;
  }
  events.ExperienceChanged();
  const bool drew = events.OfferLuckyDraw(isPop);
  // Only one merge per launch is counted, so further merges in the same chain stop here. When a
  // lucky draw was made or counting is held, the flag stays set and a later merge can be counted
  // instead.
  if (!drew && IsAddMergeCount && !events.MergeCountHeld() && record) {
    IsAddMergeCount = false;
    users.CountMerge();
    const auto& config = record->ConfigQuaroS2CData;
    const int32_t merge1 = config ? config->Merge1 : 0;
    const int32_t b1 = config ? config->B1 : 0;
    // With Merge1 at 5, counted merges 5, 10 and 15 offer the reward screen and the others take
    // the direct reward below. The test for 0 also guards the division when there is no config.
    if (record->MergeCount >= 1 && merge1 != 0 && record->MergeCount % merge1 == 0) {
      RequestQuaroManager::Instance().MergeReward([](std::shared_ptr<MergeRewardQuaroS2C> answer) {
        if (answer && answer->IsSuccess()) QuaroGameLogicManager::Instance().Events().MergeRewardOffered(answer);
      });
    } else {
      RequestQuaroManager::Instance().MergeRewardGet1([](std::shared_ptr<MergeRewardGetQuaroS2C> answer) {
        if (!answer || !answer->IsSuccess() || !answer->resData) return;
        // The balance from the answer replaces the local one instead of the amount being added to
        // it. A failed answer leaves the gold alone, but the merge stays counted.
        UserQuaroManager::Instance().SetGold(answer->resData->balance, true);
        // A reward of nothing flies no cash: the balance did not move.
        int64_t credited = 0;
        if (TableNumbers::ParseCents(answer->resData->amount, credited) && credited == 0) return;
        QuaroGameLogicManager::Instance().Events().MergeCashCredited();
      });
    }
    // Tests for equality so that it fires as the count reaches B1 and not on the merges after it:
    // with B1 at 10, the 10th fires and the 11th does not.
    if (record->MergeCount == b1) events.AppraiseDue();
  }
  AudioQuaroManager::Instance().PlayAudio("Car_Merge");
  SdkManager::Instance().Vibrate();
}

// Returns true when this merge continues a combo. Each gap is measured from the previous merge,
// not from the first: with comboTime 3 and merges at 10, 12, 14 and 20 s, the first starts the
// clock, the next two give combos 1 and 2, and the last, 6 s later, resets the count to 0.
bool QuaroGameLogicManager::ShowComboTip() {
  if (!GameData) return false;
  const float now = RealNow();
  // LastMergeTime starts at -1, so a value of 0 or less means that no merge has happened yet in
  // this launch.
  if (GameData->LastMergeTime <= 0) {
    GameData->LastMergeTime = now;
    return false;
  }
  const float previous = GameData->LastMergeTime;
  GameData->LastMergeTime = RealNow();
  if (now - previous > GlobalFloat("comboTime", 0)) {
    GameData->ComboCount = 0;
    return false;
  }
  GameData->ComboCount += 1;
  // One combo text at a time: the newer count replaces the older one at once.
  if (_comboTip) runtime::Destroy(_comboTip.Get());
  _comboTip = nullptr;
  if (runtime::GameObject* tip = ResourceQuaroManager::Instance().InstanceGameObject(ComboTip::kTemplatePath)) {
    // Over the street, under the screens: a combo that ends in a level-up must not write across
    // the level-up screen. (The top canvas only where there is no game canvas.)
    runtime::GameObject* canvas = runtime::GameObject::Find("GameCanvas");
    if (!canvas) canvas = runtime::GameObject::Find("TopCanvas");
    if (canvas) tip->transform().SetParent(&canvas->transform(), false);
    const auto* text = TableQuaroManager::Instance().TextTable.get();
    const std::string format = text ? text->GetTextById(18) : "Combo x{0}";
    if (auto* combo = tip->GetComponent<ComboTip>()) combo->SetTip(Format1(format, std::to_string(GameData->ComboCount)));
    runtime::Ref<runtime::GameObject> ref(tip);
    _comboTip = ref;
    // Captures its own tip rather than reading _comboTip, which may hold a newer one by then. If a
    // newer combo has already destroyed this tip, the reference is empty and nothing happens.
    TimeUtil::Instance().DelayCallback(1.0f, [ref] {
      if (ref) runtime::Destroy(ref.Get());
    });
  }
  AudioQuaroManager::Instance().Combo(GameData->ComboCount);
  return true;
}

// The snapshot is cut down before AddGameLevel runs, so it is made while the record still holds
// the level being passed. From here until LevelCompleted, skin changes and street restarts are
// refused and a full street does not fail.
void QuaroGameLogicManager::UpdateGameLevelData() {
  if (!GameData) return;
  GameData->IsLevelAnimPlaying = true;
  GameData->SaveEnemyContainer(false);
  NewGameLevel([] { UserQuaroManager::Instance().AddGameLevel(); });
}

// Picks both street sections before the action runs but reads the level after it. If the action
// raises the record from 3 to 4, the current section gets 4 and the next one 5. An empty action
// just applies the record's level again.
void QuaroGameLogicManager::NewGameLevel(const std::function<void()>& action) {
  CarSingleLevel* current = Game ? Game->CurrentCarSingleLevel() : nullptr;
  CarSingleLevel* next = Game ? Game->NextCarSingleLevel() : nullptr;
  if (action) action();
  const int32_t level = Record() ? Record()->GameLevel : 1;
  if (current) current->SetGameLevel(level);
  if (next) next->SetGameLevel(level + 1);
  if (CarNumberManager) CarNumberManager->GameLevelChanged(level);
}

// CanPlay goes false along with the hero; otherwise the next tick would find HeroCar empty and put
// a new car on the start line during the rush.
void QuaroGameLogicManager::BeforeLevelCompleted() {
  CanPlay = false;
  ResetEnemiesToNormal();
  ClearHero();
  if (GameGenerate && GameGenerate->RushCarGenerate) GameGenerate->RushCarGenerate->Spawn();
}

// The old street has to be gone before StartGame places the new board. CanPlay is set only after
// that, so the tick does not supply a hero or report counts earlier.
void QuaroGameLogicManager::LevelCompleted() {
  ClearEnemy();
  if (CarSingleLevel* level = Game ? Game->CurrentCarSingleLevel() : nullptr) {
    level->SetColliders(true);
    level->RecoverLevelBuilding();
  }
  resetCamera();
  if (Game) DestroyChildren(Game->RushCarContainer.Get());
  Events().BoardRefreshed();
  if (GameGenerate) GameGenerate->StartGame();
  CanPlay = true;
  if (GameData) GameData->IsLevelAnimPlaying = false;
}

void QuaroGameLogicManager::LevelFailed() {
  const int32_t n = EnemyCount();
  // The table value is used as a fraction: 0.5 with 5 cars gives 2.5, which rounds to 2, so the
  // cars at positions 2 and 1 are collected. A value of 1 gives 5, which the limit below lowers to
  // 4. With no cars the limit makes k -1 and the loop is skipped.
  const float share = GlobalFloat("clearPercent", 0) * static_cast<float>(n);
  // Halves go to the even neighbour; the car at position 0 is never collected, and a share that
  // reaches the car count takes the last car as its top.
  int32_t k = static_cast<int32_t>(std::nearbyint(share));
  if (k > n - 1) k = n - 1;
  std::vector<runtime::Ref<runtime::GameObject>> collected;
  for (int32_t i = k; i >= 1; --i)
    if (runtime::Transform* child = Game->EnemyContainer->GetChild(i)) collected.emplace_back(&child->gameObject());
  Events().InputHeld(true);
  // The cars are held as Refs because any of them may be gone when the 0.5 s are over; those are
  // skipped.
  TimeUtil::Instance().DelayCallback(0.5f, [collected] {
    auto& logic = QuaroGameLogicManager::Instance();
    logic.Events().InputHeld(false);
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
      runtime::GameObject* car = it->Get();
      if (!car) continue;
      Utils::CarUtil::ShowCarEffect(car->transform().position(), Utils::CarUtil::kCarSynthesis);
      Utils::TransformUtil::CommonHide(car->transform(), [] { QuaroGameLogicManager::Instance().ClearEnemy(); });
    }
  });
  Events().BoardRefreshed();
}

// True means the restart was accepted; the new board is placed 0.5 s later. The checks come before
// the first change, so a refusal leaves the run as it was.
bool QuaroGameLogicManager::StartStreetAgain() {
  if (!Game || !Game->EnemyContainer || !GameData || !GameGenerate || GameData->IsLevelAnimPlaying) return false;
  auto& users = UserQuaroManager::Instance();
  if (const UserData* record = users.Record())
    users.BoardSnapshot().ResetRun(record->BombCarCount, record->DoubleCarCount);
  // Follows ResetRun so that the ladder is set from the level the record holds after the reset.
  if (CarNumberManager) CarNumberManager->GameLevelChanged(users.Record() ? users.Record()->GameLevel : 1);
  ClearHero();
  std::vector<runtime::Ref<runtime::GameObject>> cars;
  for (runtime::Transform* child : Game->EnemyContainer->Children()) cars.emplace_back(&child->gameObject());
  Events().InputHeld(true);
  TimeUtil::Instance().DelayCallback(0.5f, [cars] {
    auto& logic = QuaroGameLogicManager::Instance();
    logic.Events().InputHeld(false);
    // The effect shows on cars that stood here at the call and still exist, while ClearEnemy then
    // removes whatever is on the street at that moment.
    for (const auto& car : cars)
      if (car) Utils::CarUtil::ShowCarEffect(car->transform().position(), Utils::CarUtil::kCarSynthesis);
    logic.ClearEnemy();
    // The stored board went with the street: the placement makes a fresh one.
    if (logic.GameData) logic.GameData->ClearEnemyInfoList();
    if (logic.GameGenerate) logic.GameGenerate->StartGame();
  });
  Events().BoardRefreshed();
  return true;
}

void QuaroGameLogicManager::ChangeCarSkin() {
  if (!GameData) return;
  // While a level is being passed the board is rebuilt when the level completes, from the new
  // skin's templates; clearing it now would take the new-maximum show's car with it and the
  // level would never complete.
  if (GameData->IsLevelAnimPlaying) return;
  // The same cars again, placed at once in this frame: the street never shows empty (nor the
  // HUD's count 0) while the new skin goes on.
  GameData->SaveEnemyContainer(true);
  // Collected before ClearEnemy, which detaches the cars; afterwards the container no longer leads
  // to them.
  std::vector<runtime::Ref<runtime::GameObject>> old;
  if (Game && Game->EnemyContainer)
    for (runtime::Transform* child : Game->EnemyContainer->Children()) old.emplace_back(&child->gameObject());
  ClearEnemy();
  // The old cars go at the end of the frame; until then they take no part, so a new car placed
  // where its old self stands does not meet it (and merge with it).
  for (const auto& car : old)
    if (car) car->SetActive(false);
  ClearHero();
  if (GameGenerate) GameGenerate->PlaceStoredBoardAtOnce();
}

void QuaroGameLogicManager::SceneChanged() {
  if (Game) Game->SceneChanged();
}

void QuaroGameLogicManager::SpawnHero(HeroCarType carType) {
  if (GameGenerate && GameGenerate->HeroGenerate) GameGenerate->HeroGenerate->spawn(carType);
}

// The power-up is paid for here and not in SpawnHero, so the stock drops when the car is let go. A
// normal car uses no stock.
void QuaroGameLogicManager::Launch(HeroCarType carType) {
  auto& users = UserQuaroManager::Instance();
  if (carType == HeroCarType::doubleCar)
    users.AddDoubleCarCount(-1);
  else if (carType == HeroCarType::bombCar)
    users.AddBombCarCount(-1);
  SetStartLineVisible(false);
  IsAddMergeCount = true;
  AudioQuaroManager::Instance().PlayAudio("Car_Go");
  Events().HeroLaunched(carType);
}

std::optional<HeroCarType> QuaroGameLogicManager::WaitingHeroType() const {
  if (const GameLogic::HeroCar* hero = HeroCar.Get()) return hero->carType;
  return std::nullopt;
}

int32_t QuaroGameLogicManager::NextCarNumber(int32_t carMaxNumber) const {
  if (CarNumberManager) return CarNumberManager->GetNextCarNumber(carMaxNumber);
  // An uninitialised ladder, built once on first use, answers calls that come before Init.
  static const GameLogic::CarNumberManager beforeTheBoard;
  return beforeTheBoard.GetNextCarNumber(carMaxNumber);
}

void QuaroGameLogicManager::SetStartLineVisible(bool visible) {
  if (GoStartLine) GoStartLine->SetActive(visible);
}

void QuaroGameLogicManager::SaveBoard() {
  // Before the board exists there is nothing to write over the stored one; while it is still
  // being placed the snapshot is the whole board (rewriting it from the street would drop the
  // cars not placed yet).
  if (!GameData || !Game) return;
  if (GameGenerate && GameGenerate->IsFilling()) return;
  GameData->SaveEnemyContainer(true);
}

// Destroyed objects last until the frame ends, so HeroCar is emptied by hand; the tick can then
// supply a new car without waiting for that.
void QuaroGameLogicManager::ClearHero() {
  if (Game) DestroyChildren(Game->HeroContainer.Get());
  HeroCar = nullptr;
  SetStartLineVisible(false);
}

void QuaroGameLogicManager::ClearEnemy() {
  if (!Game || !Game->EnemyContainer) return;
  ResetEnemiesToNormal();
  runtime::Transform* container = Game->EnemyContainer.Get();
  while (container->childCount() > 0) {
    runtime::Transform* child = container->GetChild(0);
    // Detaching is what ends this loop: Destroy takes effect only at the end of the frame, so
    // without it childCount would never fall. It also makes EnemyCount return 0 at once.
    child->SetParent(nullptr, true);
    destroySingleEnemy(&child->gameObject(), true);
  }
}

void QuaroGameLogicManager::ResetEnemiesToNormal() {
  if (!Game || !Game->EnemyContainer) return;
  for (runtime::Transform* child : Game->EnemyContainer->Children())
    if (auto* car = child->gameObject().GetComponent<EnemyCar>()) car->ResetToNormal();
}

// Puts back the z distance only; x and y keep their current values.
void QuaroGameLogicManager::resetCamera() {
  if (!Game || !Game->GameCamera || !GameData) return;
  runtime::Transform& t = Game->GameCamera->transform();
  glm::vec3 p = t.localPosition();
  p.z = GameData->OriginalCameraZ;
  t.SetLocalPosition(p);
}

// Scene 1 and car 1 stand in when there is no record, so the template paths below can still be
// built.
int32_t QuaroGameLogicManager::SceneId() const { return Record() ? Record()->SceneId : 1; }
int32_t QuaroGameLogicManager::CarId() const { return Record() ? Record()->CarId : 1; }

runtime::GameObject* QuaroGameLogicManager::GetCurLevelPrefab() {
  return ResourceQuaroManager::Instance().InstanceGameObject("Prefab/GameScene/single_level");
}
runtime::GameObject* QuaroGameLogicManager::GetCurGroundPrefab() {
  return ResourceQuaroManager::Instance().InstanceGameObject("prefab/Maps/map" + std::to_string(SceneId()) + "_ground");
}
runtime::GameObject* QuaroGameLogicManager::GetRoadPrefab() {
  return ResourceQuaroManager::Instance().InstanceGameObject("prefab/Maps/map" + std::to_string(SceneId()) + "_road1");
}
runtime::GameObject* QuaroGameLogicManager::getStartlinePrefab() {
  return ResourceQuaroManager::Instance().InstanceGameObject("prefab/Maps/map" + std::to_string(SceneId()) + "_startline");
}
runtime::GameObject* QuaroGameLogicManager::GetCurLevelBuilding() {
  return ResourceQuaroManager::Instance().InstanceGameObject("Prefab/Maps/map" + std::to_string(SceneId()) + "_building1");
}
runtime::GameObject* QuaroGameLogicManager::GetCurLevelBuildingCut() {
  return ResourceQuaroManager::Instance().InstanceGameObject("Prefab/Maps/map" + std::to_string(SceneId()) +
                                                             "_building1_cut");
}
// For scene 2 the paths run from "Prefab/Maps/decorative_map_2/decorative1" to "decorative3". Each
// result is added as it comes, so the list has three entries even if one of them is null.
std::vector<runtime::GameObject*> QuaroGameLogicManager::GetDecorativePrefabs() {
  std::vector<runtime::GameObject*> out;
  for (int i = 1; i <= 3; ++i)
    out.push_back(ResourceQuaroManager::Instance().InstanceGameObject(
        "Prefab/Maps/decorative_map_" + std::to_string(SceneId()) + "/decorative" + std::to_string(i)));
  return out;
}
// Only the normal car follows the player's skin, for example "car_3" for CarId 3. The other types
// are found by their type name and look the same with each skin.
runtime::GameObject* QuaroGameLogicManager::GetHeroPrefabByCarType(HeroCarType carType) {
  if (carType == HeroCarType::normalCar)
    return ResourceQuaroManager::Instance().InstanceGameObject("Prefab/Cars/normal_cars/car_" + std::to_string(CarId()));
  return ResourceQuaroManager::Instance().InstanceGameObject("Prefab/Cars/other_cars/" + std::string(HeroCarTypeName(carType)));
}

}  // namespace GameLogic
