#include "UiFixture.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace {
using runtime::GameObject;

TEST_F(UiFixture, CodeListenersComeAndGoWhileAuthoredOnesStay) {
  auto tmpl = runtime::ParseTemplate(R"({"name": "Panel", "components": [{"type": "RectTransform"}],
    "children": [
      {"name": "Badge"},
      {"name": "Btn", "components": [{"type": "RectTransform", "sizeDelta": [200, 100]},
                                     {"type": "Image"},
                                     {"type": "Button", "onClick": [
                                        {"target": {"ref": "Badge"}, "method": "GameObject.SetActive",
                                         "argument": "false"}]}]}]})", "panel");
  ASSERT_TRUE(tmpl);
  GameObject* panel = runtime::Instantiate(*tmpl, &canvasGo->transform());
  ASSERT_NE(panel, nullptr);
  auto* button = panel->transform().Find("Btn")->gameObject().GetComponent<runtime::Button>();
  GameObject& badge = panel->transform().Find("Badge")->gameObject();
  // Captured by reference in the listeners below, so it has to outlive the taps; each listener
  // pushes its own number, which makes the calling order visible.
  std::vector<int> calls;
  auto first = button->onClick.AddListener([&] { calls.push_back(1); });
  button->onClick.AddListener([&] { calls.push_back(2); });
  Tap({0, 0});
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_FALSE(badge.activeSelf());  // the authored listener ran
  // The id finds its listener once; the second removal with the same id returns false and changes
  // nothing.
  EXPECT_TRUE(button->onClick.RemoveListener(first));
  EXPECT_FALSE(button->onClick.RemoveListener(first));
  // Switched back on so that finding it off after the next tap proves the authored listener ran
  // again, not that the earlier state was left over.
  badge.SetActive(true);
  Tap({0, 0});
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
  EXPECT_FALSE(badge.activeSelf());
  // Wiring again: remove every code-added listener, add one; the authored one stays.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([&] { calls.push_back(3); });
  badge.SetActive(true);
  Tap({0, 0});
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2, 3}));
  // The two counts are separate: listenerCount covers listeners added from code, persistentCount
  // the ones authored in the template.
  EXPECT_EQ(button->onClick.listenerCount(), 1u);
  EXPECT_EQ(button->onClick.persistentCount(), 1u);
  EXPECT_FALSE(badge.activeSelf());
  // A copy of the panel keeps the authored listener (pointing into the copy), not code-added ones.
  GameObject* copy = runtime::Instantiate(*panel, &canvasGo->transform());
  auto* copyButton = copy->transform().Find("Btn")->gameObject().GetComponent<runtime::Button>();
  EXPECT_EQ(copyButton->onClick.listenerCount(), 0u);
  ASSERT_EQ(copyButton->onClick.persistentCount(), 1u);
  // Compares addresses: a target still pointing at the original panel's Badge would pass the count
  // check above but switch off the wrong node.
  EXPECT_EQ(copyButton->onClick.persistent[0].target.Get(), &copy->transform().Find("Badge")->gameObject());
}

TEST_F(UiFixture, ListenerAddedOrRemovedDuringAClickTakesEffectNextClick) {
  auto& b = Node("b", {0, 0}, {100, 100}).gameObject().AddComponent<runtime::Button>();
  int late = 0, removed = 0;
  // Declared before the first listener because that listener captures it by reference; it gets its
  // real id further down, before the first press.
  runtime::ListenerId victim = 0;
  b.onClick.AddListener([&] {
    // Adds one more listener on every press. The first press adds one that does not run yet; the
    // second press runs it and adds another, so late is 1 after two presses.
    b.onClick.AddListener([&] { ++late; });
    b.onClick.RemoveListener(victim);
  });
  victim = b.onClick.AddListener([&] { ++removed; });
  b.Press();
  EXPECT_EQ(late, 0);
  // The first listener has already removed this one when its turn comes, yet it still runs: a
  // click calls the listeners that were there when it began.
  EXPECT_EQ(removed, 1);
  b.Press();
  EXPECT_EQ(late, 1);
  EXPECT_EQ(removed, 1);
}

// Listeners write to log through a reference to the set, so they are attached after MakeToggles
// has returned it and must not be called once it is gone.
struct ToggleSet {
  runtime::ToggleGroup* group;
  std::vector<runtime::Toggle*> toggles;
  std::vector<std::string> log;
};

ToggleSet MakeToggles(UiFixture& f, int n, bool allowOff) {
  ToggleSet s;
  auto& groupRt = f.Node("tiers", {0, 0}, {1000, 200});
  s.group = &groupRt.gameObject().AddComponent<runtime::ToggleGroup>();
  s.group->allowSwitchOff = allowOff;
  for (int i = 0; i < n; ++i) {
    // Centres go -300, 0, 300 for i = 0, 1, 2. At 200 units wide the toggles leave gaps of 100, so
    // a tap on one centre cannot touch a neighbour.
    auto& rt = f.Node(("t" + std::to_string(i)).c_str(), {-300.0f + 300.0f * i, 0}, {200, 200}, &groupRt.gameObject());
    rt.gameObject().AddComponent<runtime::Image>();
    auto& t = rt.gameObject().AddComponent<runtime::Toggle>();
    t.SetGroup(s.group);
    s.toggles.push_back(&t);
  }
  return s;
}

TEST_F(UiFixture, ToggleGroupStaysExclusiveAndTheOneSwitchedOnReportsLast) {
  ToggleSet s = MakeToggles(*this, 3, false);
  Frame();  // the group starts: one toggle must be on
  EXPECT_TRUE(s.toggles[0]->isOn());
  // Attached after the first frame so that the group switching toggle 0 on at its start does not
  // enter the log.
  for (size_t i = 0; i < s.toggles.size(); ++i)
    s.toggles[i]->onValueChanged.AddListener(
        [&s, i](bool on) { s.log.push_back(std::to_string(i) + (on ? "+" : "-")); });
  Tap({0, 0});  // the middle toggle
  // The toggle going off reports first, so a listener that hears a "+" already finds the others
  // off.
  EXPECT_EQ(s.log, (std::vector<std::string>{"0-", "1+"}));
  EXPECT_FALSE(s.toggles[0]->isOn());
  EXPECT_TRUE(s.toggles[1]->isOn());
  // Pressing the toggle that is on keeps it on: the group does not allow none.
  s.log.clear();
  Tap({0, 0});
  EXPECT_TRUE(s.toggles[1]->isOn());
  EXPECT_EQ(s.group->ActiveToggles().size(), 1u);
  // Setting a toggle from code obeys the group just as a tap does: toggle 1 goes off.
  s.toggles[2]->SetIsOn(true);
  EXPECT_EQ(s.group->ActiveToggles(), (std::vector<runtime::Toggle*>{s.toggles[2]}));
}

TEST_F(UiFixture, ToggleGroupThatAllowsOffCanBeEmpty) {
  ToggleSet s = MakeToggles(*this, 2, true);
  Frame();
  EXPECT_TRUE(s.group->ActiveToggles().empty());
  // Two taps on toggle 0: the first switches it on, the second off again, which this group
  // accepts.
  Tap({-300, 0});
  Tap({-300, 0});
  EXPECT_TRUE(s.group->ActiveToggles().empty());
  s.toggles[0]->SetIsOn(true);
  s.toggles[1]->SetIsOn(true);
  EXPECT_FALSE(s.toggles[0]->isOn());
}

TEST_F(UiFixture, SliderClampsIntoItsRangeAndFillsToTheValue) {
  auto& rt = Node("bar", {0, 0}, {800, 40});
  auto& fill = Node("Fill", {0, 0}, {0, 0}, &rt.gameObject());
  rt.gameObject().AddComponent<runtime::Image>();
  auto& slider = rt.gameObject().AddComponent<runtime::Slider>();
  slider.fillRect = &fill;
  std::vector<float> heard;
  slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  struct Case {
    // Run in order, as the value carries over. NaN becomes the minimum, 0, which the -2 case has
    // already set, so five cases give four callbacks.
    float in, out;
  } cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}, {0.25f, 0.25f}};
  for (const Case& c : cases) {
    slider.SetValue(c.in);
    EXPECT_FLOAT_EQ(slider.value(), c.out) << c.in;
    // The fill shows the value through its right anchor, so it follows the bar's width without a
    // size of its own.
    EXPECT_FLOAT_EQ(fill.anchorMax().x, c.out) << c.in;
  }
  EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.25f}));  // no call when unchanged
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  // 3.6 rounds to 4, and 4 in a range of 0 to 10 is 0.4 normalized.
  slider.SetValue(3.6f);
  EXPECT_FLOAT_EQ(slider.value(), 4.0f);
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.4f);
  // Pressing on the bar sets the value where it was pressed.
  slider.maxValue = 1;
  // Must be off again, or the press below would round 0.75 to a whole number.
  slider.wholeNumbers = false;
  Frame();
  // The bar spans -400 to 400, so x = 200 is (200 + 400) / 800 = 0.75. The press alone sets the
  // value; no release is sent.
  runtime::Input::PushPointer(runtime::PointerPhase::Down, Screen({200, 0}));  // 3/4 across
  Frame();
  EXPECT_NEAR(slider.value(), 0.75f, 1e-3f);
}

TEST_F(UiFixture, SliderReadFromContentIsClamped) {
  auto tmpl = runtime::ParseTemplate(
      R"({"name": "s", "components": [{"type": "Slider", "value": 1.5}]})", "s");
  GameObject* go = runtime::Instantiate(*tmpl, &canvasGo->transform());
  ASSERT_NE(go, nullptr);
  // The authored 1.5 is above the default maximum of 1, so loading applies the same clamp as
  // SetValue.
  EXPECT_FLOAT_EQ(go->GetComponent<runtime::Slider>()->value(), 1.0f);
}

TEST_F(UiFixture, InputFieldTakesTypedTextUpToItsLimitInCharacters) {
  auto& rt = Node("field", {0, 0}, {600, 100});
  rt.gameObject().AddComponent<runtime::Image>();
  auto& textRt = Node("Text", {0, 0}, {580, 90}, &rt.gameObject());
  auto& text = textRt.gameObject().AddComponent<runtime::Text>();
  auto& field = rt.gameObject().AddComponent<runtime::InputField>();
  field.textComponent = &text;
  field.characterLimit = 5;
  std::vector<std::string> ended;
  field.onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
  Tap({0, 0});
  EXPECT_TRUE(field.isFocused());
  EXPECT_TRUE(runtime::Input::textInputWanted());
  runtime::Input::PushText("日本x");
  Frame();
  // The literal is split because a hex escape takes every hex digit after it: unsplit, c, d, e and
  // f would become part of the escape. With three characters already in, a and b fill the limit of
  // five and the rest is dropped.
  runtime::Input::PushText("ab\x01" "cdef");
  Frame();
  EXPECT_EQ(field.text(), "日本xab");  // five characters, nine bytes; control bytes never go in
  EXPECT_EQ(text.text, "日本xab");
  // Three keys in one frame, handled in order: Backspace takes the b at the end, Home moves the
  // caret to the front, Delete takes the whole first character, three bytes long.
  runtime::Input::PushKey(runtime::Key::Backspace);
  runtime::Input::PushKey(runtime::Key::Home);
  runtime::Input::PushKey(runtime::Key::Delete);
  Frame();
  EXPECT_EQ(field.text(), "本xa");
  runtime::Input::PushKey(runtime::Key::Return);
  Frame();
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"本xa"}));
  // A press somewhere else also ends an edit.
  Tap({0, 0});
  ImageNode("elsewhere", {0, 500}, {100, 100});
  Tap({0, 500});
  EXPECT_FALSE(field.isFocused());
  // One entry from Return and one from the press elsewhere; both ways of ending report through
  // onEndEdit.
  EXPECT_EQ(ended.size(), 2u);
}

// A one-line field (its text does not wrap) with a name longer than its box: while it is typed
// the end shows, with the caret inside the box; once the edit ends, the start shows again.
TEST_F(UiFixture, AOneLineFieldWithALongText_ShowsItsEndWhileTyped_AndItsStartAfter) {
  auto& rt = Node("field", {0, 0}, {400, 100});
  rt.gameObject().AddComponent<runtime::Image>();
  auto& textRt = Node("Text", {0, 0}, {380, 90}, &rt.gameObject());
  auto& text = textRt.gameObject().AddComponent<runtime::Text>();
  text.fontSize = 40;  // 20 units a character with the fixed metrics of the tests' text engine
  text.alignment = runtime::TextAnchor::MiddleLeft;
  text.horizontalOverflow = runtime::HorizontalWrap::Overflow;
  auto& field = rt.gameObject().AddComponent<runtime::InputField>();
  field.textComponent = &text;
  Tap({0, 0});
  ASSERT_TRUE(field.isFocused());
  runtime::Input::PushText("Maria");
  Frame();
  EXPECT_EQ(text.alignment, runtime::TextAnchor::MiddleLeft) << "a short name stays where it starts";
  runtime::Input::PushText(" da Conceicao Albuquerque");  // 30 characters: 600 units in a 380 box
  Frame();
  EXPECT_EQ(text.alignment, runtime::TextAnchor::MiddleRight) << "the end, where the caret is, shows";
  runtime::Input::PushKey(runtime::Key::Return);
  Frame();
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(text.alignment, runtime::TextAnchor::MiddleLeft);
  EXPECT_EQ(field.text(), "Maria da Conceicao Albuquerque");  // nothing is lost, only cut on screen
  // A text that wraps is left as it is.
  text.horizontalOverflow = runtime::HorizontalWrap::Wrap;
  Tap({0, 0});
  runtime::Input::PushText("!");
  Frame();
  EXPECT_EQ(text.alignment, runtime::TextAnchor::MiddleLeft);
}

TEST_F(UiFixture, InputFieldContentTypesFilterCharacters) {
  struct Case {
    runtime::ContentType type;
    const char* typed;
    const char* kept;
  } cases[] = {{runtime::ContentType::IntegerNumber, "-12-a3", "-123"},
               {runtime::ContentType::DecimalNumber, "1.5.2x", "1.52"},
               {runtime::ContentType::Alphanumeric, "ab c!9", "abc9"},
               {runtime::ContentType::EmailAddress, "a b@c.d", "ab@c.d"}};
  for (const Case& c : cases) {
    auto& field = Node("f", {0, 0}, {10, 10}).gameObject().AddComponent<runtime::InputField>();
    field.contentType = c.type;
    field.ActivateInputField();
    // Typed straight into the field, so no frame or pointer is needed. Filtering looks at what is
    // already there: in "-12-a3" the leading minus stays and the later one goes, and in "1.5.2x"
    // the second point goes while the 2 after it stays.
    field.TypeText(c.typed);
    EXPECT_EQ(field.text(), c.kept) << c.typed;
    field.DeactivateInputField();
  }
}
}  // namespace

// A text scaling in (a panel opening, a pop) keeps one raster while its size changes, drawn at
// its size, and is rasterised at its own size once that holds for a frame.
TEST_F(UiFixture, ATextChangingSizeKeepsOneRasterUntilItsSizeHolds) {
  auto& panel = Node("Panel", {0, 0}, {600, 200});
  auto& label = Node("Label", {0, 0}, {600, 200}, &panel.gameObject()).gameObject().AddComponent<runtime::Text>();
  label.text = "Level failed";
  label.fontSize = 60;  // canvas units: 30 pixels at rest (one canvas unit is half a pixel)
  runtime::DrawList list;
  // Each call stands for one drawn frame: it sets the panel's scale, builds the list and returns a
  // copy of the label's item. The label inherits the scale from its parent.
  auto drawn = [&](float scale) {
    panel.transform().SetLocalScale({scale, scale, 1});
    render->BuildDrawList(list);
    for (size_t i = 0; i < list.canvasCount; ++i)
      for (const runtime::TextItem& t : list.canvases[i].content.texts)
        if (t.text == "Level failed") return t;
    ADD_FAILURE() << "the text is not drawn";
    // ADD_FAILURE does not stop the test, so the lambda still needs something to return.
    return runtime::TextItem{};
  };
  struct Step {
    float scale;
    // A text's own size is 60 units * 0.5 pixels * scale: 12 at 0.4, 30 at 1.0, 36 at 1.2. The
    // steps depend on their order, since the choice compares a frame with the one before: 1.2
    // gives 30 when first reached and 36 when repeated.
    int raster;  // pixels per em it is rasterised at
  } steps[] = {
      {0.4f, 12},                            // first drawn: its size
      {0.55f, 30}, {0.7f, 30}, {0.85f, 30},  // growing: the raster at rest
      {1.2f, 30},                            // overshoots
      {1.2f, 36},                            // holds: its own size
      {1.2f, 36},
      {1.0f, 30},                            // settles back
  };
  for (const Step& s : steps) {
    // The product is in canvas units before the panel's scale: 12 pixels cover 5 units each, 30
    // cover 2, both making 60.
    const runtime::TextItem t = drawn(s.scale);
    EXPECT_EQ(t.rasterSize, s.raster) << "at scale " << s.scale;
    // Whatever the raster, the text is drawn at its size: raster pixels times the units each covers.
    EXPECT_NEAR(static_cast<float>(t.rasterSize) * t.unitsPerPixel, 60.0f, 1e-3f) << "at scale " << s.scale;
  }
}

namespace {
// With the null engine's fixed metrics (a character is half an em wide, a line 1.2 em high) a
// text of n characters on one line is n * size / 2 wide.
TEST_F(UiFixture, TextThatDoesNotFitItsBoxIsDrawnSmallerDownToAFloor) {
  auto& rt = Node("label", {0, 0}, {200, 60});
  auto& text = rt.gameObject().AddComponent<runtime::Text>();
  text.fontSize = 40;
  text.horizontalOverflow = runtime::HorizontalWrap::Overflow;
  struct Case {
    const char* text;
    int32_t fitted;
  } cases[] = {
      {"abcdefghij", 40},          // 200 wide: fits as it is
      {"abcdefghijklmn", 28},      // the largest size at which 14 characters fit 200
      {"abcdefghijklmnopqrstuvwxyz0123", 24},  // would need 13: stops at 60 % of 40
      {"", 40},
  };
  for (const Case& c : cases) {
    text.text = c.text;
    EXPECT_EQ(text.FittedFontSize(), c.fitted) << c.text;
  }
  // Too tall for its box: the height counts too (1.2 em must fit 60).
  text.text = "ab";
  text.fontSize = 60;
  EXPECT_EQ(text.FittedFontSize(), 50);
  // What is typed into a field keeps its size.
  text.bestFit = false;
  text.text = "abcdefghijklmn";
  text.fontSize = 40;
  EXPECT_EQ(text.FittedFontSize(), 40);
}
}  // namespace
