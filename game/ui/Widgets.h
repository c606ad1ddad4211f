#pragma once
// The small components the UI templates carry: the rising pop tip, the localised label and
// picture, the country's currency icon, and the top bar's safe-area hook.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Text;
class RectTransform;
}  // namespace runtime

// One pop tip: rises 100 units a second while it lives (the panel manager removes it after 1 s).
class Tip : public runtime::Component {
public:
  static constexpr float kRiseSpeed = 100.0f;
  runtime::Ref<runtime::Text> Text;
  void SetText(const std::string& str);
  void Update() override;
  void Reflect(runtime::Fields& f) override;
};

// A label that shows text `Id` of the text table in the player's language.
class TextUtil : public runtime::Component {
public:
  int32_t Id = 0;
  void Start() override;
  // Sets the text again (the loading screen shows before the tables and the language are known).
  void Refresh();
  void Reflect(runtime::Fields& f) override;
};

// A picture with words in it: "Atlas/TextImages/<Name>_<language>".
class TextImageUtil : public runtime::Component {
public:
  std::string Name;
  void Start() override;
  void Reflect(runtime::Fields& f) override;
};

// The cash icon of the player's country: the pile "Atlas/GoldDui/golds_<cc>" or the single note
// "Atlas/Golds/gold_<cc>"; the authored picture stays for a country without one.
class GoldUtil : public runtime::Component {
public:
  bool IsDui = false;
  void Start() override;
  void Reflect(runtime::Fields& f) override;
};

// The top bar on iOS keeps its authored place (the hook where a safe-area offset would go).
class UIFixUtil : public runtime::Component {
public:
  void Start() override;

private:
  runtime::Ref<runtime::RectTransform> _topRectTransform;
  glm::vec2 _sourcePos{0.0f};
};
