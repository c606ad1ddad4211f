/*
 * Runs the level-up, level-failed and replay screens. On level-up, PanelRefresh has
 * RefreshLevelJinDu find the nearest unlock not yet passed, fill the target cards through
 * RefreshTarget and start a tween that moves the slider and its marker together; RefreshUI then
 * picks the layout according to whether that unlock has just been reached. Its two tweens are
 * members, so that a new refresh or PanelHide can stop them. The other two screens mainly pass the
 * player's choice to the managers and close.
 */
#include "game/screens/LevelResultScreens.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "game/base/TableNumbers.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/screens/SettingsScreens.h"
#include "game/profile/UserQuaroManager.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/TextFormat.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace {
// The fallback of 1 also keeps RefreshLevelJinDu from dividing by zero when there is no record.
int32_t PlayerLevel() {
  const auto& data = UserQuaroManager::Instance().Record();
  return data ? data->Level : 1;
}

// Binds a method to a panel for use as a click listener; the Ref is checked at each click, so a
// listener that outlives its panel does nothing. For an inherited method P must be given, as in
// Call<BasePanel>, because the panel and the method would otherwise deduce different types.
template <class P>
std::function<void()> Call(P* panel, void (P::*method)()) {
  runtime::Ref<P> self(panel);
  return [self, method] {
    if (P* p = self.Get()) (p->*method)();
  };
}

// A car unlock with id 3 gives "Atlas/Cars/car_3", a scene unlock with the same id
// "Atlas/Scenes/scene_3".
std::string SkinSprite(const UnlockInfo& info) {
  return std::string("Atlas/") + (info.IsCar() ? "Cars/car_" : "Scenes/scene_") + std::to_string(info.unlock_id);
}

// The unlocks by level. The table lists car skins and then scene skins, so in table order the
// unlock "after" a car unlock can be a scene unlock of a lower level, which sends the bar
// backwards; in level order (the table's order among equal levels) the next one is always later.
std::vector<const UnlockInfo*> UnlocksByLevel() {
  // These pointers lead into the table's own list, so they hold only while that list is unchanged;
  // the caller builds them anew at each refresh and does not store them. Without a table the
  // result is empty.
  std::vector<const UnlockInfo*> out;
  if (const auto& table = TableQuaroManager::Instance().UnlockTable)
    for (const UnlockInfo& info : table->list) out.push_back(&info);
  std::stable_sort(out.begin(), out.end(), [](const UnlockInfo* a, const UnlockInfo* b) { return a->level < b->level; });
  return out;
}

// Moves a part under an anchor and clears its own offset and scale, so that it sits exactly where
// the anchor is. If either is missing, the part stays where it was.
void Place(runtime::Transform* part, runtime::Transform* anchor) {
  if (!part || !anchor) return;
  part->SetParent(anchor, false);
  // Its rectangle keeps an anchored position of its own; that goes to the anchor point too.
  if (auto* rect = part->gameObject().GetComponent<runtime::RectTransform>()) rect->SetAnchoredPosition({0, 0});
  part->SetLocalPosition(glm::vec3(0.0f));
  part->SetLocalScale(glm::vec3(1.0f));
}
}  // namespace

void PassLevelSuccessQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  if (auto* level = Level.Get()) level->text = TextFormat::Text(15, {std::to_string(PlayerLevel())});
  AudioQuaroManager::Instance().PlayAudio("LevelUp");
}

void PassLevelSuccessQuaroPanel::PanelRefresh() {
  RefreshLevelJinDu();
  UIUtil::AddListener(ContinueBtn.Get(), Call(this, &PassLevelSuccessQuaroPanel::Continue));
  if (runtime::GameObject* badge = UnlockNew.Get()) {
    // A second refresh would otherwise leave two endless tweens turning the same badge. Starting
    // again at -5 degrees keeps the swing even: half a second to +5, then half a second back.
    _tweener.Kill();
    badge->transform().SetEulerAngles({0, 0, -5});
    _tweener = runtime::Tweens::LocalRotate(badge->transform(), {0, 0, 5}, 0.5f)
                   .SetEase(runtime::Ease::Linear)
                   .SetLoops(-1, runtime::LoopType::Yoyo);
  }
}

// The badge tween loops without end and would not stop by itself, so both tweens are killed here.
void PassLevelSuccessQuaroPanel::PanelHide() {
  BasePanel::PanelHide();
  _tweener.Kill();
  _bar.Kill();
}

// Animates the step from level p - 1 to level p as fractions of a stretch that starts at level b.
// Three cases set that stretch: an unlock ahead with another after it, the last unlock, and no
// unlock left.
void PassLevelSuccessQuaroPanel::RefreshLevelJinDu() {
  const int32_t p = PlayerLevel();
  const std::vector<const UnlockInfo*> unlocks = UnlocksByLevel();
  size_t ci = unlocks.size();
  // The list is in level order, so the first hit is the nearest unlock, including one at exactly
  // level p. If none is found, ci stays at the list's size.
  for (size_t i = 0; i < unlocks.size(); ++i)
    if (unlocks[i]->level >= p) {
      ci = i;
      break;
    }
  float from = 0, to = 0;
  const UnlockInfo* c = ci < unlocks.size() ? unlocks[ci] : nullptr;
  if (c && ci + 1 < unlocks.size()) {
    const UnlockInfo* n = unlocks[ci + 1];
    RefreshTarget(CurrentTarget.Get(), c, true);
    RefreshTarget(NextTarget.Get(), n, false);
    // The bar begins one gap below c.
    const int32_t b = std::min(p - 1, 2 * c->level - n->level);
    from = static_cast<float>(p - 1 - b) / static_cast<float>(n->level - b);
    to = static_cast<float>(p - b) / static_cast<float>(n->level - b);
  } else if (c) {
    RefreshTarget(CurrentTarget.Get(), nullptr, false);
    RefreshTarget(NextTarget.Get(), c, true);
    // The last unlock: the bar begins at the unlock before it (level 0 when there is none), so it
    // fills over the last gap instead of starting below level 0.
    const int32_t before = ci > 0 ? unlocks[ci - 1]->level : 0;
    // With the last unlock at 20, the one before at 15 and p = 18, b is 15 and the bar runs from
    // 2/5 to 3/5. It reaches 1 exactly when p is the unlock's level.
    const int32_t b = std::min(p - 1, before);
    from = static_cast<float>(p - 1 - b) / static_cast<float>(c->level - b);
    to = static_cast<float>(p - b) / static_cast<float>(c->level - b);
  } else {
    RefreshTarget(CurrentTarget.Get(), nullptr, false);
    RefreshTarget(NextTarget.Get(), nullptr, false);
    // With nothing left to unlock the bar ends at two thirds for any level: p = 30 runs from 20/45
    // to 30/45. Below level 10 the start is negative and is raised to 0 below.
    from = static_cast<float>(p - 10) / (1.5f * static_cast<float>(p));
    to = static_cast<float>(p) / (1.5f * static_cast<float>(p));
  }
  _from = std::max(from, 0.0f);
  _to = std::min(to, 1.0f);
  runtime::Ref<PassLevelSuccessQuaroPanel> self(this);
  // Stops a bar still running from an earlier refresh, so that two tweens do not write to the same
  // slider.
  _bar.Kill();
  _bar = runtime::Tweens::Float(_from, _to, 1.0f, [self](float v) {
    if (!self) return;
    runtime::Slider* slider = self->LevelJinDu.Get();
    if (!slider) return;
    slider->SetValue(v);
    if (runtime::GameObject* marker = self->CurrentPos.Get()) {
      const glm::vec3 at = marker->transform().localPosition();
      // The marker follows the value the slider holds, not v, so the two cannot drift apart.
      // Values 0, 0.5 and 1 put it at -338, 21 and 380; its height is kept.
      marker->transform().SetLocalPosition({slider->value() * kBarLength + kBarStart, at.y, 0.0f});
    }
  }, runtime::Ref<runtime::Object>(this));
  // Without an unlock ahead the layout is left as it is.
  if (c) RefreshUI(p == c->level);
}

// Fills one target card, or hides it when there is no unlock for it. isUnlock marks the nearest
// unlock, whether or not its level has been reached; that one also fills the large icon, the name,
// the title and the unlock button.
void PassLevelSuccessQuaroPanel::RefreshTarget(runtime::GameObject* target, const UnlockInfo* unlockInfo, bool isUnlock) {
  if (!target) return;
  if (!unlockInfo) {
    target->SetActive(false);
    return;
  }
  const std::string sprite = SkinSprite(*unlockInfo);
  if (runtime::Transform* icon = target->transform().Find("Icon"))
    if (auto* image = icon->gameObject().GetComponent<runtime::Image>())
      image->SetSprite(ResourceQuaroManager::Instance().GetSprite(sprite));
  if (runtime::Transform* level = target->transform().Find("Level"))
    if (auto* label = level->gameObject().GetComponent<runtime::Text>())
      label->text = "Lv." + std::to_string(unlockInfo->level);
  if (!isUnlock) return;
  if (auto* icon = Icon.Get()) icon->SetSprite(ResourceQuaroManager::Instance().GetSprite(sprite));
  if (auto* name = Name.Get()) name->text = unlockInfo->Name();
  if (auto* title = UnlockTitle.Get()) title->text = TextFormat::Text(unlockInfo->IsCar() ? 53 : 52);
  if (runtime::Button* button = UnlockBtn.Get()) {
    button->gameObject().SetActive(true);
    // Copied out so that the click listener does not depend on unlockInfo, which points into the
    // table.
    const bool isCar = unlockInfo->IsCar();
    runtime::Ref<PassLevelSuccessQuaroPanel> self(this);
    UIUtil::AddListener(button, [self, isCar] {
      if (auto* ui = UIQuaroManager::Instance()) ui->ShowPanel("SkinPanel", isCar, {});
      if (self) self->PanelClose();
    });
  }
}

// Go1 and Go2 are alternative layouts. The title, the bar and the continue button exist once, so
// for an unlock they are moved to the anchors inside Go2; without Go2 they stay in place.
void PassLevelSuccessQuaroPanel::RefreshUI(bool isUnlock) {
  UIUtil::SetGameObjectActive(Go1.Get(), !isUnlock);
  UIUtil::SetGameObjectActive(Go2.Get(), isUnlock);
  if (!isUnlock || !Go2) return;
  runtime::Transform& go2 = Go2->transform();
  Place(Title ? &Title->transform() : nullptr, go2.Find("TitlePos"));
  // The slider's grandparent is what moves, so everything grouped around the bar goes with it.
  runtime::Transform* bar = LevelJinDu ? LevelJinDu->transform().parent() : nullptr;
  Place(bar ? bar->parent() : nullptr, go2.Find("JinDuGoPos"));
  Place(ContinueBtn ? &ContinueBtn->transform() : nullptr, go2.Find("ContinuePos"));
}

void PassLevelSuccessQuaroPanel::Continue() { PanelClose(); }

void PassLevelSuccessQuaroPanel::Reflect(runtime::Fields& f) {
  f("Title", Title);
  f("UnlockTitle", UnlockTitle);
  f("Level", Level);
  f("ContinueBtn", ContinueBtn);
  f("UnlockBtn", UnlockBtn);
  f("UnlockNew", UnlockNew);
  f("LevelJinDu", LevelJinDu);
  f("CurrentTarget", CurrentTarget);
  f("NextTarget", NextTarget);
  f("CurrentPos", CurrentPos);
  f("Icon", Icon);
  f("Name", Name);
  f("Go1", Go1);
  f("Go2", Go2);
}

void PassLevelFailQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  if (auto* level = Level.Get()) level->text = TextFormat::Text(16, {std::to_string(PlayerLevel())});
  AudioQuaroManager::Instance().PlayAudio("Challenge_Failed");
  UIUtil::AddListener(ContinueBtn.Get(), Call(this, &PassLevelFailQuaroPanel::ContinueCall));
}

void PassLevelFailQuaroPanel::PanelRefresh() {
  const auto& data = UserQuaroManager::Instance().Record();
  if (auto* gold = GoldCount.Get()) gold->text = UIUtil::GoldFormat(TableNumbers::CentsText(data ? data->Gold.cents : 0), "");
  SetGoldImage();
}

// Picks the picture by country: "US" becomes "us" and gives "gold_lock_us". If there is no such
// sprite, the image keeps the one it has.
void PassLevelFailQuaroPanel::SetGoldImage() {
  std::string cc = UserQuaroManager::Instance().CountryCode;
  // Taking the character as unsigned matters, because tolower is undefined for negative values
  // other than EOF.
  std::transform(cc.begin(), cc.end(), cc.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  auto sprite = ResourceQuaroManager::Instance().GetSprite("Atlas/PassLevelFailPanel/gold_lock_" + cc);
  if (!sprite) return;
  if (auto* image = GoldImage.Get()) {
    image->SetSprite(sprite);
    // Comes after SetSprite because the native size is that of the sprite now set.
    image->SetNativeSize();
  }
}

void PassLevelFailQuaroPanel::ContinueCall() {
  // The record restarts the run first; only then is the board cleared.
  UserQuaroManager::Instance().PassLevelFailed();
  GameLogic::QuaroGameLogicManager::Instance().LevelFailed();
  PanelClose();
}

void PassLevelFailQuaroPanel::Reflect(runtime::Fields& f) {
  f("ContinueBtn", ContinueBtn);
  f("GoldCount", GoldCount);
  f("Level", Level);
  f("GoldImage", GoldImage);
}

void ReplayQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  UIUtil::AddListener(ContinueBtn.Get(), Call(this, &ReplayQuaroPanel::ContinueCall));
  UIUtil::AddListener(ReplayBtn.Get(), Call(this, &ReplayQuaroPanel::ReplayCall));
  UIUtil::AddListener(CloseBtn.Get(), Call<BasePanel>(this, &BasePanel::PanelClose));
}

// "Continue this street or start it again?": continue goes on where the player was; replay
// clears the street and places a fresh board (nothing happens while a level is being passed).
void ReplayQuaroPanel::ContinueCall() { PanelClose(); }
// This screen closes in either case; the settings go only if the street really restarted, so a
// refused restart leaves them open.
void ReplayQuaroPanel::ReplayCall() {
  PanelClose();
  // The street starting again is what the player wants to see: the settings beneath go too.
  if (GameLogic::QuaroGameLogicManager::Instance().StartStreetAgain())
    if (auto* ui = UIQuaroManager::Instance()) ui->HidePanel<SettingQuaroPanel>();
}

void ReplayQuaroPanel::Reflect(runtime::Fields& f) {
  f("ContinueBtn", ContinueBtn);
  f("ReplayBtn", ReplayBtn);
  f("CloseBtn", CloseBtn);
}
