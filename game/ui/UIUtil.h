#pragma once
// UIUtil: the helpers every screen shares: wiring a button (click sound, a 0.2 s input block, the
// press animation), cash amounts in the player's currency, icons flying into the HUD counters,
// and a few node utilities.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

namespace runtime {
class Button;
class GameObject;
class Material;
}  // namespace runtime

class UIUtil {
public:
  // How long one click blocks all other input (the only guard against a double tap).
  static constexpr float kClickMaskTime = 0.2f;
  static constexpr const char* kClickSound = "Click_Button";

  // Wires `button`: colour-tint transition, the press animation when asked, and one click
  // handler (replacing the one code added before) that blocks input for 0.2 s, runs `action` and
  // plays `audio`.
  static void AddListener(runtime::Button* button, std::function<void()> action, bool isPlayAnimation = true,
                          const std::string& audio = kClickSound);
  static void SetGameObjectActive(runtime::GameObject* obj, bool isActive);

  // Flies `count` cash icons from `goldPosition` and `count` coin icons from `coinPosition`
  // (world points; either may be none) into the HUD's counters, and plays "GetCoin".
  static void FlyCoin(std::optional<glm::vec3> goldPosition = std::nullopt,
                      std::optional<glm::vec3> coinPosition = std::nullopt, float scale = 1.0f,
                      bool isPlayAudio = true, int count = 8);
  // Flies a copy of `gameObject` to the world point `toPosition` in 1 s.
  static void FlyGameObject(runtime::GameObject* gameObject, const glm::vec3& toPosition, float scale = 1.0f);

  // A cash amount (decimal text with '.') in the currency of `countryLanguageCode`, or of the
  // player when it is empty: "R$12,50", "￥12". Text that cannot be formatted is logged and
  // returned as it came.
  static std::string GoldFormat(const std::string& gold, const std::string& countryLanguageCode = "");

  // A float as the invariant culture writes it: "12.5", "0.1", "1500" (the shortest text that
  // reads back as the same float, never with an exponent).
  static std::string InvariantFloat(float value);

  static void SetGray(runtime::GameObject* go, bool isGray);
  // Destroys every child; the child count drops at once.
  static void ClearChildGameObject(runtime::GameObject* go);

  // The cached locale and material (tests).
  static const std::optional<std::string>& CachedCulture() { return _culture; }
  static void ResetCaches();

  // Seconds of one icon's flight, and the wait before the first one leaves.
  static constexpr float kFlyTime = 0.5f;
  static constexpr float kFlyDelay = 0.5f;
  static constexpr float kFlyStagger = 0.1f;
  static constexpr float kScatter = 4.5f;

private:
  static inline std::optional<std::string> _culture;
  static inline std::shared_ptr<runtime::Material> _grayMaterial;
};
