// Every screen's template sets every scene reference its component names: a reference left empty
// is a part of the screen that its code would silently skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/LevelResultScreens.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/PermanentScreens.h"
#include "game/screens/SettingsScreens.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/Widgets.h"
#include "runtime/core/Core.h"
#include "runtime/core/Fields.h"
#include "tests/game/screens/ScreensWorld.h"

namespace {
using screenstest::ScreensWorld;

// Names the reference fields that point at nothing.
class EmptyReferences final : public runtime::Fields {
public:
  // Grows by one entry for each reference whose slot is null, so a failure can name the fields
  // instead of only saying that something is missing.
  std::vector<std::string> empty;
  // Counts set and null references alike. Without it, a component that reported no references at
  // all would pass, because its list of empty ones would be empty too.
  int references = 0;

  // Plain values are of no interest here, and the empty overrides leave them as they were.
  void Value(std::string_view, bool&) override {}
  void Value(std::string_view, int32_t&) override {}
  void Value(std::string_view, int64_t&) override {}
  void Value(std::string_view, float&) override {}
  void Value(std::string_view, double&) override {}
  void Value(std::string_view, std::string&) override {}
  void Value(std::string_view, glm::vec2&) override {}
  void Value(std::string_view, glm::vec3&) override {}
  void Value(std::string_view, glm::vec4&) override {}
  void Value(std::string_view, glm::quat&) override {}
  // Builds a readable name for a null slot. A field "Icon" reached in list "Rows" at item 2 is
  // noted as "RowsIcon[2]"; outside a list the prefix is empty and the name stands alone.
  void Reference(std::string_view name, runtime::RefSlot& slot) override {
    ++references;
    if (!slot.Get()) empty.push_back(std::string(_list) + std::string(name) + (_inList ? "[" + std::to_string(_item) + "]" : ""));
  }
  // Hands the current size back unchanged, so the visit asks for neither more nor fewer items.
  size_t BeginList(std::string_view name, size_t current) override {
    _list = std::string(name);
    _inList = true;
    return current;
  }
  void BeginItem(size_t index) override { _item = index; }
  void EndItem() override {}
  // Both must be reset here, or a plain field after the list would be reported under the list's
  // name and last index.
  void EndList() override {
    _list.clear();
    _inList = false;
  }
  // True lets the visit go on into the struct, whose references count like the others.
  bool BeginStruct(std::string_view) override { return true; }
  void EndStruct() override {}
  bool IsReading() const override { return false; }

private:
  std::string _list;
  bool _inList = false;
  size_t _item = 0;
};

// The count is a lower bound: a component may gain references without a change here, but losing
// one below the number fails.
void ExpectEveryReferenceSet(runtime::Component& c, const std::string& what, int atLeast) {
  EmptyReferences refs;
  c.Reflect(refs);
  EXPECT_GE(refs.references, atLeast) << what;
  EXPECT_TRUE(refs.empty.empty()) << what << " leaves empty: " << ::testing::PrintToString(refs.empty);
}

TEST(ScreenTemplates, EveryScreenSetsEveryReferenceItNames) {
  ScreensWorld w;
  ExpectEveryReferenceSet(w.ui(), "UIQuaroManager", 7);
  ExpectEveryReferenceSet(*w.ui().LoadingPanel, "LoadingPanel", 4);
  ExpectEveryReferenceSet(*w.ui().MessageQuaroPanel, "MessageQuaroPanel", 2);
  ExpectEveryReferenceSet(*w.ui().Tip, "Tip", 1);
  MainQuaroPanel& hud = w.OpenHud();
  ExpectEveryReferenceSet(hud, "MainQuaroPanel", 26);
  for (const char* button : {"BombBtn", "DoubleBtn"})
    for (const char* part : {"Add", "Count", "Count/Value"})
      EXPECT_NE(ScreensWorld::Node(hud.gameObject(), std::string(button) + "/" + part).name(), hud.gameObject().name());

  struct Panel {
    const char* key;
    int references;
  };
  // Each panel is hidden again before the next is shown, and the assertion stops the test before a
  // null panel would be dereferenced.
  for (const Panel& p : std::vector<Panel>{{SettingQuaroPanel::kPanelName, 8},
                                           {AppraiseQuaroPanel::kPanelName, 7},
                                           {GuideQuaroPanel::kPanelName, 1},
                                           {PassLevelSuccessQuaroPanel::kPanelName, 14},
                                           {PassLevelFailQuaroPanel::kPanelName, 4},
                                           {ReplayQuaroPanel::kPanelName, 3}}) {
    BasePanel* panel = w.ui().ShowPanel(p.key, {}, {});
    ASSERT_NE(panel, nullptr) << p.key;
    ExpectEveryReferenceSet(*panel, p.key, p.references);
    // The anchors the level-up screen moves its parts into.
    if (std::string(p.key) == PassLevelSuccessQuaroPanel::kPanelName)
      for (const char* anchor : {"TitlePos", "JinDuGoPos", "ContinuePos"})
        EXPECT_NE(static_cast<PassLevelSuccessQuaroPanel*>(panel)->Go2->transform().Find(anchor), nullptr) << anchor;
    w.ui().HidePanel(p.key);
  }
}

}  // namespace
