/*
 * Drives the UI manager in a small simulated world and checks how panels open, animate and close,
 * how the input mask counts its requests, and how tips and queued actions play out over time.
 * Panel classes are registered and given templates first, then shown and hidden through the
 * manager while Frames and Seconds move the clock. One panel class writes its lifecycle calls to a
 * shared static log, which each new Panels world clears. Effects that are animated or delayed can
 * be checked only after time has been advanced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/UIQuaroManager.h"
#include "game/ui/Widgets.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/Core.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/game/ui/UiWorld.h"

namespace {
using uitest::UiWorld;

// Panels that write down what the manager calls.
struct Calls {
  // Static, because the manager creates the panels itself and a test has no chance to hand them a
  // log of its own.
  static inline std::vector<std::string> log;
};
class SkinPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "SkinPanel";
  void PanelInit() override {
    // Writing the number shows that the opening object is already in place when PanelInit runs:
    // ShowPanel with 7 logs "init 7".
    Calls::log.push_back("init " + std::to_string(ObjAs<int>(-1)));
    BasePanel::PanelInit();
  }
  void PanelRefresh() override { Calls::log.push_back("refresh"); }
  void PanelHide() override {
    Calls::log.push_back("hide");
    BasePanel::PanelHide();
  }
};
class GoldGetQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "GoldGetQuaroPanel";
  // The closing test below expects this to do more than skip the pop-in: the root image keeps its
  // authored colour as well, and PanelClose hides without delay.
  bool PlayAnimator() const override { return false; }
};
class RewardQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "RewardQuaroPanel";
  // Gives up the dimmer but keeps the animation, so the two flags can be told apart.
  bool IsChangeAlpha() const override { return false; }
};
// Overrides nothing. Its template is added with false below and serves as the panel without a main
// node.
class PlainPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "PlainPanel";
};

struct Panels : UiWorld {
  Panels() {
    // The log outlives the world of the previous test, so it must be emptied before any panel
    // opens.
    Calls::log.clear();
    runtime::RegisterComponent<SkinPanel>("SkinPanel");
    runtime::RegisterComponent<GoldGetQuaroPanel>("GoldGetQuaroPanel");
    runtime::RegisterComponent<RewardQuaroPanel>("RewardQuaroPanel");
    runtime::RegisterComponent<PlainPanel>("PlainPanel");
    AddPanel("SkinPanel");
    AddPanel("GoldGetQuaroPanel");
    AddPanel("RewardQuaroPanel");
    AddPanel("PlainPanel", false);
  }
  int OpenCount() const { return static_cast<int>(UIQuaroManager::Instance()->Panels.size()); }
};

TEST(UIQuaroManager, OpensAPanelUnderThePanelLayerAndInitialisesThenRefreshesIt) {
  Panels w;
  int hidden = 0;
  // Opened first only to be the older sibling in the order check; it writes nothing to the log, so
  // the log holds SkinPanel's calls alone.
  auto* first = w.ui().ShowPanel<PlainPanel>();
  auto* panel = w.ui().ShowPanel<SkinPanel>(7, [&] { ++hidden; });
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->PanelName, "SkinPanel");
  EXPECT_EQ(Calls::log, (std::vector<std::string>{"init 7", "refresh"}));
  EXPECT_EQ(panel->transform().parent(), &w.panelCanvas()->transform());
  // The newest panel is the last child, drawn above the earlier ones.
  EXPECT_EQ(w.panelCanvas()->transform().GetChild(1), &panel->transform());
  EXPECT_EQ(w.panelCanvas()->transform().GetChild(0), &first->transform());
  EXPECT_TRUE(w.ui().IsOpenUIPanel<SkinPanel>());
  EXPECT_EQ(w.ui().GetUIPanel<SkinPanel>(), panel);

  w.ui().RefreshPanel<SkinPanel>();
  EXPECT_EQ(Calls::log.back(), "refresh");
  w.ui().HidePanel<SkinPanel>();
  // The callback has run by the time HidePanel returns, with no frame in between.
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<SkinPanel>());
  // The manager forgets the panel at once, but its object needs a frame to leave the canvas. The
  // one child left is the PlainPanel.
  w.Frames(1);
  EXPECT_EQ(w.panelCanvas()->transform().childCount(), 1);
}

TEST(UIQuaroManager, OpeningAnOpenClassIsRefusedAndLeavesTheOpenPanelAlone) {
  Panels w;
  auto* panel = w.ui().ShowPanel<SkinPanel>(1);
  // Emptied after the first opening, so any entry found later must come from the refused call.
  Calls::log.clear();
  runtime::Log::Capture log;
  EXPECT_EQ(w.ui().ShowPanel<SkinPanel>(2), nullptr);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"panel exist :SkinPanel"}));
  EXPECT_TRUE(Calls::log.empty());  // neither refreshed nor handed the new object
  EXPECT_EQ(panel->ObjAs<int>(-1), 1);
  EXPECT_EQ(w.OpenCount(), 1);
  w.Frames(1);
  EXPECT_EQ(w.panelCanvas()->transform().childCount(), 1);
}

TEST(UIQuaroManager, AClassThatIsNotOpenIsReportedByEveryOperation) {
  Panels w;
  runtime::Log::Capture log;
  EXPECT_FALSE(w.ui().IsOpenUIPanel<SkinPanel>());
  EXPECT_EQ(w.ui().GetUIPanel<SkinPanel>(), nullptr);
  w.ui().RefreshPanel<SkinPanel>();
  w.ui().HidePanel<SkinPanel>();
  // Four calls leave three messages, so one of them answers without a report.
  EXPECT_EQ(log.Errors(), std::vector<std::string>(3, "panel not exist :SkinPanel"));
  // Asking for the open panel as a class it is not answers none without a message.
  w.ui().ShowPanel<PlainPanel>();
  // Drops whatever was logged so far, so the check below covers the GetPanel call alone.
  log.Clear();
  EXPECT_EQ(dynamic_cast<SkinPanel*>(w.ui().GetPanel("PlainPanel")), nullptr);
  EXPECT_TRUE(log.Errors().empty());
}

TEST(UIQuaroManager, AMissingTemplateRegistersNothing) {
  Panels w;
  runtime::Log::Capture log;
  EXPECT_EQ(w.ui().ShowPanel("NoSuchPanel", {}, {}), nullptr);
  EXPECT_FALSE(w.ui().IsOpen("NoSuchPanel"));
  ASSERT_FALSE(log.Errors().empty());
  // Only the path has to appear in the message; the wording around it is free.
  EXPECT_NE(log.Errors()[0].find("Prefab/Panels/NoSuchPanel"), std::string::npos);
}

TEST(UIQuaroManager, TheHideCallbackStillSeesItsPanelOpen) {
  Panels w;
  bool openInside = false;
  // A non-null start value that is never dereferenced: had it started as null, the check below
  // would pass even if the callback never ran.
  BasePanel* reopened = reinterpret_cast<BasePanel*>(1);
  runtime::Log::Capture log;
  // The callback runs while the panel is still registered, so showing the same class from inside
  // it is refused like any second opening. The entry goes afterwards, which is why the last line
  // can open it.
  w.ui().ShowPanel<SkinPanel>({}, [&] {
    openInside = w.ui().IsOpenUIPanel<SkinPanel>();
    reopened = w.ui().ShowPanel<SkinPanel>();
  });
  w.ui().HidePanel<SkinPanel>();
  EXPECT_TRUE(openInside);
  EXPECT_EQ(reopened, nullptr);
  EXPECT_TRUE(log.Contains("panel exist :SkinPanel"));
  EXPECT_FALSE(w.ui().IsOpenUIPanel<SkinPanel>());
  // Closed, it can open again.
  EXPECT_NE(w.ui().ShowPanel<SkinPanel>(), nullptr);
}

TEST(BasePanel, OpensWithTheDimmerAndPopsItsMainIn) {
  Panels w;
  auto* panel = w.ui().ShowPanel<SkinPanel>();
  auto* image = panel->gameObject().GetComponent<runtime::Image>();
  EXPECT_EQ(image->color, glm::vec4(0, 0, 0, 0.6f));
  runtime::Transform* main = panel->MainNode();
  ASSERT_NE(main, nullptr);
  // Checked before any frame has run: the panel must start at zero size, or it would flash at full
  // size first.
  EXPECT_EQ(main->localScale(), glm::vec3(0.0f));
  // Out-back easing passes 1 on its way and settles at 1 after 0.25 s.
  float largest = 0;
  // A frame is 0.025 s here, so twenty frames make 0.5 s, twice the length of the animation.
  for (int i = 0; i < 20; ++i) {
    w.Frames(1);
    largest = std::max(largest, main->localScale().x);
  }
  // Easing without overshoot would peak at 1, so a peak above 1.02 proves the out-back curve.
  EXPECT_GT(largest, 1.02f);
  EXPECT_FLOAT_EQ(main->localScale().x, 1.0f);
}

TEST(BasePanel, WithoutTheDimmerFlagTheRootColourStaysAsAuthored) {
  Panels w;
  auto* panel = w.ui().ShowPanel<RewardQuaroPanel>();
  // An alpha of 128 / 255 is about 0.502 on white, clearly different from the black at 0.6 that
  // the dimmer sets.
  EXPECT_EQ(panel->gameObject().GetComponent<runtime::Image>()->color, glm::vec4(1, 1, 1, 128 / 255.0f));
  EXPECT_EQ(panel->MainNode()->localScale(), glm::vec3(0.0f));  // still animates
}

TEST(BasePanel, ClosingShrinksMainThenHides) {
  Panels w;
  auto* panel = w.ui().ShowPanel<SkinPanel>();
  // Lets the 0.25 s pop-in finish, so closing starts from full size.
  w.Seconds(0.5f);
  panel->PanelClose();
  // After 0.2 s the panel is shrinking but still open, and after 0.3 s it is gone, so hiding comes
  // at the end of the animation and not with PanelClose.
  w.Seconds(0.2f);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<SkinPanel>());
  EXPECT_LT(panel->MainNode()->localScale().x, 1.0f);
  w.Seconds(0.1f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<SkinPanel>());
}

TEST(BasePanel, PanelsWithoutAnimationOrWithoutMainCloseAtOnce) {
  Panels w;
  auto* still = w.ui().ShowPanel<GoldGetQuaroPanel>();
  EXPECT_EQ(still->MainNode()->localScale(), glm::vec3(1.0f));  // no pop-in either
  EXPECT_EQ(still->gameObject().GetComponent<runtime::Image>()->color, glm::vec4(1, 1, 1, 128 / 255.0f));
  // No time passes between closing and the check, so the panel must be gone by the time the call
  // returns.
  still->PanelClose();
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GoldGetQuaroPanel>());
  w.ui().ShowPanel<PlainPanel>()->PanelClose();
  EXPECT_FALSE(w.ui().IsOpenUIPanel<PlainPanel>());
}

TEST(InputMask, StaysUpUntilEveryRequestIsReleasedOrTimedOut) {
  UiWorld w;
  // Two kinds of request: the first gives itself back after 0.2 s, the second, with -1, stays
  // until someone releases it.
  w.ui().SetMask(true, 0.2f, "");
  w.ui().SetMask(true, -1, "");
  EXPECT_TRUE(w.mask()->activeSelf());
  EXPECT_EQ(w.ui().MaskCount(), 2);
  // Only the timed request has run out, so the count drops from 2 to 1 and the mask has to stay
  // up.
  w.Seconds(0.3f);
  EXPECT_EQ(w.ui().MaskCount(), 1);
  EXPECT_TRUE(w.mask()->activeSelf());
  w.ui().SetMask(false, -1, "");
  EXPECT_EQ(w.ui().MaskCount(), 0);
  EXPECT_FALSE(w.mask()->activeSelf());
  // More releases than requests keep it at 0, and a later timed release finds nothing to take.
  w.ui().SetMask(false, -1, "");
  EXPECT_EQ(w.ui().MaskCount(), 0);
  w.ui().SetMask(true, 0, "");  // no time: the caller releases it
  w.Seconds(1.0f);
  EXPECT_EQ(w.ui().MaskCount(), 1);
  EXPECT_TRUE(w.mask()->activeSelf());
}

TEST(InputMask, ShowsItsWaitingTextOnlyWhenGivenOne) {
  UiWorld w;
  runtime::GameObject& tip = w.mask()->transform().Find("Tip")->gameObject();
  w.ui().SetMask(true, -1, "Loading...");
  EXPECT_TRUE(tip.activeSelf());
  EXPECT_EQ(tip.transform().Find("Text")->gameObject().GetComponent<runtime::Text>()->text, "Loading...");
  // The count is now 2, yet the tip goes away: the text follows the latest call, not the requests
  // still held.
  w.ui().SetMask(true, -1, "");
  EXPECT_FALSE(tip.activeSelf());
  w.ui().SetMask(false, -1, "again");  // every call decides, a release too
  EXPECT_TRUE(tip.activeSelf());
}

// Finished tips can remain children of the canvas for a while, so inactive ones and those awaiting
// destruction are left out. The result keeps the canvas order.
std::vector<Tip*> LiveTips(UiWorld& w) {
  std::vector<Tip*> tips;
  for (runtime::Transform* child : w.topCanvas()->transform().Children())
    if (auto* tip = child->gameObject().GetComponent<Tip>())
      if (child->gameObject().activeSelf() && !child->gameObject().IsDestroyPending()) tips.push_back(tip);
  return tips;
}

TEST(PopTip, RisesAndIsGoneAfterOneSecondEachOnItsOwn) {
  UiWorld w;
  w.ui().ShowPopTip("first");
  // The half-second offset keeps the lifetimes apart: the first tip ends at 1.0 s and the second
  // at 1.5 s, so the checks at 1.1 s and 1.6 s find one and none.
  w.Seconds(0.5f);
  w.ui().ShowPopTip(54, {"3"});
  auto tips = LiveTips(w);
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_EQ(tips[0]->Text->text, "first");
  EXPECT_EQ(tips[1]->Text->text, "You now have 3 bomb cars.");
  // Half of its second has passed, so the tip has risen about 50 units; the margin of 3 allows for
  // the frame step.
  EXPECT_NEAR(tips[0]->transform().localPosition().y, 50.0f, 3.0f);
  w.Seconds(0.6f);
  tips = LiveTips(w);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0]->Text->text, "You now have 3 bomb cars.");
  w.Seconds(0.5f);
  EXPECT_TRUE(LiveTips(w).empty());
}

TEST(DeferredActions, RunInOrderAfterTheDelayAndEmptyTheQueue) {
  UiWorld w;
  std::vector<int> ran;
  w.ui().ActionList.push_back([&] { ran.push_back(1); });
  // An empty entry must be skipped without stopping the actions after it.
  w.ui().ActionList.push_back(nullptr);
  w.ui().ActionList.push_back([&] {
    ran.push_back(2);
    // Added while the queue is being run, this must neither join the current run nor be lost when
    // the queue is emptied; it is the single entry counted below.
    w.ui().ActionList.push_back([&] { ran.push_back(3); });  // waits for the next call
  });
  w.ui().CallListAction(1.0f);
  w.Seconds(0.9f);
  EXPECT_TRUE(ran.empty());
  w.Seconds(0.2f);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(w.ui().ActionList.size(), 1u);
  // Even with a delay of 0 the test gives the actions frames to run in before it looks.
  w.ui().CallListAction(0);
  w.Frames(2);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(w.ui().ActionList.empty());
  // An empty queue does nothing.
  w.ui().CallListAction(0);
  w.Frames(2);
  EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
