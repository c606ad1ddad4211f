// The built-in player on a screen built like the game's: it fills a form by tapping and typing,
// picks a channel, takes the reward before closing, and watches an offered advertisement first.
#include <gtest/gtest.h>

#include "game/autoplay/Autoplayer.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/UserData.h"
#include "runtime/app/WindowHost.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/Screen.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/ProfileAccess.h"

namespace {

// Fixture that gives each test its own scene with one canvas, on which the test builds a panel.
// Buttons write their names to _clicks, so a test can check both what the player pressed and in
// what order.
class AutoplayScreen : public ::testing::Test {
protected:
  // Component types are registered before anything is created, and the scene exists before the
  // canvas, because Create is not told which scene to use. Input and screen size are global, so
  // they are set again for each test.
  void SetUp() override {
    runtime::Input::Reset();
    runtime::Screen::SetSize(540, 960);
    runtime::RegisterCoreComponents();
    runtime::RegisterRenderComponents();
    runtime::RegisterUiComponents();
    _scene = std::make_unique<runtime::Scene>();
    runtime::AddHeadlessSystems(*_scene);
    _canvas = runtime::GameObject::Create("PanelCanvas");
    _canvas->AddComponent<runtime::Canvas>().sortingOrder = 10;
  }
  void TearDown() override {
    _scene.reset();
    runtime::Input::Reset();
  }
  // Builds a bare UI element. The parent is set without keeping the world position, and the size
  // and position are then given relative to that parent. The Image gives it a surface that a tap
  // can land on.
  runtime::GameObject* Node(const char* name, runtime::GameObject* parent, glm::vec2 at, glm::vec2 size) {
    auto* go = runtime::GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto& rt = go->AddComponent<runtime::RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(at);
    go->AddComponent<runtime::Image>();
    return go;
  }
  // The listener runs inside Play, so whatever it captures by reference must still be alive then.
  void Click(const char* name, runtime::GameObject* parent, glm::vec2 at, std::function<void()> then) {
    Node(name, parent, at, {300, 120})->AddComponent<runtime::Button>().onClick.AddListener(std::move(then));
  }
  // Runs simulated time in fixed steps of 1/60 second, so 1.5 seconds is 90 frames whatever the
  // speed of the machine. The player acts after each frame, on the screen that frame left behind.
  void Play(autoplay::Autoplayer& player, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      _scene->RunFrame(1.0f / 60);
      player.AfterFrame();
    }
  }
  std::unique_ptr<runtime::Scene> _scene;
  runtime::GameObject* _canvas = nullptr;
  std::vector<std::string> _clicks;
};

TEST_F(AutoplayScreen, FillsTheAccountFormPicksAChannelThenConfirms) {
  auto* panel = Node("UserInfoQuaroPanel", _canvas, {0, 0}, {1080, 1920});
  auto* main = Node("main", panel, {0, 0}, {1000, 1600});
  auto& name = Node("InputName", main, {0, 400}, {600, 120})->AddComponent<runtime::InputField>();
  auto& email = Node("InputEmail", main, {0, 250}, {600, 120})->AddComponent<runtime::InputField>();
  email.contentType = runtime::ContentType::EmailAddress;
  auto& number = Node("InputNumber", main, {0, 100}, {600, 120})->AddComponent<runtime::InputField>();
  number.contentType = runtime::ContentType::IntegerNumber;
  auto* channels = Node("Channels", main, {0, -150}, {900, 200});
  // The toggles share no group, so nothing here would switch one off when the other goes on. The
  // expected "c0" without "c1" therefore shows that a single channel was picked.
  auto& c0 = Node("Channel0", channels, {-300, 0}, {200, 150})->AddComponent<runtime::Toggle>();
  auto& c1 = Node("Channel1", channels, {0, 0}, {200, 150})->AddComponent<runtime::Toggle>();
  std::string atConfirm;
  Click("GetBtn", main, {0, -500}, [&] {
    _clicks.push_back("get");
    // The form is read at the moment of the press, which proves it was filled before confirming
    // and not merely by the end of the run.
    atConfirm = name.text() + "|" + email.text() + "|" + number.text() + "|" + (c0.isOn() ? "c0" : "") +
                (c1.isOn() ? "c1" : "");
    // Hiding the panel ends the screen. Were it left open, the player could go on pressing during
    // the rest of the 20 seconds.
    panel->SetActive(false);
  });
  Click("CloseBtn", main, {400, 700}, [&] { _clicks.push_back("close"); });

  autoplay::AutoplaySettings settings;
  settings.seed = 3;
  autoplay::Autoplayer player(settings);
  Play(player, 20);
  EXPECT_EQ(_clicks, std::vector<std::string>{"get"});
  EXPECT_EQ(atConfirm, "Auto Player|autoplay@example.com|11987654321|c0");
  EXPECT_EQ(player.report().buttonsPressed, 5);  // three fields, one channel, the confirm
  // The presses are counted under the panel's name, though the controls sit deeper, under "main".
  EXPECT_EQ(player.report().screensUsed.at("UserInfoQuaroPanel"), 5);
}

// The sound button is there as bait: a press would add "sound" to the clicks and fail either case.
TEST_F(AutoplayScreen, WatchesTheOfferedAdvertisementAsOftenAsItsAppetiteSays_AndLeavesASettingAlone) {
  struct Case {
    double appetite;
    std::vector<std::string> clicks;
  };
  // Two clicks on the advertisement do nothing (it failed), then the plain reward closes it.
  const std::vector<Case> cases{{1.0, {"double", "double", "get"}}, {0.0, {"get"}}};
  for (const auto& c : cases) {
    _clicks.clear();
    auto* panel = Node("MergeRewardQuaroPanel", _canvas, {0, 0}, {1080, 1920});
    auto* main = Node("main", panel, {0, 0}, {1000, 1600});
    // Leaves the panel open, as when an advertisement fails, so the player has to decide again on
    // the same screen.
    Click("DoubleGetBtn", main, {0, 0}, [&] { _clicks.push_back("double"); });
    Click("GetBtn", main, {0, -300}, [&, panel] {
      _clicks.push_back("get");
      panel->SetActive(false);
    });
    Click("SoundBtn", main, {0, 300}, [&] { _clicks.push_back("sound"); });
    autoplay::AutoplaySettings settings;
    settings.adAppetite = c.appetite;
    // A new player for each case, so that attempts made on the first panel cannot count against
    // the second, which has the same name.
    autoplay::Autoplayer player(settings);
    Play(player, 10);
    EXPECT_EQ(_clicks, c.clicks) << c.appetite;
  }
}

// One player with a fixed seed goes through all 200 screens, so its choices form one repeatable
// random sequence. A new player per screen would start from the same seed and choose alike each
// time.
TEST_F(AutoplayScreen, OverManyScreensAboutItsAppetiteOfThemGetTheAdvertisement) {
  int ads = 0, plain = 0;
  autoplay::AutoplaySettings settings;
  settings.seed = 11;
  settings.adAppetite = 0.75;
  autoplay::Autoplayer player(settings);
  for (int i = 0; i < 200; ++i) {
    auto* panel = Node("MergeRewardQuaroPanel", _canvas, {0, 0}, {1080, 1920});
    // The panel pointer is captured by value because the variable ends with each turn of the loop,
    // while the hidden panel and its listener stay in the scene.
    Click("DoubleGetBtn", panel, {0, 0}, [&ads, panel] {
      ++ads;
      panel->SetActive(false);
    });
    Click("GetBtn", panel, {0, -300}, [&plain, panel] {
      ++plain;
      panel->SetActive(false);
    });
    Play(player, 1.5);
  }
  // Either button hides its panel, so a screen should add one at most, and a sum of 200 means that
  // none was left unanswered.
  EXPECT_EQ(ads + plain, 200);
  // The expected count is 200 * 0.75 = 150, and the margin of 25 is about four standard
  // deviations.
  EXPECT_NEAR(ads, 150, 25);  // binomial: sd about 6
}

// The close button records the press but hides nothing, so the same screen stays up for the whole
// test.
TEST_F(AutoplayScreen, AScreenThatNeverLetsGoIsCountedStuckOnce) {
  auto* panel = Node("BrokenPanel", _canvas, {0, 0}, {1080, 1920});
  Click("CloseBtn", panel, {0, 0}, [&] { _clicks.push_back("close"); });
  autoplay::AutoplaySettings settings;
  settings.stuckAfter = 5;
  autoplay::Autoplayer player(settings);
  // Four seconds stay below the limit of 5. The next ten bring the total to 14, long enough for a
  // second span of 5, so a count of 1 shows that the same screen is not counted again.
  Play(player, 4);
  EXPECT_EQ(player.report().stuckScreens, 0);
  Play(player, 10);
  EXPECT_EQ(player.report().stuckScreens, 1);
  EXPECT_GE(_clicks.size(), 3u);  // it kept trying the way out
}

TEST_F(AutoplayScreen, InTheSkinShopItBuysOnlyASkinOnSaleItCanPayFor) {
  // The profile slot is shared by the whole process, so it is filled before the player runs and
  // emptied at the end. With 500 coins the skin at 300 can be bought and the one at 900 cannot.
  ProfileTestAccess::Slot() = std::make_unique<UserData>();
  ProfileTestAccess::Slot()->Coin = 500;
  auto* panel = Node("SkinPanel", _canvas, {0, 0}, {1080, 1920});
  auto* grid = Node("Grid", Node("main", panel, {0, 0}, {1000, 1600}), {0, 0}, {1000, 1000});
  struct Cell {
    const char* name;
    const char* mark;  // the cell's visible mark: "Selected", "Lock", or a price
  };
  const std::vector<Cell> cells{{"owned", "Selected"}, {"locked", "Lock"}, {"dear", "900"}, {"fine", "300"}};
  float y = 300;
  for (const auto& c : cells) {
    auto* cell = Node("SkinCell", grid, {0, y}, {800, 150});
    // Rows are 200 apart and 150 high, at y 300, 100, -100 and -300, so no cell covers another.
    y -= 200;
    const std::string name = c.name;
    Click("BG", cell, {0, 0}, [this, name, panel] {
      _clicks.push_back(name);
      // Only the right choice closes the shop. A wrong one is recorded and leaves the panel open,
      // so it shows up in the final comparison.
      if (name == "fine") panel->SetActive(false);
    });
    // A mark that starts with a digit is a price and becomes a text under "Price"; any other
    // becomes a node named after the mark. The cast matters because isdigit is undefined for
    // negative char values.
    if (std::isdigit(static_cast<unsigned char>(c.mark[0]))) {
      auto* price = Node("Price", cell, {300, 0}, {100, 50});
      price->GetComponent<runtime::Image>()->raycastTarget = false;
      auto* coin = runtime::GameObject::Create("Coin");
      coin->transform().SetParent(&price->transform(), false);
      coin->AddComponent<runtime::RectTransform>();
      coin->AddComponent<runtime::Text>().text = c.mark;
    } else {
      // The mark is only there to be seen: it takes no taps, and the cell's button remains "BG".
      Node(c.mark, cell, {300, 0}, {100, 50})->GetComponent<runtime::Image>()->raycastTarget = false;
    }
  }
  Click("CloseBtn", panel, {400, 800}, [&] { _clicks.push_back("close"); });
  autoplay::Autoplayer player({});
  Play(player, 10);
  EXPECT_EQ(_clicks, std::vector<std::string>{"fine"});
  ProfileTestAccess::Slot().reset();
}

}  // namespace
