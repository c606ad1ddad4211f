/*
 * Static helpers that screens call for buttons, money text, flying icons and node upkeep. Button
 * clicks go through UIQuaroManager's input mask, and flights put temporary copies under its
 * TopCanvas, where a tween moves each copy and destroys it on arrival. GoldFormat parses decimal
 * text, validates the locale and falls back to the input text on failure. Two values are shared by
 * all callers, the locale last accepted and the gray material; ResetCaches drops both.
 */
#include "game/ui/UIUtil.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "game/platform/AudioQuaroManager.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/ui/ButtonHander.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Instantiate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/services/CurrencyFormat.h"
#include "runtime/services/Random.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"

namespace {

UIQuaroManager* Ui() { return UIQuaroManager::Instance(); }

// Null when there is no manager or no top canvas; the callers pass it on to Instantiate as the
// parent.
runtime::Transform* TopLayer() {
  UIQuaroManager* ui = Ui();
  return ui && ui->TopCanvas ? &ui->TopCanvas->transform() : nullptr;
}

// Codes whose amounts are shown in whole units.
bool IsWholeUnits(const std::string& code) { return code == "ja-JP" || code == "id-ID" || code == "ur-PK"; }

// "1234.5" with '.' and nothing else; none for anything else (grouping, spaces, "inf").
std::optional<float> ParseAmount(const std::string& text) {
  // from_chars ignores the global locale but rejects a leading '+', so that sign is stepped over
  // by hand. The whole text must be consumed: "12.5" passes, while "1,200" stops at the comma and
  // "1e5" at the 'e', and both give none.
  float value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec != std::errc() || end != last || first == last || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void FlyBurst(runtime::Image* target, const glm::vec3& from, float iconScale, float scatter, int count) {
  if (!target) {
    runtime::Log::Error("UIUtil.FlyCoin: the main HUD is not open");
    return;
  }
  runtime::Transform* top = TopLayer();
  // Read once before the loop, so icons fly to where the counter is now and do not follow it if it
  // moves.
  const glm::vec3 to = target->transform().position();
  for (int i = 0; i < count; ++i) {
    glm::vec2 dir = runtime::Random::Global().InsideUnitCircle();
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // Normalising puts each icon exactly `scatter` away from `from`, on a ring instead of inside a
    // disc. A vector too short to divide by becomes zero and that icon starts at the centre.
    dir = len > 1e-5f ? dir / len : glm::vec2(0.0f);
    runtime::GameObject* icon = runtime::Instantiate(target->gameObject(), top, true);
    if (!icon) continue;
    icon->SetActive(true);
    icon->transform().SetLocalScale(glm::vec3(iconScale));
    icon->transform().SetPosition(from);
    icon->transform().Translate(glm::vec3(dir.x * scatter, dir.y * scatter, 0.0f), runtime::Space::World);
    runtime::Ref<runtime::GameObject> alive(icon);
    // Icons leave one after another: with 8 of them the first waits 0.5 s and the last 0.5 + 7 *
    // 0.1 = 1.2 s, landing at 1.7 s.
    runtime::Tweens::Move(icon->transform(), to, UIUtil::kFlyTime)
        .SetDelay(UIUtil::kFlyDelay + static_cast<float>(i) * UIUtil::kFlyStagger)
        .OnComplete([alive] {
          if (alive) runtime::Destroy(alive.Get());
        });
  }
}

}  // namespace

// Wiring the same button again replaces its action, since earlier listeners are removed first.
void UIUtil::AddListener(runtime::Button* button, std::function<void()> action, bool isPlayAnimation,
                         const std::string& audio) {
  if (!button) {
    runtime::Log::Error("UIUtil.AddListener: no button");
    return;
  }
  button->transition = runtime::Transition::ColorTint;
  if (isPlayAnimation) button->gameObject().AddComponent<ButtonHander>();
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([action = std::move(action), audio] {
    // The mask goes up before the action runs, so input is already blocked while the action opens
    // or closes screens. It releases itself after kClickMaskTime, adding to any mask the action
    // raises.
    if (UIQuaroManager* ui = Ui()) ui->SetMask(true, kClickMaskTime, "");
    if (action) action();
    AudioQuaroManager::Instance().PlayAudio(audio);
  });
}

void UIUtil::SetGameObjectActive(runtime::GameObject* obj, bool isActive) {
  // Skips the call when the object's own flag already matches, so screens can call this on every
  // refresh.
  if (obj && obj->activeSelf() != isActive) obj->SetActive(isActive);
}

// A missing position or a count below 1 skips that burst, but the sound depends on `isPlayAudio`
// alone. Coin icons are 1.2 times the size of cash icons with the same scatter: scale 0.5 gives
// 0.5 and 0.6, both scattered by 2.25.
void UIUtil::FlyCoin(std::optional<glm::vec3> goldPosition, std::optional<glm::vec3> coinPosition, float scale,
                     bool isPlayAudio, int count) {
  HudPanelBase* hud = Ui() ? Ui()->MainQuaroPanel.Get() : nullptr;
  if (goldPosition && count >= 1)
    FlyBurst(hud ? hud->GoldImage.Get() : nullptr, *goldPosition, scale, kScatter * scale, count);
  if (coinPosition && count >= 1)
    FlyBurst(hud ? hud->CoinImage.Get() : nullptr, *coinPosition, scale * 1.2f, kScatter * scale, count);
  if (isPlayAudio) AudioQuaroManager::Instance().PlayAudio("GetCoin");
}

void UIUtil::FlyGameObject(runtime::GameObject* gameObject, const glm::vec3& toPosition, float scale) {
  if (!gameObject) return;
  runtime::GameObject* copy = runtime::Instantiate(*gameObject, TopLayer(), false);
  if (!copy) return;
  // glm takes w first, so this is the identity rotation: the copy flies upright however the source
  // is turned.
  copy->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  copy->transform().SetLocalScale(glm::vec3(scale));
  runtime::Ref<runtime::GameObject> alive(copy);
  runtime::Tweens::Move(copy->transform(), toPosition, 1.0f).OnComplete([alive] {
    if (alive) runtime::Destroy(alive.Get());
  });
}

std::string UIUtil::GoldFormat(const std::string& gold, const std::string& countryLanguageCode) {
  // An explicit locale discards the cached one, so it is validated afresh below.
  if (!countryLanguageCode.empty()) _culture.reset();
  const std::string code =
      countryLanguageCode.empty() ? UserQuaroManager::Instance().CountryLanguageCode : countryLanguageCode;
  std::string error;
  if (!_culture) {
    if (!runtime::CurrencyFormat::CurrencyCode(code, &error)) {
      runtime::Log::Error("UIUtil.GoldFormat: no currency format for \"" + code + "\": " + error);
      return gold;
    }
    // Cached only after CurrencyCode accepts it; a rejected code leaves the cache empty and is
    // checked again on the next call.
    _culture = code;
  }
  const std::string& culture = *_culture;
  std::optional<float> value = ParseAmount(gold);
  if (!value) {
    runtime::Log::Error("UIUtil.GoldFormat: \"" + gold + "\" is not an amount");
    return gold;
  }
  double amount = *value;
  const bool whole = IsWholeUnits(culture);
  if (whole) {
    // Converting an out-of-range double to int32_t is undefined, so the range is tested first. The
    // bounds reach one beyond the type because the cast drops the fraction: anything strictly
    // between them truncates to a valid value.
    if (!(amount > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
          amount < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0)) {
      runtime::Log::Error("UIUtil.GoldFormat: \"" + gold + "\" is too large for whole units");
      return gold;
    }
    // Truncates toward zero without rounding: 12.9 becomes 12 and -12.9 becomes -12.
    amount = static_cast<double>(static_cast<int32_t>(amount));
  }
  std::optional<std::string> text = runtime::CurrencyFormat::Format(amount, culture, &error);
  if (!text) {
    runtime::Log::Error("UIUtil.GoldFormat: \"" + gold + "\" in \"" + culture + "\": " + error);
    return gold;
  }
  // A whole-unit amount keeps the currency's own decimals as the locale writes them ("Rp 12,00").
  std::string out = std::move(*text);
  // Removes plain ASCII spaces only; a multi-byte space written by the formatter would stay.
  std::erase(out, ' ');
  if (culture == "th-TH") ReplaceAll(out, "THB", "\xE0\xB8\xBF");
  return out;
}

// The longest float written this way, sign included, fits in the 64 bytes, as even the largest has
// 39 digits.
std::string UIUtil::InvariantFloat(float value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

void UIUtil::SetGray(runtime::GameObject* go, bool isGray) {
  if (!go) return;
  // Loaded on first use and then shared by all gray images; a lookup that gave nothing is tried
  // again on the next call.
  if (!_grayMaterial) _grayMaterial = ResourceQuaroManager::Instance().GetMaterial("GrayMaterial");
  for (runtime::Image* image : go->GetComponentsInChildren<runtime::Image>(false))
    image->SetMaterial(isGray ? _grayMaterial : nullptr);
}

void UIUtil::ClearChildGameObject(runtime::GameObject* go) {
  if (!go) return;
  runtime::Transform& t = go->transform();
  while (t.childCount() > 0) {
    runtime::Transform* child = t.GetChild(0);
    // The loop runs on the child count, so each child is detached before Destroy. Without this, a
    // child whose destruction is still pending could keep being found at index 0.
    child->SetParent(nullptr, true);
    runtime::Destroy(&child->gameObject());
  }
}

// The next GoldFormat call validates its locale again and the next SetGray call fetches the
// material again.
void UIUtil::ResetCaches() {
  _culture.reset();
  _grayMaterial.reset();
}
