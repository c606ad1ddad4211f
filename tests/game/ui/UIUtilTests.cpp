/*
 * Runs the UI helpers and widgets inside a simulated UI world and checks what a player would see,
 * hear or be able to press. A test builds a UiWorld, puts nodes under its canvases, calls a
 * helper, moves time on with Frames or Seconds, and then looks at nodes, sounds and log lines.
 * Tests that count errors open a log capture before the calls they watch. The flight tests share a
 * world with a HUD panel, whose gold and coin pictures name the flying icons and, for the gold,
 * mark where they land.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/profile/UserQuaroManager.h"
#include "game/ui/ButtonHander.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "game/ui/Widgets.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/Material.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/game/ui/UiWorld.h"

namespace {
using uitest::UiWorld;

// The node is parented before it is sized and placed, so both values are set relative to that
// parent.
runtime::GameObject* Child(runtime::GameObject* parent, const char* name, glm::vec2 pos, glm::vec2 size) {
  auto* go = runtime::GameObject::Create(name);
  go->transform().SetParent(&parent->transform(), false);
  auto& rt = go->AddComponent<runtime::RectTransform>();
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(pos);
  return go;
}

// Buttons are 150 high, so two of them placed 400 apart cannot both lie under one tap.
runtime::Button& MakeButton(UiWorld& w, const char* name, glm::vec2 pos) {
  auto* go = Child(w.panelCanvas(), name, pos, {300, 150});
  go->AddComponent<runtime::Image>();
  return go->AddComponent<runtime::Button>();
}

TEST(UIUtilAddListener, AClickBlocksInputForAFifthOfASecondRunsTheActionAndPlaysTheSound) {
  UiWorld w;
  runtime::Button& a = MakeButton(w, "A", {0, 0});
  runtime::Button& b = MakeButton(w, "B", {0, 400});
  int clicksA = 0, clicksB = 0;
  UIUtil::AddListener(&a, [&] { ++clicksA; });
  UIUtil::AddListener(&b, [&] {
    ++clicksB;
    // The mask is up before the action runs.
    EXPECT_EQ(w.ui().MaskCount(), 1);
  });
  w.Frames(1);
  w.Tap({0, 0});
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(w.SoundsPlayed("Click_Button"), 1);
  EXPECT_TRUE(w.mask()->activeSelf());
  // A second tap within 0.2 s, on another button, reaches nothing.
  w.Seconds(0.1f);
  w.Tap({0, 400});
  EXPECT_EQ(clicksB, 0);
  // With the 0.1 s above, this completes the 0.2 s that the mask stays up, after which the same
  // tap on B goes through.
  w.Seconds(0.1f);
  EXPECT_FALSE(w.mask()->activeSelf());
  w.Tap({0, 400});
  EXPECT_EQ(clicksB, 1);
  EXPECT_EQ(b.transition, runtime::Transition::ColorTint);
}

TEST(UIUtilAddListener, WiringAgainReplacesTheCodeHandlerButKeepsAuthoredOnes) {
  UiWorld w;
  runtime::Button& a = MakeButton(w, "A", {0, 0});
  runtime::PersistentCall authored;
  authored.method = "GameObject.SetActive";
  // The authored call lives in the persistent list, apart from the listeners added by code, so
  // wiring can clear the latter without touching it.
  a.onClick.persistent.push_back(authored);
  std::vector<int> ran;
  UIUtil::AddListener(&a, [&] { ran.push_back(1); });
  UIUtil::AddListener(&a, [&] { ran.push_back(2); }, true, "GetCoin");
  // Two wirings leave one code listener, because the second takes the place of the first.
  EXPECT_EQ(a.onClick.listenerCount(), 1u);
  EXPECT_EQ(a.onClick.persistentCount(), 1u);
  // Each of the two wirings added its own ButtonHander; they are not replaced the way the listener
  // is.
  EXPECT_EQ(a.gameObject().GetComponents<ButtonHander>().size(), 2u);
  // Passing false adds no ButtonHander, so the count stays at two, but the click action is still
  // replaced.
  UIUtil::AddListener(&a, [&] { ran.push_back(3); }, false);
  EXPECT_EQ(a.gameObject().GetComponents<ButtonHander>().size(), 2u);
  runtime::Log::Capture log;  // the authored call has no target
  a.Press();
  EXPECT_EQ(ran, std::vector<int>{3});
  // The last wiring named no sound, so the default one plays, and only once although the button
  // was wired three times.
  EXPECT_EQ(w.SoundsPlayed("Click_Button"), 1);
}

TEST(ButtonHander, ShrinksWhilePressedAndGrowsBackFromWhereItIs) {
  UiWorld w;
  runtime::Button& a = MakeButton(w, "A", {0, 0});
  // A resting scale of 2 instead of 1 shows that the shrink is relative: fully pressed is 2.0 *
  // 0.85 = 1.7.
  a.transform().SetLocalScale(glm::vec3(2.0f));
  // A null action is accepted; the call is made here only for the ButtonHander it adds.
  UIUtil::AddListener(&a, nullptr);
  auto* hander = a.gameObject().GetComponent<ButtonHander>();
  ASSERT_NE(hander, nullptr);
  EXPECT_EQ(hander->InitScale(), glm::vec3(2.0f));
  runtime::Input::PushPointer(runtime::PointerPhase::Down, UiWorld::ScreenOf({0, 0}));
  // One frame delivers the queued press; the four after it make up 0.1 s, so a frame lasts 0.025
  // s.
  w.Frames(1);
  w.Frames(4);  // 0.1 s of the 0.2 s shrink
  const float halfway = a.transform().localScale().x;
  EXPECT_LT(halfway, 2.0f);
  EXPECT_GT(halfway, 1.7f);
  runtime::Input::PushPointer(runtime::PointerPhase::Up, UiWorld::ScreenOf({0, 0}));
  w.Frames(1);
  // Growing back starts from the current scale, not from the fully pressed one.
  EXPECT_GE(a.transform().localScale().x, halfway - 1e-4f);
  w.Seconds(0.3f);
  // The comparison has no tolerance, so the animation must end on the stored scale itself. A small
  // leftover would add up over many presses.
  EXPECT_EQ(a.transform().localScale(), glm::vec3(2.0f));
  // Pressed all the way: 85 % of the resting scale on all three axes.
  runtime::Input::PushPointer(runtime::PointerPhase::Down, UiWorld::ScreenOf({0, 0}));
  w.Seconds(0.4f);
  EXPECT_EQ(a.transform().localScale(), glm::vec3(1.7f));
  // Switched off it rests again.
  hander->SetEnabled(false);
  // No frame runs in between, so switching the component off restores the scale at once, even with
  // the pointer still down.
  EXPECT_EQ(a.transform().localScale(), glm::vec3(2.0f));
  runtime::Input::PushPointer(runtime::PointerPhase::Up, UiWorld::ScreenOf({0, 0}));
}

// Amounts are text because GoldFormat takes and parses text. Expected texts are UTF-8, and a
// literal is split after a \x escape when digits follow, since C++ would otherwise read those
// digits as part of the escape.
struct GoldCase {
  const char* code;
  const char* gold;
  const char* shown;
};

TEST(UIUtilGoldFormat, WritesCashTheWayEachCountryOfTheGameDoes) {
  // The countries the player record knows, as ICU writes their money, after the game's steps.
  const std::vector<GoldCase> cases = {
      {"en-US", "1234.5", "$1,234.50"},
      {"en-GB", "12.99", "\xC2\xA3" "12.99"},
      {"ja-JP", "12.99", "\xEF\xBF\xA5" "12"},           // whole yen, cut, not rounded up
      {"ja-JP", "1999.99", "\xEF\xBF\xA5" "1,999"},
      {"id-ID", "12.99", "Rp\xC2\xA0" "12,00"},          // whole rupiah, with the currency's decimals
      {"id-ID", "1234.5", "Rp\xC2\xA0" "1.234,00"},
      {"ur-PK", "12.99", "Rs\xC2\xA0" "12.00"},
      {"ur-PK", "1200.75", "Rs\xC2\xA0" "1,200.00"},
      {"pt-BR", "12.5", "R$\xC2\xA0" "12,50"},           // the no-break space stays
      {"de-DE", "1234.5", "1.234,50\xC2\xA0\xE2\x82\xAC"},
      {"es-MX", "0", "$0.00"},
      {"hi-IN", "123456.25", "\xE2\x82\xB9" "1,23,456.25"},
      {"ko-KR", "12.4", "\xE2\x82\xA9" "12"},
      {"th-TH", "12.99", "\xE0\xB8\xBF" "12.99"},
      {"ru-RU", "-3.5", "-3,50\xC2\xA0\xE2\x82\xBD"},
      // The rest of the countries the record knows, as ICU writes them (native digits where the
      // locale uses them, right-to-left marks around Arabic amounts).
      {"bn-BD", "1234.5", "\u09E7,\u09E8\u09E9\u09EA.\u09EB\u09E6\u09F3"},
      {"ne-NP", "1234.5", "\u0928\u0947\u0930\u0942\u00A0\u0967,\u0968\u0969\u096A.\u096B\u0966"},
      {"ar-AE", "1234.5", "\u200F" "1,234.50\u00A0\u062F.\u0625.\u200F"},
      {"ar-SA", "1234.5", "\u200F\u0661\u066C\u0662\u0663\u0664\u066B\u0665\u0660\u00A0\u0631.\u0633.\u200F"},
      {"fil-PH", "1234.5", "\u20B1" "1,234.50"},
      {"es-PE", "1234.5", "S/\u00A0" "1,234.50"},
      {"es-AR", "1234.5", "$\u00A0" "1.234,50"},
      {"en-AU", "1234.5", "$1,234.50"},
      {"en-CA", "1234.5", "$1,234.50"},
      {"fr-FR", "1234.5", "1\u202F" "234,50\u00A0\u20AC"},
  };
  UiWorld w;
  // Each call names its own code and so replaces the culture kept from the case before; the order
  // of the cases does not matter. Grouping belongs to the culture as well: 123456.25 becomes
  // 1,23,456.25 for hi-IN.
  for (const GoldCase& c : cases) EXPECT_EQ(UIUtil::GoldFormat(c.gold, c.code), c.shown) << c.code << " " << c.gold;
}

TEST(UIUtilGoldFormat, UsesThePlayersCodeAndBuildsItsLocaleOnce) {
  UiWorld w("pt", "BR");
  // The cache is reached through static calls, yet it must be empty when a new world starts, or
  // the culture of an earlier test would show up here.
  EXPECT_FALSE(UIUtil::CachedCulture());
  // Without an explicit code, the world's language "pt" and country "BR" are used as pt-BR.
  EXPECT_EQ(UIUtil::GoldFormat("1.5"), "R$\xC2\xA0" "1,50");
  EXPECT_EQ(UIUtil::CachedCulture(), "pt-BR");
  // Later changes of the player's code do not matter: the locale is kept for the run.
  UserQuaroManager::Instance().CountryLanguageCode = "ja-JP";
  EXPECT_EQ(UIUtil::GoldFormat("1.5"), "R$\xC2\xA0" "1,50");
  // An explicit code replaces the cached locale.
  EXPECT_EQ(UIUtil::GoldFormat("1.5", "en-US"), "$1.50");
  EXPECT_EQ(UIUtil::CachedCulture(), "en-US");
}

TEST(UIUtilGoldFormat, TextItCannotFormatIsLoggedAndReturnedAsItCame) {
  UiWorld w("en", "US");
  // The incoming amount is read with a decimal point whatever the culture, so "1,5" is refused, as
  // are inner spaces, trailing letters, "inf" and "nan". Each refusal logs one error and hands the
  // text back unchanged.
  for (const char* bad : {"abc", "", "1,5", "12.5x", "1 000", "inf", "nan"}) {
    runtime::Log::Capture log;
    EXPECT_EQ(UIUtil::GoldFormat(bad), bad);
    EXPECT_EQ(log.Count(runtime::LogLevel::Error), 1u) << bad;
  }
  // A code the platform has no currency for fails the same way, and the cache stays empty, so
  // the next call tries again with the player's own code.
  runtime::Log::Capture log;
  EXPECT_EQ(UIUtil::GoldFormat("2", "zh-XX"), "2");
  EXPECT_EQ(log.Count(runtime::LogLevel::Error), 1u);
  EXPECT_FALSE(UIUtil::CachedCulture());
  EXPECT_EQ(UIUtil::GoldFormat("2"), "$2.00");
  // Whole units of an amount beyond 32 bits cannot be made.
  EXPECT_EQ(UIUtil::GoldFormat("5e10", "ja-JP"), "5e10");
  // The same amount in plain digits fails too, so the size decides and not the notation:
  // 50000000000 is far above 2147483647, the largest signed 32-bit value.
  EXPECT_EQ(UIUtil::GoldFormat("50000000000", "ja-JP"), "50000000000");
}

// An empty subclass is enough to put the panel base on a node as a component.
struct Hud : HudPanelBase {};

// A world whose HUD is registered as the main panel, with the gold counter on the left and the
// coin counter on the right. One frame runs at the end, before a test reads the counters'
// positions.
struct Flights : UiWorld {
  Flights() {
    auto* hudNode = Child(panelCanvas(), "Hud", {0, 0}, {1080, 1920});
    hud = &hudNode->AddComponent<Hud>();
    auto* gold = Child(hudNode, "GoldImage", {-300, 800}, {80, 80});
    auto* coin = Child(hudNode, "CoinImage", {300, 800}, {80, 80});
    hud->GoldImage = runtime::Ref<runtime::Image>(&gold->AddComponent<runtime::Image>());
    hud->CoinImage = runtime::Ref<runtime::Image>(&coin->AddComponent<runtime::Image>());
    ui().MainQuaroPanel = runtime::Ref<HudPanelBase>(hud);
    Frames(1);
  }
  // Only direct children of the top canvas are looked at, so the counters under the panel canvas
  // are not mistaken for flying copies of the same name. Icons already marked for destruction are
  // left out, because they can stay in the tree until the frame ends.
  std::vector<runtime::GameObject*> Icons(const std::string& name) {
    std::vector<runtime::GameObject*> out;
    for (runtime::Transform* c : topCanvas()->transform().Children())
      if (c->gameObject().name() == name && !c->gameObject().IsDestroyPending()) out.push_back(&c->gameObject());
    return out;
  }
  Hud* hud = nullptr;
};

TEST(UIUtilFlyCoin, EightIconsLeaveOneTenthApartAndLandOnTheCounter) {
  Flights w;
  const glm::vec3 from(100, 100, 0);
  const glm::vec3 target = w.hud->GoldImage->transform().position();
  // No start point for coins means that only gold flies, and the count defaults to eight.
  UIUtil::FlyCoin(from, std::nullopt);
  EXPECT_EQ(w.SoundsPlayed("GetCoin"), 1);
  auto icons = w.Icons("GoldImage");
  ASSERT_EQ(icons.size(), 8u);
  EXPECT_TRUE(w.Icons("CoinImage").empty());
  runtime::GameObject* last = icons[7];
  const glm::vec3 start = last->transform().position();
  // Icons start scattered around the given point, at most 4.5 units away; the extra 0.001 allows
  // for rounding.
  EXPECT_LE(glm::length(start - from), 4.5f + 1e-3f);
  // The eighth waits 1.2 s, then flies 0.5 s.
  w.Seconds(1.18f);
  // At 1.18 s the eighth icon has not moved. With 0.1 s between icons and the last leaving at 1.2
  // s, the first leaves at 0.5 s.
  EXPECT_LT(glm::length(last->transform().position() - start), 1e-3f);
  w.Seconds(0.1f);
  EXPECT_GT(glm::length(last->transform().position() - start), 1.0f);
  w.Seconds(0.38f);
  // The clock is at 1.66 s. The seventh icon left at 1.1 s and landed at 1.6 s, while the eighth
  // is due at 1.7 s and is the only one left.
  ASSERT_EQ(w.Icons("GoldImage").size(), 1u);  // the others have landed
  EXPECT_LT(glm::length(last->transform().position() - target), 0.1f * glm::length(start - target));
  w.Seconds(0.06f);
  // At 1.72 s the last flight is over and its icon has been removed.
  EXPECT_TRUE(w.Icons("GoldImage").empty());
}

TEST(UIUtilFlyCoin, CoinsAreLargerAndNoIconsStillPlayTheSound) {
  Flights w;
  // Both start points are given, so three gold and three coin icons fly at scale 2, with the sound
  // switched off.
  UIUtil::FlyCoin(glm::vec3(0), glm::vec3(0), 2.0f, false, 3);
  ASSERT_EQ(w.Icons("GoldImage").size(), 3u);
  ASSERT_EQ(w.Icons("CoinImage").size(), 3u);
  EXPECT_EQ(w.Icons("GoldImage")[0]->transform().localScale(), glm::vec3(2.0f));
  // Coins are drawn 1.2 times as large as gold: 2.0 * 1.2 = 2.4.
  EXPECT_FLOAT_EQ(w.Icons("CoinImage")[0]->transform().localScale().x, 2.4f);
  EXPECT_EQ(w.SoundsPlayed("GetCoin"), 0);
  UIUtil::FlyCoin(glm::vec3(0), glm::vec3(0), 1.0f, true, 0);
  // The three icons are those of the first call, since no time has passed. A count of zero adds
  // none, and the sound does not depend on it.
  EXPECT_EQ(w.Icons("GoldImage").size(), 3u);
  EXPECT_EQ(w.SoundsPlayed("GetCoin"), 1);
}

TEST(UIUtilFlyGameObject, ACopyFliesUprightToThePointAndGoes) {
  Flights w;
  runtime::GameObject& coin = w.hud->CoinImage->gameObject();
  // The source is tilted by 30 degrees to show that the copy does not take over its rotation.
  coin.transform().SetLocalEulerAngles({0, 0, 30});
  UIUtil::FlyGameObject(&coin, {10, 20, 0}, 0.5f);
  auto copies = w.Icons("CoinImage");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NEAR(copies[0]->transform().eulerAngles().z, 0.0f, 1e-3f);
  EXPECT_EQ(copies[0]->transform().localScale(), glm::vec3(0.5f));
  w.Seconds(0.98f);
  EXPECT_LT(glm::length(copies[0]->transform().position() - glm::vec3(10, 20, 0)), 0.5f);
  w.Seconds(0.06f);
  // The copy was still there at 0.98 s and is gone at 1.04 s, so the flight takes about one
  // second.
  EXPECT_TRUE(w.Icons("CoinImage").empty());
}

TEST(UIUtilNodes, ClearingChildrenEmptiesTheNodeAtOnce) {
  UiWorld w;
  auto* parent = Child(w.panelCanvas(), "List", {0, 0}, {100, 100});
  for (int i = 0; i < 3; ++i) Child(parent, "Item", {0, 0}, {10, 10});
  UIUtil::ClearChildGameObject(parent);
  // The children are detached at once, before any frame runs, so a list can be refilled right
  // after clearing without old entries among the new.
  EXPECT_EQ(parent->transform().childCount(), 0);
  // The detached objects still count in the scene here; they are destroyed during the next frame,
  // which lowers the count by three.
  const size_t before = w.scene().ObjectCount();
  w.Frames(1);
  EXPECT_EQ(w.scene().ObjectCount(), before - 3);
}

TEST(UIUtilNodes, GreyingReachesEveryImageOnActiveNodesAndBack) {
  UiWorld w;
  auto* parent = Child(w.panelCanvas(), "Card", {0, 0}, {100, 100});
  auto& own = parent->AddComponent<runtime::Image>();
  auto& inner = Child(parent, "Icon", {0, 0}, {10, 10})->AddComponent<runtime::Image>();
  auto* hiddenNode = Child(parent, "Hidden", {0, 0}, {10, 10});
  auto& hidden = hiddenNode->AddComponent<runtime::Image>();
  // The node is switched off before greying, because inactive nodes are passed over and their
  // images keep the material they had.
  hiddenNode->SetActive(false);
  UIUtil::SetGray(parent, true);
  ASSERT_NE(own.material(), nullptr);
  EXPECT_EQ(own.material()->shader(), runtime::ShaderKind::Grayscale);
  // Both images point to the same material object, so a change made to it would show on both.
  EXPECT_EQ(inner.material(), own.material());
  EXPECT_EQ(hidden.material(), nullptr);
  UIUtil::SetGray(parent, false);
  // A null material is the state the images started in, so un-greying restores it instead of
  // leaving a second material behind.
  EXPECT_EQ(own.material(), nullptr);
  EXPECT_EQ(inner.material(), nullptr);
}

TEST(Widgets, LabelsAndPicturesTakeTheirTextOrReportWhatIsMissing) {
  // A country the content has no money pictures for.
  UiWorld w("ja", "AQ");
  auto* label = Child(w.panelCanvas(), "Label", {0, 0}, {100, 100});
  auto& text = label->AddComponent<runtime::Text>();
  label->AddComponent<TextUtil>().Id = 4;
  auto* bare = Child(w.panelCanvas(), "Bare", {0, 0}, {100, 100});
  // This node has neither a Text nor an Image, so each of its three widgets has something to
  // report.
  bare->AddComponent<TextUtil>().Id = 4;
  bare->AddComponent<TextImageUtil>().Name = "logo";
  bare->AddComponent<GoldUtil>();
  auto* cash = Child(w.panelCanvas(), "Cash", {0, 0}, {10, 10});
  auto& cashImage = cash->AddComponent<runtime::Image>();
  // IsDui selects the pile picture, whose path ends in the country code in lower case.
  cash->AddComponent<GoldUtil>().IsDui = true;
  // The capture starts before the first frame, because that is when the widgets fill in their text
  // or picture and report what they lack.
  runtime::Log::Capture log;
  w.Frames(1);
  EXPECT_EQ(text.text, "続ける");
  EXPECT_TRUE(log.Contains("TextUtil on Bare: the text label component is missing"));
  const std::vector<std::string> errors = log.Errors();
  // The two lines come from the TextImageUtil and the GoldUtil on Bare. Cash has an Image, so its
  // own miss is reported with the path instead.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "Image is null !"), 2);
  // No pile picture for that country: the authored picture stays, and the miss names the path.
  EXPECT_TRUE(log.Contains("Atlas/GoldDui/golds_aq"));
  EXPECT_EQ(cashImage.sprite(), nullptr);
}

}  // namespace
