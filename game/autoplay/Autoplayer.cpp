#include "game/autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/autoplay/Aim.h"
#include "game/autoplay/ButtonChoice.h"
#include "game/autoplay/UiLook.h"
#include "game/board/Game.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/DragController.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/HeroCar.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/RequestWatch.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/net/S2CRecords.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/UserData.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/Application.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace autoplay {
namespace {
using GameLogic::QuaroGameLogicManager;

bool Inside(const runtime::GameObject* node, const runtime::GameObject* ancestor) {
  if (!node || !ancestor) return false;
  for (const runtime::Transform* t = &node->transform(); t; t = t->parent())
    if (&t->gameObject() == ancestor) return true;
  return false;
}

runtime::GameObject* HudNode() {
  UIQuaroManager* ui = UIQuaroManager::Instance();
  if (!ui) return nullptr;
  HudPanelBase* hud = ui->MainQuaroPanel.Get();
  return hud ? &hud->gameObject() : nullptr;
}

bool HasWord(const std::string& path, std::initializer_list<std::string_view> wanted) {
  for (const auto& w : NameWords(path))
    for (auto x : wanted)
      if (w == x) return true;
  return false;
}

int32_t CarLimit() {
  const auto* global = TableQuaroManager::Instance().GlobalTable.get();
  if (global && global->GetGlobalInfoByType("defaulCarsCount"))
    return global->GetGlobalInfoValueIntByType("defaulCarsCount");
  return 0;
}

runtime::GameObject* ControlArea() {
  // The drag control sits on the board's canvas; there is one.
  for (runtime::GameObject* root : runtime::Scene::Current().Roots())
    if (auto* drag = root->GetComponentInChildren<GameLogic::DragController>()) return &drag->gameObject();
  return nullptr;
}

double Frame() { return 1.0 / std::max(1, runtime::Application::targetFrameRate()); }

// What a cell of a shop grid shows (the button is its background; lock, price and "selected"
// marks sit beside it): a person taps only a skin on sale that they can pay for.
enum class CellLook { NotACell, Locked, Owned, ForSale, TooDear };
CellLook LookAtCell(const SeenButton& button, int64_t coins) {
  runtime::GameObject* node = button.node.Get();
  runtime::Transform* cell = node ? node->transform().parent() : nullptr;
  if (!cell || !HasWord(cell->gameObject().name(), {"cell", "item", "slot"})) return CellLook::NotACell;
  bool locked = false, selected = false, price = false;
  int64_t cost = -1;
  for (runtime::Transform* child : cell->Children()) {
    runtime::GameObject& go = child->gameObject();
    if (!go.activeInHierarchy() || &go == node) continue;
    if (HasWord(go.name(), {"lock", "locked"})) locked = true;
    if (HasWord(go.name(), {"selected", "owned", "using", "tick", "check"})) selected = true;
    if (HasWord(go.name(), {"coin", "price", "cost"})) {
      price = true;
      if (auto* text = go.GetComponentInChildren<runtime::Text>(); text && !text->text.empty() &&
          std::all_of(text->text.begin(), text->text.end(), ::isdigit))
        cost = std::stoll(text->text);
    }
  }
  // The price shows inside a tag node: its visible text says what the skin costs.
  if (locked) return CellLook::Locked;
  if (!price || selected) return CellLook::Owned;
  return cost >= 0 && cost > coins ? CellLook::TooDear : CellLook::ForSale;
}
}  // namespace

Autoplayer::Autoplayer(AutoplaySettings settings)
    : _settings(std::move(settings)), _random(_settings.seed ^ 0x9E3779B97F4A7C15ull) {
  _report.seed = _settings.seed;
  _report.adRevenue = _settings.adRevenue;
  // Every logical request and what became of it, to hold against the server's ledger.
  RequestWatch::Listen([this](const RequestOutcome& outcome) {
    RequestTally& t = _report.requests[std::string(protocol::PathOf(outcome.op))];
    ++t.made;
    if (!outcome.answered) {
      ++t.unanswered;
      if (!outcome.key.empty()) t.unansweredKeys.push_back(outcome.key);
    } else if (outcome.resCode == protocol::code::kSuccess) {
      ++t.succeeded;
    } else {
      ++t.refused;
    }
  });
}

Autoplayer::~Autoplayer() { RequestWatch::Listen({}); }

void Autoplayer::AfterFrame() {
  const double now = runtime::Time::timeAsDouble();
  BoardTap::Ensure(_events);
  Observe(now);
  ListenToSounds();
  _hand.Step(now);
  if (_hand.busy() || now < _nextThink) return;
  Decide(now);
}

void Autoplayer::RefreshTiers() {
  // What the withdrawal screen shows: the tiers and their conditions, asked once a day of play
  // and after each withdrawal. The server counts each tier's payouts: a count that grew is a
  // tier paid.
  RequestQuaroManager::Instance().GoldRewardInfo([this](std::shared_ptr<GoldRewardQuaroS2C> answer) {
    if (!answer || !answer->IsSuccess() || !answer->resData) return;
    std::map<std::string, int32_t> payouts;
    for (const auto& tier : answer->resData->comList) {
      payouts["cash " + tier.target] += tier.dwCount;
      auto it = std::find_if(_report.tiers.begin(), _report.tiers.end(),
                             [&](const TierSeen& t) { return t.target == tier.target; });
      if (it == _report.tiers.end()) {
        TierSeen seen;
        seen.target = tier.target;
        it = _report.tiers.insert(_report.tiers.end(), seen);
      }
      it->minBalance = tier.S1Bal();
      it->loginDays = tier.s2Day;
      it->level = tier.s3Lvl;
    }
    for (const auto& tier : answer->resData->spgList) payouts["cars " + tier.target] += tier.dwCount;
    for (const auto& [tier, count] : payouts) {
      const int32_t before = _payoutsKnown ? _payoutsByTier[tier] : count;
      for (int32_t i = before; i < count; ++i) _dayTiersPaid.push_back(tier);
    }
    _payoutsByTier = std::move(payouts);
    _payoutsKnown = true;
  });
}

DayRow Autoplayer::Totals() const {
  DayRow t;
  t.coinsEarned = _report.coinsEarned;
  t.cashEarnedCents = _cashEarnedCents;
  t.cashWithdrawnCents = _cashWithdrawnCents;
  t.adsByKind = _report.adsByKind;
  t.luckyDraws = _report.luckyDraws;
  t.levelsPassed = _report.levelsPassed;
  t.levelsFailed = _report.failuresByCrowding;
  return t;
}

void Autoplayer::CloseDay() {
  const DayRow now = Totals();
  DayRow row;
  row.day = _day + 1;
  row.playerLevel = _report.playerLevel;
  // What the player has seen unlock: skins by player level, and withdrawal tiers once their login
  // days and level are met (the balance aside).
  const auto* unlocks = TableQuaroManager::Instance().UnlockTable.get();
  if (unlocks)
    for (const auto& u : unlocks->list)
      if (u.level <= _report.playerLevel) ++row.skinsUnlocked;
  for (const auto& tier : _report.tiers)
    if (tier.loginDays <= _loginDays && tier.level <= _report.playerLevel) ++row.tiersOpen;
  row.unlocks = row.skinsUnlocked + row.tiersOpen;
  row.coinsEarned = now.coinsEarned - _dayStart.coinsEarned;
  row.cashEarnedCents = now.cashEarnedCents - _dayStart.cashEarnedCents;
  row.cashWithdrawnCents = now.cashWithdrawnCents - _dayStart.cashWithdrawnCents;
  row.cashOwedCents = _cashCents;
  row.tiersPaid = std::move(_dayTiersPaid);
  _dayTiersPaid.clear();
  for (const auto& [kind, n] : now.adsByKind) {
    auto before = _dayStart.adsByKind.find(kind);
    row.adsByKind[kind] = n - (before == _dayStart.adsByKind.end() ? 0 : before->second);
  }
  row.luckyDraws = now.luckyDraws - _dayStart.luckyDraws;
  row.levelsPassed = now.levelsPassed - _dayStart.levelsPassed;
  row.levelsFailed = now.levelsFailed - _dayStart.levelsFailed;
  _report.days.push_back(std::move(row));
  _dayStart = now;
}

bool Autoplayer::WindingDown(double now) const {
  constexpr double kWindDown = 20;
  const double day = _settings.daySeconds;
  if (day <= kWindDown * 2) return false;
  return std::fmod(now, day) > day - kWindDown;
}

void Autoplayer::ListenToSounds() {
  // Every effect plays on a node of its own under the sound node while it sounds; a node not
  // seen before is a sound that just began.
  runtime::Transform* audios = AudioQuaroManager::Instance().audiosTransform.Get();
  std::erase_if(_soundsPlaying, [](const runtime::Ref<runtime::GameObject>& n) { return !n || n->IsDestroyPending(); });
  if (!audios) return;
  constexpr std::string_view kPrefix = AudioQuaroManager::kEffectNodePrefix;
  for (runtime::Transform* child : audios->Children()) {
    runtime::GameObject& node = child->gameObject();
    if (node.IsDestroyPending() || !node.name().starts_with(kPrefix)) continue;
    const bool known = std::any_of(_soundsPlaying.begin(), _soundsPlaying.end(),
                                   [&](const runtime::Ref<runtime::GameObject>& n) { return n.Get() == &node; });
    if (known) continue;
    _soundsPlaying.emplace_back(&node);
    ++_report.soundsHeard[node.name().substr(kPrefix.size())];
  }
}

void Autoplayer::Observe(double now) {
  auto& users = UserQuaroManager::Instance();
  const UserData* record = users.Record();
  if (!record) return;
  const int64_t coins = record->Coin;
  const int64_t cashCents = record->Gold.cents;
  const double cash = static_cast<double>(cashCents) / 100.0;
  if (!_haveRecord) {
    _haveRecord = true;
    _coins = coins;
    _cash = cash;
    _cashCents = cashCents;
    _gameLevel = record->GameLevel;
    // The tables are loaded by now (the record comes after them).
    if (const auto* exp = TableQuaroManager::Instance().LevelExpTable.get())
      for (const auto& r : exp->list) _report.maxPlayerLevel = std::max(_report.maxPlayerLevel, r.level);
    if (const auto* unlocks = TableQuaroManager::Instance().UnlockTable.get())
      for (const auto& u : unlocks->list)
        if (u.level <= 1) ++_report.unlocksAtStart;
    _luckyDrawCount = record->LuckyDrawCount;
  }
  if (coins > _coins) _report.coinsEarned += coins - _coins;
  if (coins < _coins) _report.coinsSpent += _coins - coins;
  if (cashCents > _cashCents) _cashEarnedCents += cashCents - _cashCents;
  if (cashCents < _cashCents) {
    // Only a withdrawal takes money off the balance: ask which tier paid.
    _cashWithdrawnCents += _cashCents - cashCents;
    if (users.IsInitDone) RefreshTiers();
  }
  _report.cashEarned = static_cast<double>(_cashEarnedCents) / 100.0;
  _report.cashWithdrawn = static_cast<double>(_cashWithdrawnCents) / 100.0;
  if (cashCents != _cashCents || coins != _coins) _lastProgress = now;
  _coins = coins;
  _cash = cash;
  _cashCents = cashCents;
  if (record->GameLevel > _gameLevel) {
    _report.levelsPassed += record->GameLevel - _gameLevel;
    _report.levelPassedAt.push_back(now);
    _lastProgress = now;
  }
  _gameLevel = record->GameLevel;
  if (record->LuckyDrawCount > _luckyDrawCount) _report.luckyDraws += record->LuckyDrawCount - _luckyDrawCount;
  _luckyDrawCount = record->LuckyDrawCount;
  _report.playerLevel = record->Level;
  _report.skinsOwned = static_cast<int32_t>(record->GetCarIds.size() + record->GetSceneIds.size());
  _report.merges = _events->merges;
  _report.launches = _events->launches;
  // The board asks for the level-fail screen again every few seconds while the street stays full;
  // one full street is one failure.
  if (_events->fails > _failCalls) {
    if (_failArmed) ++_report.failuresByCrowding;
    _failArmed = false;
    _failCalls = _events->fails;
  }
  if (!_failArmed && QuaroGameLogicManager::Instance().EnemyCount() < CarLimit()) _failArmed = true;
  if (_settings.adsShown) {
    _report.adsByKind = _settings.adsShown();
  }

  // The largest car on the street.
  auto& logic = QuaroGameLogicManager::Instance();
  if (GameLogic::Game* game = logic.Game.Get(); game && game->EnemyContainer)
    for (runtime::Transform* child : game->EnemyContainer->Children())
      if (auto* car = child->gameObject().GetComponent<GameLogic::EnemyCar>())
        _report.highestNumber = std::max(_report.highestNumber, car->CarNumber);

  const int32_t day = _settings.dayAt ? _settings.dayAt(now) : 0;
  _report.daysPlayed = day + 1;
  // What this frame brought was asked for on the frame before: it belongs to the day that ends.
  while (_day < day) {
    CloseDay();
    ++_day;
  }
  if (users.IsInitDone && (!_tiersAsked || day != _tierDay)) {
    _tiersAsked = true;
    _tierDay = day;
    RefreshTiers();
  }
  // Login days as the player lives them: the days of play on the game's calendar, or the server's
  // count when higher (a server with its test clock counts the same days; one without counts
  // on its own clock, where a fast run's days never pass).
  const int32_t loginDays = std::max(users.LoginDays, day + 1);
  _loginDays = loginDays;
  for (auto& tier : _report.tiers)
    if (!tier.reachedAt && cash + 1e-4 >= tier.minBalance && loginDays >= tier.loginDays && record->Level >= tier.level)
      tier.reachedAt = now;

  if (now >= _nextSample) {
    _nextSample = now + _settings.sampleEvery;
    _report.samples.push_back({now, cash, coins, record->GameLevel, record->Level});
  }
}

void Autoplayer::Decide(double now) {
  _nextThink = now + 0.1;
  if (WindingDown(now)) {
    PressScreenButton(now);
    _lastAction = now;
    return;
  }
  if (PressScreenButton(now) || PlayBoard(now) || PressHudExtra(now)) return;
  // Nothing to press and no car to launch for too long: the player is stuck (a loading screen
  // that never ends, a full street with no screen to continue from).
  if (!_idleCounted && now - _lastAction > _settings.stuckAfter) {
    _idleCounted = true;
    ++_report.stuckScreens;
  }
}

void Autoplayer::Press(double now, const SeenButton& button, const std::string& screenKey) {
  _hand.Tap(now, button.centre, 0.06 + 0.04 * _random.Value());
  ++_report.buttonsPressed;
  ++_report.screensUsed[button.panel];
  ++_pressesOnScreen[screenKey + "|" + button.path];
  _lastAction = now;
  _idleCounted = false;
  _nextThink = now + 0.5 + 0.5 * _random.Value();
}

bool Autoplayer::PressScreenButton(double now) {
  runtime::GameObject* hud = HudNode();
  std::vector<SeenButton> screen;
  for (auto& b : PressableButtons())
    if (!Inside(b.node.Get(), hud)) screen.push_back(std::move(b));
  std::string key;
  {
    std::set<std::string> panels;
    for (const auto& b : screen) panels.insert(b.panel);
    for (const auto& p : panels) key += (key.empty() ? "" : "+") + p;
  }
  if (key != _screenKey) {
    _screenKey = key;
    _screenSince = now;
    _stuckCounted = false;
    _pressesOnScreen.clear();
    _watchAdsHere = _settings.watchAds && _random.Value() < _settings.adAppetite;
  }
  if (screen.empty()) return false;
  if (!_stuckCounted && now - _screenSince > _settings.stuckAfter) {
    _stuckCounted = true;
    ++_report.stuckScreens;
  }
  if (FillForm(now, key, hud)) return true;
  std::vector<ButtonOption> options;
  const UserData* record = UserQuaroManager::Instance().Record();
  for (const auto& b : screen) {
    ButtonOption o;
    o.path = b.path;
    o.role = RoleOf(b.name, b.path);
    if (o.role == ButtonRole::Take) {
      const CellLook look = LookAtCell(b, record ? record->Coin : 0);
      if (look != CellLook::NotACell && look != CellLook::ForSale) o.role = ButtonRole::Ignore;
    }
    auto it = _pressesOnScreen.find(key + "|" + b.path);
    o.pressesHere = it == _pressesOnScreen.end() ? 0 : it->second;
    options.push_back(std::move(o));
  }
  const int pick = ChooseButton(options, _watchAdsHere);
  if (pick < 0) return false;
  Press(now, screen[static_cast<size_t>(pick)], key);
  return true;
}

bool Autoplayer::FillForm(double now, const std::string& key, runtime::GameObject* hud) {
  // Empty text fields first: a tap to focus, then the details typed as on a keyboard.
  for (const auto& f : PressableInputFields()) {
    auto* field = f.node ? f.node->GetComponent<runtime::InputField>() : nullptr;
    if (!field || Inside(f.node.Get(), hud) || !field->text().empty()) continue;
    int32_t& tries = _pressesOnScreen[key + "|" + f.path];
    if (tries >= 4) continue;  // a field that takes nothing is left as it is
    if (field->isFocused()) {
      const bool numbers = field->contentType == runtime::ContentType::IntegerNumber ||
                           field->contentType == runtime::ContentType::DecimalNumber;
      runtime::Input::PushText(FormText(f.name, numbers));
      runtime::Input::PushKey(runtime::Key::Return);
      ++tries;
      _nextThink = now + 0.3 + 0.3 * _random.Value();
      _lastAction = now;
      return true;
    }
    Press(now, f, key);
    return true;
  }
  // A choice with nothing chosen (a payment channel): the first one.
  std::map<std::string, std::vector<const SeenButton*>> byPanel;
  const auto toggles = PressableToggles();
  for (const auto& t : toggles)
    if (!Inside(t.node.Get(), hud)) byPanel[t.panel].push_back(&t);
  for (const auto& [panel, group] : byPanel) {
    bool anyOn = false;
    for (const SeenButton* t : group)
      if (auto* toggle = t->node ? t->node->GetComponent<runtime::Toggle>() : nullptr; toggle && toggle->isOn()) anyOn = true;
    int32_t& tries = _pressesOnScreen[key + "|toggles:" + panel];
    if (anyOn || tries >= 2) continue;
    ++tries;
    Press(now, *group.front(), key);
    return true;
  }
  return false;
}

bool Autoplayer::PlayBoard(double now) {
  auto& logic = QuaroGameLogicManager::Instance();
  GameLogic::HeroCar* hero = logic.HeroCar.Get();
  GameLogic::Game* game = logic.Game.Get();
  runtime::Camera* camera = game ? game->GameCamera.Get() : nullptr;
  if (!logic.CanPlay || !hero || !camera || !hero->IsWaiting()) {
    _heroReactAt = -1;
    return false;
  }
  // A person needs a moment to see the new car and pick a spot.
  if (_heroReactAt < 0) _heroReactAt = now + 0.25 + 0.45 * _random.Value();
  if (now < _heroReactAt) return true;

  StreetSeen street;
  street.heroNumber = hero->CarNumber;
  const glm::vec3 heroAt = hero->transform().position();
  street.heroZ = heroAt.z;
  street.left = hero->leftMostValue;
  street.right = hero->rightMostValue;
  if (street.left >= street.right) {
    street.left = -2.0f;
    street.right = 2.0f;
  }
  if (game->EnemyContainer)
    for (runtime::Transform* child : game->EnemyContainer->Children()) {
      auto* car = child->gameObject().GetComponent<GameLogic::EnemyCar>();
      if (!car || child->gameObject().IsDestroyPending()) continue;
      street.cars.push_back({car->CarNumber, child->position()});
    }

  const UserData* record = UserQuaroManager::Instance().Record();
  runtime::GameObject* hud = HudNode();
  if (hero->carType == GameLogic::HeroCarType::normalCar && record) {
    const PowerUp want = ChoosePowerUp(logic.EnemyCount(), CarLimit(), record->BombCarCount, record->DoubleCarCount);
    if (want != PowerUp::None && hud) {
      const auto word = want == PowerUp::Bomb ? std::string_view("bomb") : std::string_view("double");
      for (const auto& b : PressableButtons())
        if (Inside(b.node.Get(), hud) && HasWord(b.path, {word})) {
          Press(now, b, "hud");
          ++_report.powerUps;
          _heroReactAt = -1;
          return true;
        }
    }
  }

  AimChoice aim;
  if (hero->IsBombCar())
    aim = AimPowerUp(PowerUp::Bomb, street);
  else if (hero->IsDoubleCar())
    aim = AimPowerUp(PowerUp::Double, street);
  else
    aim = ChooseAim(street, _random);

  runtime::GameObject* control = ControlArea();
  if (!control) return false;
  const glm::vec3 fromScreen = camera->WorldToScreenPoint(heroAt);
  glm::vec2 from(fromScreen.x, fromScreen.y);
  // The spot under which the hero should stand, on the street where it waits; a point a little
  // further up the street when the HUD covers that one.
  glm::vec2 to(0.0f);
  bool reachable = false;
  for (float dz : {0.0f, 1.0f, 2.0f, -0.5f, 3.0f}) {
    const glm::vec3 s = camera->WorldToScreenPoint(glm::vec3(aim.x, heroAt.y, heroAt.z + dz));
    if (HitsNode({s.x, s.y}, *control)) {
      to = {s.x, s.y};
      reachable = true;
      break;
    }
  }
  if (!reachable) return false;  // a mask or a screen lies over the street
  if (!HitsNode(from, *control)) from = to;
  _hand.Drag(now, from, to, 0.18 + 0.2 * _random.Value(), Frame());
  _lastAction = now;
  _idleCounted = false;
  _heroReactAt = -1;
  _nextThink = now + 0.4;
  return true;
}

bool Autoplayer::PressHudExtra(double now) {
  if (now < _nextHudExtra) return false;
  _nextHudExtra = now + 45 + 30 * _random.Value();
  runtime::GameObject* hud = HudNode();
  if (!hud) return false;
  // The HUD's doors to the rest of the game, in turn: gifts, the lucky draw, skins, withdrawal.
  static const std::vector<std::vector<std::string_view>> kinds{
      {"gift", "daily", "box", "free", "coin", "coins"}, {"lucky", "draw", "spin", "wheel", "turntable"},
      {"skin", "skins", "shop", "garage", "car"}, {"cash", "withdraw", "money", "gold", "wallet"}};
  const auto buttons = PressableButtons();
  for (size_t turn = 0; turn < kinds.size(); ++turn) {
    const auto& words = kinds[static_cast<size_t>(_hudExtraTurn++) % kinds.size()];
    for (const auto& b : buttons) {
      if (!Inside(b.node.Get(), hud)) continue;
      bool match = false;
      for (const auto& w : NameWords(b.path))
        for (auto x : words)
          if (w == x) match = true;
      if (match && RoleOf(b.name, b.path) != ButtonRole::Ignore) {
        Press(now, b, "hud");
        return true;
      }
    }
  }
  return false;
}

const EconomyReport& Autoplayer::Finish() {
  const double now = runtime::Time::timeAsDouble();
  Observe(now);
  _report.samples.push_back({now, _cash, _coins, _gameLevel, _report.playerLevel});
  _report.seconds = now;
  // A run of whole days may end on the first frame of the next one: that day was not played.
  const bool dayJustBegun = _settings.daySeconds > 0 && !_report.days.empty() && now - _day * _settings.daySeconds < 1.0;
  if (_haveRecord && !dayJustBegun) CloseDay();
  _hand.Cancel();
  return _report;
}

}  // namespace autoplay
