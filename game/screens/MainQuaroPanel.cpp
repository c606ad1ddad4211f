/*
 * Keeps the HUD's labels, dots and buttons in step with the player's record and turns presses into
 * panels, requests, videos or hero cars. PanelInit wires the buttons and writes the first values;
 * PanelRefresh rereads the rest and starts the lucky box. The Refresh methods read the record
 * afresh, so code that changes it has to call the matching one afterwards. Work that finishes
 * later (tweens, delays, videos) holds Refs and checks them, since its target may be gone by then.
 * The lucky box runs in a circle: ResetLuckBox parks it and schedules SetLuckyBox, whose crossing
 * ends in ResetLuckBox again.
 */
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/RewardCommon.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/records/ConfigQuaroS2CData.h"
#include "game/base/TableNumbers.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/LevelResultScreens.h"
#include "game/screens/SettingsScreens.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/base/TimeUtil.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/TextFormat.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Instantiate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiConvert.h"

namespace {
// Can be null, so callers test it and fall back to a neutral value such as 0, or do nothing.
const UserData* Record() { return UserQuaroManager::Instance().Record(); }

UIQuaroManager* Ui() { return UIQuaroManager::Instance(); }

// Several parts of the HUD are shown or hidden through the node that holds them, so that an icon
// or background goes with the text. Gives null for a null component and for one at the root.
runtime::GameObject* ParentOf(const runtime::Component* c) {
  runtime::Transform* p = c ? c->transform().parent() : nullptr;
  return p ? &p->gameObject() : nullptr;
}

// Gives -1 while the global table is not there, which a caller cannot tell from a stored -1.
int32_t GlobalInt(std::string_view type) {
  const auto& table = TableQuaroManager::Instance().GlobalTable;
  return table ? table->GetGlobalInfoValueIntByType(type) : -1;
}

// Without a server configuration the default member value of a fresh ConfigQuaroS2CData is used,
// so the lucky box still has an interval.
int32_t LuckyBoxInterval() {
  const UserData* data = Record();
  return data && data->ConfigQuaroS2CData ? data->ConfigQuaroS2CData->LBShowInterval : ConfigQuaroS2CData{}.LBShowInterval;
}

// Wraps a member function as a listener that looks the panel up at the moment of the call; if the
// Ref no longer yields it, the call is dropped instead of reaching a dead object.
template <class P>
std::function<void()> Call(P* panel, void (P::*method)()) {
  runtime::Ref<P> self(panel);
  return [self, method] {
    if (P* p = self.Get()) (p->*method)();
  };
}

// std::any keeps the exact type put in, so a panel has to ask for that same type: a bool from
// CarCall, a shared_ptr<GoldRewardQuaroS2C> from GoldGetCall.
void Open(const char* key, std::any obj = {}) {
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel(key, std::move(obj), {});
}
}  // namespace

// Null when there is no UI manager, when its HUD slot is empty, or when the slot holds another
// class; callers have to test the result.
MainQuaroPanel* MainPanel() {
  UIQuaroManager* ui = Ui();
  return ui ? dynamic_cast<MainQuaroPanel*>(ui->MainQuaroPanel.Get()) : nullptr;
}

void MainQuaroPanel::PanelInit() {
  UIUtil::AddListener(BombBtn.Get(), Call(this, &MainQuaroPanel::BombCall));
  UIUtil::AddListener(DoubleBtn.Get(), Call(this, &MainQuaroPanel::DoubleCall));
  UIUtil::AddListener(GoldGetBtn.Get(), Call(this, &MainQuaroPanel::GoldGetCall));
  UIUtil::AddListener(CoinGetBtn.Get(), Call(this, &MainQuaroPanel::CoinGetCall));
  UIUtil::AddListener(CarBtn.Get(), Call(this, &MainQuaroPanel::CarCall));
  UIUtil::AddListener(SceneBtn.Get(), Call(this, &MainQuaroPanel::SceneCall));
  UIUtil::AddListener(InfoBtn.Get(), Call(this, &MainQuaroPanel::InfoCall));
  UIUtil::AddListener(LuckyDrawBtn.Get(), Call(this, &MainQuaroPanel::LuckyDrawCall));
  UIUtil::AddListener(SettingBtn.Get(), Call(this, &MainQuaroPanel::SettingCell));
  UIUtil::AddListener(LuckyBoxBtn.Get(), Call(this, &MainQuaroPanel::LuckyBoxCall));
  UIUtil::SetGameObjectActive(ParentOf(GoldGetTip.Get()), false);
  // The label's own colour has to be saved before RefreshCarCount runs, because that method may
  // paint the label red and later restores the colour from this field.
  if (auto* count = CarCount.Get()) _carCountColor = count->color;
  RefreshCarCount(_carCount);  // "0/40" until the board reports
  const UserData* data = Record();
  UIUtil::SetGameObjectActive(InfoRedPoints.Get(), data && data->InfoRedPoint);
  // Both balances are written without a tip: nothing has been gained yet, so no "+0" may rise from
  // the counters.
  RefreshGold(false, 0);
  RefreshCoin(false, 0);
}

// Safe to repeat for the labels, as they are rewritten from current data, but it also sends the
// lucky box back to its start. The lucky draw gets false here: its dot is updated and no panel
// pops up.
void MainQuaroPanel::PanelRefresh() {
  ResetLuckBox(0);
  RefreshLuckyDrawRedPoint(false);
  RefreshCoinGetRedPoint();
  RefreshCarTarget();
  RefreshBombCarCount();
  RefreshDoubleCarCount();
  RefreshPlayerLevel();
  RefreshCar2048();
  RefreshSkinRedPoint();
}

// The record must already hold the new balance: the label takes the total from there, while
// addCents only feeds the rising "+" text and is not added to anything.
void MainQuaroPanel::RefreshGold(bool isShowTip, int64_t addCents) {
  const UserData* data = Record();
  if (auto* text = GoldText.Get()) text->text = UIUtil::GoldFormat(TableNumbers::CentsText(data ? data->Gold.cents : 0));
  if (isShowTip) GainAnimation(GoldImage.Get(), GoldText.Get(), "+" + UIUtil::GoldFormat(TableNumbers::CentsText(addCents)));
}

void MainQuaroPanel::RefreshCoin(bool isShowTip, int32_t addCoin) {
  const UserData* data = Record();
  if (auto* text = CoinText.Get()) text->text = std::to_string(data ? data->Coin : 0);
  if (isShowTip) GainAnimation(CoinImage.Get(), CoinText.Get(), "+" + std::to_string(addCoin));
  // Runs after each coin refresh, with or without a tip, so the car and scene dots are checked
  // again against the new balance.
  RefreshSkinRedPoint();
}

// Queues one gain effect on the icon's holder. The pulse starts after 0.6 s and lasts 12 x 0.06 =
// 0.72 s; the copies made at its start live for 2 s, so the whole effect is over about 2.6 s after
// the call. The originals stay in place, and only copies rise and fade.
void MainQuaroPanel::GainAnimation(runtime::Image* image, runtime::Text* text, const std::string& gain) {
  runtime::GameObject* pulse = ParentOf(image);
  if (!image || !text || !pulse) return;
  runtime::Ref<runtime::Image> imageRef(image);
  runtime::Ref<runtime::Text> textRef(text);
  runtime::Ref<runtime::GameObject> pulseRef(pulse);
  // Every gain has its own pulse and its own "+": one that comes while another still shows joins it.
  runtime::Tweens::Scale(pulse->transform(), kGainPulseScale, kGainPulseStep)
      .SetLoops(kGainPulseSteps, runtime::LoopType::Yoyo)
      .SetEase(runtime::Ease::OutSine)
      .SetDelay(kGainPulseDelay)
      .OnStart([imageRef, textRef, gain] {
        // The delay has passed since the call, so the originals are checked again before they are
        // copied.
        if (!imageRef || !textRef) return;
        runtime::Transform& imageNode = imageRef->transform();
        runtime::Transform& textNode = textRef->transform();
        runtime::GameObject* imageCopy = runtime::Instantiate(imageRef->gameObject(), imageNode.parent(), false);
        runtime::GameObject* textCopy = runtime::Instantiate(textRef->gameObject(), textNode.parent(), false);
        // The effect needs both copies. If just one was made it is destroyed here, as no fade
        // would be started to remove it later.
        if (!imageCopy || !textCopy) {
          if (imageCopy) runtime::Destroy(imageCopy);
          if (textCopy) runtime::Destroy(textCopy);
          return;
        }
        imageCopy->SetName(imageRef->gameObject().name() + "Gain");
        textCopy->SetName(textRef->gameObject().name() + "Gain");
        const glm::vec3 at = imageCopy->transform().localPosition();
        // The copy keeps the icon's height and moves right only: an icon at x -120 gives a copy at
        // x -90.
        imageCopy->transform().SetLocalPosition({at.x + kGainIconShift, at.y, 0.0f});
        if (auto* label = textCopy->GetComponent<runtime::Text>()) label->text = gain;
        runtime::Ref<runtime::GameObject> imageAlive(imageCopy), textAlive(textCopy);
        for (runtime::GameObject* copy : {imageCopy, textCopy}) {
          // Axis 1 is y, and the target is a position in the holder, not a distance: a copy
          // starting at y 10 travels 70 to reach 80.
          runtime::Tweens::LocalMoveAxis(copy->transform(), 1, kGainRiseTo, kGainTime).SetEase(runtime::Ease::Linear);
          auto* graphic = copy->GetComponent<runtime::Graphic>();
          if (!graphic) continue;
          runtime::Ref<runtime::Graphic> g(graphic);
          // The tween reads and writes the colour through g, so a copy destroyed early is left
          // alone. The target is white with zero alpha, hence a tinted graphic drifts to white as
          // it vanishes.
          auto fade = runtime::Tweens::Color(
              runtime::Ref<runtime::Object>(graphic), [g] { return g ? g->color : glm::vec4(1.0f); },
              [g](const glm::vec4& c) {
                if (g) g->color = c;
              },
              glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), kGainTime);
          fade.SetEase(runtime::Ease::InCubic);
          // Both fades last equally long, so one completion handler, on the icon's copy, clears
          // away the pair. The Refs cover copies that were already destroyed with their holder.
          if (copy == imageCopy)
            fade.OnComplete([imageAlive, textAlive] {
              if (imageAlive) runtime::Destroy(imageAlive.Get());
              if (textAlive) runtime::Destroy(textAlive.Get());
            });
        }
      })
      .OnComplete([pulseRef] {
        // Pulses can overlap on one holder, and a later one may begin from a scale the earlier one
        // had already reduced. Setting 1 outright keeps the holder from staying shrunken.
        if (pulseRef) pulseRef->transform().SetLocalScale(glm::vec3(1.0f));
      });
}

void MainQuaroPanel::RefreshSkinRedPoint() {
  auto& users = UserQuaroManager::Instance();
  UIUtil::SetGameObjectActive(CarRedPoint.Get(), users.IsCanGetCar());
  UIUtil::SetGameObjectActive(SceneRedPoint.Get(), users.IsCanGetScene());
}

void MainQuaroPanel::RefreshCarCount(int32_t count) {
  // The board watches a full street itself (2 s, then the level-failed screen); the HUD shows it.
  _carCount = count;
  // The limit is read again on each call, so a table that arrives after PanelInit takes effect
  // with the next report. With a limit of 40, "39/40" keeps the saved colour and "40/40" turns
  // red.
  const int32_t limit = GlobalInt("defaulCarsCount");
  if (auto* label = CarCount.Get()) {
    label->text = std::to_string(count) + "/" + std::to_string(limit);
    label->color = count >= limit ? glm::vec4(1, 0, 0, 1) : _carCountColor;
  }
}

// Shows the car number that follows the highest one reached; the board's logic works out the step,
// starting from 0 when there is no record.
void MainQuaroPanel::RefreshCarTarget() {
  const UserData* data = Record();
  if (auto* label = CarTarget.Get())
    label->text = std::to_string(GameLogic::QuaroGameLogicManager::Instance().NextCarNumber(data ? data->CarMaxNumber : 0));
}

void MainQuaroPanel::RefreshCar2048() {
  const UserData* data = Record();
  if (auto* label = Car2048Count.Get()) label->text = std::to_string(data ? data->Car2048Count : 0);
}

void MainQuaroPanel::RefreshPlayerLevel() {
  const auto& table = TableQuaroManager::Instance().LevelExpTable;
  const int32_t last = table && !table->list.empty() ? table->list.back().level : 0;
  const UserData* data = Record();
  const int32_t level = data ? data->Level : 1;
  // The bar disappears one level before the table's last: with a last level of 50 it still shows
  // at 48 and is hidden from 49 on. An empty or absent table gives last = 0, which hides it at
  // level 1 too. The label and slider are not written in that case.
  if (level >= last - 1) {
    UIUtil::SetGameObjectActive(ParentOf(GameLevelSlider.Get()), false);
    return;
  }
  if (auto* label = GameLevel.Get()) label->text = "Lv" + std::to_string(level) + " ";
  if (auto* slider = GameLevelSlider.Get()) slider->SetValue(UserQuaroManager::Instance().GetExpPercent());
}

// Switches a power-up button between its two looks: "Add" when the stock is empty, meaning a press
// plays a video, and "Count" when there is something to spend. The children are found by name, so
// renaming "Add", "Count" or "Count/Value" in the layout stops the switch without an error.
void MainQuaroPanel::RefreshPowerUp(runtime::Button* button, int32_t count) {
  if (!button) return;
  runtime::Transform& t = button->transform();
  if (runtime::Transform* add = t.Find("Add")) UIUtil::SetGameObjectActive(&add->gameObject(), count <= 0);
  if (runtime::Transform* shown = t.Find("Count")) UIUtil::SetGameObjectActive(&shown->gameObject(), count > 0);
  if (runtime::Transform* value = t.Find("Count/Value"))
    if (auto* label = value->gameObject().GetComponent<runtime::Text>()) label->text = std::to_string(count);
}

void MainQuaroPanel::RefreshBombCarCount() {
  const UserData* data = Record();
  RefreshPowerUp(BombBtn.Get(), data ? data->BombCarCount : 0);
}

void MainQuaroPanel::RefreshDoubleCarCount() {
  const UserData* data = Record();
  RefreshPowerUp(DoubleBtn.Get(), data ? data->DoubleCarCount : 0);
}

void MainQuaroPanel::RefreshCoinGetRedPoint() {
  const UserData* data = Record();
  const int32_t remain = data ? data->GetCoinRemainTimes : 0;
  // The dot is the number's parent, so it vanishes together with the number once no claims remain.
  UIUtil::SetGameObjectActive(ParentOf(CoinGetPoints.Get()), remain > 0);
  if (auto* label = CoinGetPoints.Get()) label->text = std::to_string(remain);
}

// Updates the dot in any case, and may then open the wheel by itself. True means that this call
// got the panel open, which lets the caller tell a pop-up from a mere dot update.
bool MainQuaroPanel::RefreshLuckyDrawRedPoint(bool isPop) {
  const bool can = UserQuaroManager::Instance().IsCanLuckyDraw();
  UIUtil::SetGameObjectActive(LuckyDrawRedPoint.Get(), can);
  UIQuaroManager* ui = Ui();
  if (!can || !isPop || !ui) return false;
  // The wheel does not pop up over a level or merge reward that is still open. The dot stays lit,
  // so the player can open it later.
  if (ui->IsOpen("PassLevelSuccessQuaroPanel") || ui->IsOpen("MergeRewardQuaroPanel")) return false;
  // The argument true marks an automatic opening; LuckyDrawCall passes false for one the player
  // asked for.
  return ui->ShowPanel("LuckyDrawQuaroPanel", true, {}) != nullptr;
}

// The stock has already been reduced by now, so only the matching button is redrawn. A red car
// comes from no stock and changes nothing.
void MainQuaroPanel::HeroLaunched(GameLogic::HeroCarType carType) {
  if (carType == GameLogic::HeroCarType::doubleCar)
    RefreshDoubleCarCount();
  else if (carType == GameLogic::HeroCarType::bombCar)
    RefreshBombCarCount();
}

void MainQuaroPanel::FlyCoinCarCoins(const glm::vec3& pos) {
  auto* rect = gameObject().GetComponent<runtime::RectTransform>();
  const runtime::Camera* camera = runtime::Camera::main();
  glm::vec3 start = pos;
  // The board point is projected to the screen and back onto the HUD's own plane, so that the
  // coins start where the player sees the car. Without a rect or a main camera the board position
  // is used as it is.
  if (rect && camera) {
    const glm::vec3 screen = camera->WorldToScreenPoint(pos);
    runtime::RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, {screen.x, screen.y},
                                                                      runtime::EventCameraOf(*rect), start);
  }
  UIUtil::FlyCoin(std::nullopt, start);
}

namespace {
std::optional<glm::vec3> PositionOf(const runtime::Component* c) {
  // activeInHierarchy also covers hidden parents, so a target the player cannot see gives no
  // position.
  if (!c || !c->gameObject().activeInHierarchy()) return std::nullopt;
  return c->transform().position();
}
}  // namespace

std::optional<glm::vec3> MainQuaroPanel::BombBtnPosition() const { return PositionOf(BombBtn.Get()); }
std::optional<glm::vec3> MainQuaroPanel::DoubleBtnPosition() const { return PositionOf(DoubleBtn.Get()); }
std::optional<glm::vec3> MainQuaroPanel::Car2048CountPosition() const { return PositionOf(Car2048Count.Get()); }

void MainQuaroPanel::FlyMergeGold() { UIUtil::FlyCoin(transform().position(), std::nullopt); }

bool MainQuaroPanel::Car2048CountScreenPoint(glm::vec2& screenPoint) const {
  const runtime::Text* label = Car2048Count.Get();
  if (!label || !label->gameObject().activeInHierarchy()) return false;
  auto* rect = label->gameObject().GetComponent<runtime::RectTransform>();
  if (!rect) return false;
  auto corners = rect->GetWorldCorners();
  // Corners 0 and 2 lie opposite each other, so half their sum is the middle of the label wherever
  // its pivot is: (100, 40) and (180, 80) give (140, 60). On the false returns above, screenPoint
  // is left untouched.
  screenPoint = runtime::RectTransformUtility::WorldToScreenPoint(runtime::EventCameraOf(*rect),
                                                                  (corners[0] + corners[2]) * 0.5f);
  return true;
}

void MainQuaroPanel::ResetLuckBox(float delayTime) {
  // Both tweens are stopped before the positions are set; a running one would move the lane or the
  // box away again on its next update.
  _luckyBoxTween1.Kill();
  _luckyBoxTween2.Kill();
  runtime::Button* box = LuckyBoxBtn.Get();
  // The sideways travel belongs to the holder and the bobbing to the button inside it, so the two
  // movements do not overwrite each other.
  if (runtime::GameObject* lane = ParentOf(box)) lane->transform().SetLocalPosition({-kBoxEdge, 0, 0});
  if (box) box->transform().SetLocalPosition({0, 0, 0});
  runtime::Ref<MainQuaroPanel> self(this);
  TimeUtil::Instance().DelayCallback(delayTime, [self] {
    if (self) self->SetLuckyBox();
  });
}

// Starts one crossing: 5 s of waiting, then 20 s from the left edge to the right. It expects
// ResetLuckBox to have put the lane at -900.
void MainQuaroPanel::SetLuckyBox() {
  runtime::Button* box = LuckyBoxBtn.Get();
  runtime::GameObject* lane = ParentOf(box);
  if (!box || !lane) return;
  runtime::Ref<MainQuaroPanel> self(this);
  runtime::Ref<runtime::Button> boxRef(box);
  _luckyBoxTween1 = runtime::Tweens::LocalMoveAxis(lane->transform(), 0, kBoxEdge, kBoxCrossing)
                        .SetEase(runtime::Ease::Linear)
                        .SetDelay(kBoxWait)
                        .OnStart([self, boxRef] {
                          if (!self || !boxRef) return;
                          // The bobbing begins with the crossing, not with the wait. Ten steps of
                          // 2.25 s make 22.5 s, longer than the 20 s crossing, so the box never
                          // stops bobbing on the way; ResetLuckBox then kills the rest.
                          self->_luckyBoxTween2 = runtime::Tweens::LocalMoveAxis(boxRef->transform(), 1, -100.0f, 2.25f)
                                                      .SetEase(runtime::Ease::Linear)
                                                      .SetLoops(10, runtime::LoopType::Yoyo);
                        })
                        .OnComplete([self] {
                          if (self) self->ResetLuckBox(static_cast<float>(LuckyBoxInterval()));
                        });
}

// Puts a bomb or double car in place of the waiting one, or offers a video when the stock is
// empty. The stock is not reduced here: the button is redrawn when HeroLaunched reports the
// launch.
void MainQuaroPanel::PowerUp(GameLogic::HeroCarType type) {
  const bool bomb = type == GameLogic::HeroCarType::bombCar;
  auto& board = GameLogic::QuaroGameLogicManager::Instance();
  const auto waiting = board.WaitingHeroType();
  // Nothing happens without a waiting car to replace, when that car is already of the wanted kind,
  // or when it is a red car. The test comes before the video, so the player does not watch one for
  // a press that could not be used.
  if (!waiting || *waiting == type || *waiting == GameLogic::HeroCarType::redCar) return;
  const UserData* data = Record();
  if (!data) return;
  if ((bomb ? data->BombCarCount : data->DoubleCarCount) > 0) {
    board.SpawnHero(type);
    return;
  }
  runtime::Ref<MainQuaroPanel> self(this);
  // The reward comes with the end of the video, whatever the outcome.
  SdkManager::Instance().onVideoPlay([self, bomb](bool) {
    // The record is fetched again because the one read before the video may no longer be current.
    // The reward is booked even if the HUD is gone; only the button redraw depends on it.
    const UserData* record = Record();
    if (!record) return;
    auto& stock = UserQuaroManager::Instance().Inventory();
    const int32_t reward = GlobalInt(bomb ? "RewardVideoExplodedCarCount" : "RewardVideoDoubleCarCount");
    bomb ? stock.AddBombCarCount(reward) : stock.AddDoubleCarCount(reward);
    // Read after the reward was added, so the tip names the new total and not the amount gained.
    const int32_t count = bomb ? record->BombCarCount : record->DoubleCarCount;
    if (MainQuaroPanel* hud = self.Get()) bomb ? hud->RefreshBombCarCount() : hud->RefreshDoubleCarCount();
    if (UIQuaroManager* ui = Ui()) ui->ShowPopTip(bomb ? 54 : 56, {std::to_string(count)});
  });
}

void MainQuaroPanel::BombCall() { PowerUp(GameLogic::HeroCarType::bombCar); }
void MainQuaroPanel::DoubleCall() { PowerUp(GameLogic::HeroCarType::doubleCar); }

// The panel opens only once the server has answered with success, and gets that answer as its
// data. A missing answer is reported through reward::NoAnswer; a refusal opens nothing here.
void MainQuaroPanel::GoldGetCall() {
  RequestQuaroManager::Instance().GoldRewardInfo([](std::shared_ptr<GoldRewardQuaroS2C> answer) {
    if (!answer) reward::NoAnswer();
    else if (answer->IsSuccess()) Open("GoldGetQuaroPanel", answer);
  });
}

void MainQuaroPanel::CoinGetCall() { Open("DayCoinQuaroPanel"); }
// Cars and scenes share one panel, and the flag tells it which of the two was asked for.
void MainQuaroPanel::CarCall() { Open("SkinPanel", true); }
void MainQuaroPanel::SceneCall() { Open("SkinPanel", false); }

void MainQuaroPanel::InfoCall() {
  const UserData* data = Record();
  // Cleared in the record as well as on screen, since PanelInit reads the flag from the record and
  // would light the dot again.
  if (data) UserQuaroManager::Instance().ClearInfoRedPoint();
  UIUtil::SetGameObjectActive(InfoRedPoints.Get(), false);
  // A player whose details are already stored gets the confirming panel; one without them, or
  // without a record, gets the entry form.
  Open(data && data->UserQuaroInfo ? "UserInfoSureQuaroPanel" : "UserInfoQuaroPanel");
}

void MainQuaroPanel::LuckyDrawCall() { Open("LuckyDrawQuaroPanel", false); }
void MainQuaroPanel::SettingCell() {
  if (UIQuaroManager* ui = Ui()) ui->ShowPanel<SettingQuaroPanel>();
}

void MainQuaroPanel::LuckyBoxCall() {
  Open("LuckyBoxQuaroPanel");
  // The pressed box goes back to the left edge at once and stays there for the interval, as it
  // does after an uninterrupted crossing.
  ResetLuckBox(static_cast<float>(LuckyBoxInterval()));
}

// The keys are plain strings, so renaming a member does not rename its key; whatever uses these
// names has to change along with them.
void MainQuaroPanel::Reflect(runtime::Fields& f) {
  f("BombBtn", BombBtn);
  f("DoubleBtn", DoubleBtn);
  f("GoldGetBtn", GoldGetBtn);
  f("CoinGetBtn", CoinGetBtn);
  f("CarBtn", CarBtn);
  f("SceneBtn", SceneBtn);
  f("InfoBtn", InfoBtn);
  f("LuckyDrawBtn", LuckyDrawBtn);
  f("SettingBtn", SettingBtn);
  f("LuckyBoxBtn", LuckyBoxBtn);
  f("PMDBtn", PMDBtn);
  f("GoldImage", GoldImage);
  f("CoinImage", CoinImage);
  f("GoldText", GoldText);
  f("CoinText", CoinText);
  f("GoldGetTip", GoldGetTip);
  f("LuckyDrawRedPoint", LuckyDrawRedPoint);
  f("InfoRedPoints", InfoRedPoints);
  f("CarRedPoint", CarRedPoint);
  f("SceneRedPoint", SceneRedPoint);
  f("CoinGetPoints", CoinGetPoints);
  f("CarCount", CarCount);
  f("CarTarget", CarTarget);
  f("GameLevelSlider", GameLevelSlider);
  f("GameLevel", GameLevel);
  f("Car2048Count", Car2048Count);
}
