/*
 * Holds a single edited string and a caret counted in code points, and mirrors both into a text
 * component. Text changes from loading, setters, typing and keys all go through Set, which cuts to
 * the limit, clamps the caret, calls Refresh and then tells listeners. ActivateInputField opens an
 * edit, Update feeds it the frame's text and keys, and DeactivateInputField closes it. AddCaret
 * measures what Refresh last put in the text component, so it relies on that text and alignment
 * being current.
 */
#include "runtime/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/input/Input.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/TextEngine.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace runtime {
namespace {
// Writes a lead byte with the top bits, then six bits per following byte: 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
bool IsDigit(uint32_t cp) { return cp >= '0' && cp <= '9'; }
bool IsAsciiLetter(uint32_t cp) { return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'); }
}  // namespace

void InputField::Reflect(Fields& f) {
  Selectable::Reflect(f);
  std::string t = _text;
  f("text", t);
  f("characterLimit", characterLimit);
  f("contentType", contentType);
  f("textComponent", textComponent);
  f("placeholder", placeholder);
  f("caretColor", caretColor);
  f("caretWidth", caretWidth);
  f("caretBlinkRate", caretBlinkRate);
  f("onValueChanged", onValueChanged.persistent);
  f("onEndEdit", onEndEdit.persistent);
  // Loading goes through Set after the fields above are read, so the text is cut to the
  // characterLimit just loaded; listeners stay silent.
  if (f.IsReading()) Set(t, false);
}

// `at` is the caret in code points, not a byte offset. A minus is taken only at position 0 and
// once, a point only once, so "1.5" refuses a second point. TypeText applies this filter; Set does
// not.
bool InputField::Allowed(uint32_t cp, size_t at, const std::string& current) const {
  if (cp < 0x20 || cp == 0x7F) return false;  // control characters never go in
  switch (contentType) {
    case ContentType::IntegerNumber:
      return IsDigit(cp) || (cp == '-' && at == 0 && current.find('-') == std::string::npos);
    case ContentType::DecimalNumber:
      return IsDigit(cp) || (cp == '-' && at == 0 && current.find('-') == std::string::npos) ||
             (cp == '.' && current.find('.') == std::string::npos);
    case ContentType::Alphanumeric:
      return IsDigit(cp) || IsAsciiLetter(cp);
    case ContentType::EmailAddress:
      return cp != ' ' && cp < 0x80;
    default:
      return true;
  }
}

void InputField::Set(const std::string& t, bool notify) {
  // Keep whole code points up to the limit.
  std::string cut = t;
  if (characterLimit > 0) cut = t.substr(0, Utf8Offset(t, static_cast<size_t>(characterLimit)));
  bool changed = cut != _text;
  _text = std::move(cut);
  // The caret is only pulled back here, so callers that move it do so before calling Set.
  _caret = std::min<int>(_caret, static_cast<int>(Utf8Length(_text)));
  Refresh();
  if (changed && notify) onValueChanged.Invoke(_text);
}

void InputField::SetCaretPosition(int p) {
  _caret = std::clamp(p, 0, static_cast<int>(Utf8Length(_text)));
  _blink = 0;
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  ActivateInputField();
}

void InputField::ActivateInputField() {
  // A repeated activation (press and selection both lead here) must not overwrite _before, or
  // Escape would restore a half-edited text.
  if (_focused || !IsInteractable()) return;
  _focused = true;
  _before = _text;
  _caret = static_cast<int>(Utf8Length(_text));
  _blink = 0;
  Input::SetTextInputWanted(true);
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!_focused) return;
  // Cleared first, so Refresh returns to the rest alignment and an onEndEdit listener that
  // deactivates again gets an immediate return.
  _focused = false;
  Input::SetTextInputWanted(false);
  Refresh();
  onEndEdit.Invoke(_text);
}

void InputField::TypeText(const std::string& utf8) {
  size_t i = 0;
  // Works on a copy, so listeners hear of one change for the whole string rather than one per
  // character.
  std::string next = _text;
  size_t count = Utf8Length(next);
  int caret = _caret;
  while (i < utf8.size()) {
    uint32_t cp = Utf8Next(utf8, i);
    if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
    size_t at = Utf8Offset(next, static_cast<size_t>(caret));
    // A refused character is skipped and the rest still goes in: "1a2" in an integer field types
    // "12".
    if (!Allowed(cp, static_cast<size_t>(caret), next)) continue;
    std::string bytes;
    AppendUtf8(bytes, cp);
    next.insert(at, bytes);
    ++caret;
    ++count;
  }
  // Stored before Set, so that if a listener shortens the text, its clamped caret is not
  // overwritten afterwards.
  _caret = caret;
  Set(next, true);
}

void InputField::Update() {
  Selectable::Update();
  if (!_focused) return;
  _blink += Time::deltaTime();
  const std::string& typed = Input::textThisFrame();
  // Typed text goes in before the keys, so a Backspace in the same frame can erase it.
  if (!typed.empty()) TypeText(typed);
  for (Key k : Input::keysThisFrame()) {
    int len = static_cast<int>(Utf8Length(_text));
    switch (k) {
      case Key::Backspace:
        if (_caret > 0) {
          size_t a = Utf8Offset(_text, static_cast<size_t>(_caret - 1)), b = Utf8Offset(_text, static_cast<size_t>(_caret));
          std::string t = _text;
          t.erase(a, b - a);
          // Must precede Set: with "abc" and the caret at 3, the caret becomes 2 and stays there.
          // Decrementing afterwards would start from the already clamped 2 and end at 1.
          --_caret;
          Set(t, true);
        }
        break;
      case Key::Delete:
        if (_caret < len) {
          size_t a = Utf8Offset(_text, static_cast<size_t>(_caret)), b = Utf8Offset(_text, static_cast<size_t>(_caret + 1));
          std::string t = _text;
          t.erase(a, b - a);
          Set(t, true);
        }
        break;
      case Key::Left: SetCaretPosition(_caret - 1); break;
      case Key::Right: SetCaretPosition(_caret + 1); break;
      case Key::Home: SetCaretPosition(0); break;
      case Key::End: SetCaretPosition(len); break;
      case Key::Return: DeactivateInputField(); return;
      case Key::Escape:
        // Restored before the edit ends, so onEndEdit receives the old text.
        Set(_before, true);
        DeactivateInputField();
        return;
      case Key::Tab: break;
    }
  }
}

void InputField::Refresh() {
  if (Text* t = textComponent.Get()) {
    t->bestFit = false;  // what is typed keeps its size and scrolls
    // One star per code point keeps _caret a valid index into the shown text.
    if (contentType == ContentType::Password) t->text = std::string(Utf8Length(_text), '*');
    else t->text = _text;
    // One line that does not wrap: a text longer than its box shows its start (the rest cut at
    // the box, when a mask clips it) and, while it is typed, its end, where the caret is.
    if (t->horizontalOverflow == HorizontalWrap::Overflow) {
      // Remembered once, before this method first changes the alignment; otherwise the right-hand
      // anchor used while typing would be taken for the component's own.
      if (!_restAlignment) _restAlignment = t->alignment;
      TextAnchor a = *_restAlignment;
      if (_focused) {
        TextRequest req;
        req.font = t->font;
        req.sizePx = std::max(1, t->fontSize);
        req.text = t->text;
        if (TextEngine::Current().Measure(req).x > t->rectTransform().rect().width) {
          const int row = static_cast<int>(a) / 3;
          // Anchors are numbered three to a row, so 3 is in row 1 and becomes 5; the vertical
          // placement is kept.
          a = static_cast<TextAnchor>(row * 3 + 2);  // the right-hand anchor of the same row
        }
      }
      t->alignment = a;
    }
  }
  if (Graphic* p = placeholder.Get()) p->SetEnabled(_text.empty());
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  Refresh();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling a focused field ends its edit, which turns text input off and fires onEndEdit.
  DeactivateInputField();
}

void InputField::AddCaret(const UiDrawContext& ctx) {
  Text* t = textComponent.Get();
  if (!_focused || !t || !t->isActiveAndEnabled() || !ctx.layer) return;
  // Shown for the first half of each blink cycle, about 0.59 s at a rate of 0.85. Activation and
  // caret moves reset _blink so the caret appears at once; a rate of 0 or less keeps it steady.
  if (caretBlinkRate > 0 && std::fmod(_blink * caretBlinkRate, 1.0f) > 0.5f) return;
  UiRect r = t->rectTransform().rect();
  std::string shown = t->text;
  TextRequest req;
  req.font = t->font;
  req.sizePx = std::max(1, t->fontSize);
  req.text = shown;
  float full = TextEngine::Current().Measure(req).x;
  std::string prefix = shown.substr(0, Utf8Offset(shown, static_cast<size_t>(_caret)));
  req.text = prefix;
  float before = TextEngine::Current().Measure(req).x;
  glm::vec2 af = TextAnchorFactors(t->alignment);
  // Alignment positions the whole line, so its full width is needed as well as the part before the
  // caret. With a 300-wide text right-aligned in a 200-wide box, the line starts at -100 and a
  // caret at its end lands at 200, the box's right edge.
  float x = r.x + (r.width - full) * af.x + before;
  float h = static_cast<float>(req.sizePx) * 1.2f;
  float y = r.y + (r.height - h) * af.y;
  glm::mat4 m = t->transform().localToWorldMatrix();
  auto P = [&](float px, float py) { return glm::vec3(m * glm::vec4(px, py, 0, 1)); };
  Quad q;
  q.corner[0] = P(x, y);
  q.corner[1] = P(x + caretWidth, y);
  q.corner[2] = P(x + caretWidth, y + h);
  q.corner[3] = P(x, y + h);
  for (int i = 0; i < 4; ++i) q.uv[i] = glm::vec2(0.5f);
  q.color = caretColor * glm::vec4(1, 1, 1, ctx.alpha);
  ctx.layer->AddQuad(q, nullptr, ShaderKind::UI, false, ctx.clip, ctx.layerIndex, ctx.depth);
}

}  // namespace runtime
