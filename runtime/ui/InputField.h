#pragma once
// InputField: one line of text the player types. A press on it focuses it (the host then switches
// the platform's text input on); typed text goes in at the caret, up to characterLimit characters
// (code points, not bytes) and only what contentType allows. Return ends the edit (onEndEdit),
// Escape restores the text from before the edit. A text component that does not wrap
// (horizontalOverflow Overflow) shows a text too long for its box from its end while it is
// typed, and from its start otherwise (a RectMask2D on it cuts it at the box).
#include <optional>
#include <string>

#include <glm/vec4.hpp>

#include "runtime/render/TextTypes.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiEvent.h"

namespace runtime {

class Text;
class Graphic;
struct UiDrawContext;

enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2, Alphanumeric = 3, EmailAddress = 4, Password = 5 };

class InputField final : public Selectable, public ISelectHandler, public IDeselectHandler {
public:
  int32_t characterLimit = 0;  // 0: no limit
  ContentType contentType = ContentType::Standard;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  glm::vec4 caretColor{0.2f, 0.2f, 0.2f, 1.0f};
  float caretWidth = 3.0f;
  float caretBlinkRate = 0.85f;  // blinks per second
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;

  const std::string& text() const { return _text; }
  // Sets the text (cut to the limit); listeners hear of a change.
  void SetText(const std::string& t) { Set(t, true); }
  void SetTextWithoutNotify(const std::string& t) { Set(t, false); }
  bool isFocused() const { return _focused; }
  int caretPosition() const { return _caret; }
  void SetCaretPosition(int p);
  void ActivateInputField();
  void DeactivateInputField();
  // Types text as if the player did (tests, the built-in player).
  void TypeText(const std::string& utf8);

  void OnPointerDown(PointerEventData& e) override;
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }
  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Draws the caret over the text (called by the UI while drawing).
  void AddCaret(const UiDrawContext& ctx);

private:
  void Set(const std::string& t, bool notify);
  bool Allowed(uint32_t cp, size_t at, const std::string& current) const;
  void Refresh();
  std::string _text;
  std::string _before;
  std::optional<TextAnchor> _restAlignment;  // the text component's own alignment
  int _caret = 0;
  bool _focused = false;
  float _blink = 0;
};

}  // namespace runtime
