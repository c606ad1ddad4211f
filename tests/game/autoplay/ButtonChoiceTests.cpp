// How the built-in player reads button names and picks one on a screen.
#include <gtest/gtest.h>

#include "game/autoplay/ButtonChoice.h"

namespace {
using autoplay::ButtonOption;
using autoplay::ButtonRole;

TEST(ButtonChoice, NameWords_SplitsCaseDigitsAndPunctuation) {
  EXPECT_EQ(autoplay::NameWords("btn_GetX2Video"), (std::vector<std::string>{"btn", "get", "x", "2", "video", "x2"}));
  EXPECT_EQ(autoplay::NameWords("CloseButton"), (std::vector<std::string>{"close", "button"}));
  EXPECT_EQ(autoplay::NameWords("main/close (1)"), (std::vector<std::string>{"main", "close", "1"}));
  EXPECT_EQ(autoplay::NameWords("ADS"), (std::vector<std::string>{"ads"}));
  EXPECT_TRUE(autoplay::NameWords("").empty());
}

TEST(ButtonChoice, RoleOf_Table) {
  struct Case {
    const char* name;
    const char* path;
    ButtonRole role;
  };
  const std::vector<Case> cases{
      {"btnVideo", "MergeReward/main/btnVideo", ButtonRole::Advert},
      {"GetDouble", "LuckyBox/main/GetDouble", ButtonRole::Advert},
      {"btnGet", "MergeReward/main/btnGet", ButtonRole::Take},
      {"Continue", "PassLevelFail/main/Continue", ButtonRole::Take},
      {"Spin", "LuckyDraw/main/Spin", ButtonRole::Take},
      {"close", "SkinPanel/main/close", ButtonRole::Close},
      {"NoThanks", "MergeReward/main/NoThanks", ButtonRole::Close},
      {"Button", "SkinPanel/main/close/Button", ButtonRole::Close},  // a bare name: its parent says it
      {"SoundToggle", "Settings/main/SoundToggle", ButtonRole::Ignore},
      {"btnRate", "Appraise/main/btnRate", ButtonRole::Ignore},     // no review prompts
      {"Email", "Withdraw/main/Email", ButtonRole::Ignore},         // no typing account details
      {"Load", "Loading/Load", ButtonRole::Ignore},                 // "ad" is a word, not a substring
      {"Head", "Main/Head", ButtonRole::Ignore},
      {"Button", "LevelUp/main/Button", ButtonRole::Take},          // a screen's one bare button goes on
      {"Button", "Settings/main/Button", ButtonRole::Ignore},
      {"AbandonBtn", "LuckyBox/main/AbandonBtn", ButtonRole::Close},
      {"BG", "SkinPanel/main/Grid/SkinCell/BG", ButtonRole::Take},        // pick a skin
      {"ChannelInfoBtn", "UserInfo/main/ChannelInfoBtn", ButtonRole::Ignore},
  };
  for (const auto& c : cases) EXPECT_EQ(autoplay::RoleOf(c.name, c.path), c.role) << c.path;
}

TEST(ButtonChoice, ChooseButton_AdvertThenTakeThenClose_TwoTriesEach) {
  std::vector<ButtonOption> options{
      {"main/close", ButtonRole::Close, 0}, {"main/get", ButtonRole::Take, 0}, {"main/video", ButtonRole::Advert, 0}};
  // The order a screen that never closes is worked through, pressing the pick each time.
  std::vector<std::string> pressed;
  for (int i = 0; i < 7; ++i) {
    const int pick = autoplay::ChooseButton(options, true);
    ASSERT_GE(pick, 0);
    pressed.push_back(options[static_cast<size_t>(pick)].path);
    ++options[static_cast<size_t>(pick)].pressesHere;
  }
  EXPECT_EQ(pressed, (std::vector<std::string>{"main/video", "main/video", "main/get", "main/get", "main/close",
                                               "main/close", "main/close"}));
}

TEST(ButtonChoice, ChooseButton_LeavesAdvertsAloneWhenTold_AndIgnoresTheRest) {
  const std::vector<ButtonOption> options{{"a", ButtonRole::Advert, 0}, {"b", ButtonRole::Take, 0}};
  EXPECT_EQ(autoplay::ChooseButton(options, false), 1);
  EXPECT_EQ(autoplay::ChooseButton({{"a", ButtonRole::Advert, 0}}, false), -1);
  EXPECT_EQ(autoplay::ChooseButton({{"s", ButtonRole::Ignore, 0}}, true), -1);
  EXPECT_EQ(autoplay::ChooseButton({}, true), -1);
  // Of two buttons of one role the one pressed less.
  EXPECT_EQ(autoplay::ChooseButton({{"x", ButtonRole::Take, 1}, {"y", ButtonRole::Take, 0}}, true), 1);
}

TEST(ButtonChoice, FormText_MadeUpDetailsByFieldName) {
  EXPECT_EQ(autoplay::FormText("InputEmail", false), "autoplay@example.com");
  EXPECT_EQ(autoplay::FormText("InputAreaNumber", true), "55");
  EXPECT_EQ(autoplay::FormText("InputNumber", true), "11987654321");
  EXPECT_EQ(autoplay::FormText("InputName", false), "Auto Player");
  EXPECT_EQ(autoplay::FormText("Field", true), "11987654321");  // a number field takes digits whatever its name
  EXPECT_EQ(autoplay::FormText("Field", false), "autoplay");
}

}  // namespace
