// The withdrawal flow: what each tier still asks of the player, the withdraw button without
// details, the account entry's checks and what it stores, the confirmation's text and picture,
// and success and refusal from both screens. The player's details never reach a log or a tip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/net/S2CRecords.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/AccountPanels.h"
#include "game/screens/GoldGetQuaroPanel.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"
#include "tests/game/screens/RewardWorld.h"
#include "tests/support/ProfileAccess.h"

using rewardtest::Press;
using rewardtest::RewardWorld;
using rewardtest::TestHud;
using Calls = std::vector<std::string>;

namespace {

// Two cash tiers (1.00 after 3 days at level 5; 20.00 after 7 days at level 10) and one 2048-car
// tier (3 cars at level 4).
std::shared_ptr<GoldRewardQuaroS2C> Tiers() {
  // The records are filled by position: in a cash tier the fourth value is the login days and the
  // last the level, in a car tier the fourth is the cars and the last the level. The expected tips
  // below are worked out from these numbers, so changing a tier changes them too.
  auto answer = std::make_shared<GoldRewardQuaroS2C>();
  answer->resCode = "SUC-ERR";
  GoldRewardS2CData data;
  data.comList = {ComList{0, "1", "1.00", 3, 0, 0, 5}, ComList{1, "20", "20.00", 7, 0, 0, 10}};
  data.spgList = {SpgList{0, "50", "50.00", 3, 0, 4}};
  answer->resData = data;
  return answer;
}

// The path is relative to the toggle and may go deeper than one child, as "Count/Value" does.
// Nothing is checked on the way, so the path must lead to a node that carries a Text.
std::string LabelOf(const runtime::Ref<runtime::Toggle>& toggle, const char* path) {
  return toggle->transform().Find(path)->gameObject().GetComponent<runtime::Text>()->text;
}

// One row holds a player's state, the kind of tier looked at, and what the screen must then show
// for it.
struct TierCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from the other rows of its table.
  const char* what;
  // In dollars; the test turns it into the cents the record keeps, so 0.5 is stored as 50.
  float gold;
  int loginDays, level, cars;
  bool carTier;
  const char* tip;
  const char* loginTip;
  // Progress towards the requirement named in the tip, from 0 to 1: level 4 of 5 gives 0.8, and
  // level 6 of 5 stops at 1.
  float slider;
  // The share is cut, not rounded: 2 of 3 days is 66.67 % and reads "66%".
  const char* percent;
  // Tells which requirement the tip names: 45 the balance, 46 the login days, 47 the level, 57 the
  // cars.
  int tipId;
};

class TierRefresh : public testing::TestWithParam<TierCase> {};

// The player's state is set before the panel opens. For a cash tier no frame runs between opening
// and the checks, so the texts must be ready when ShowPanel returns.
TEST_P(TierRefresh, ShowsTheFirstRequirementNotMet) {
  const TierCase& c = GetParam();
  RewardWorld w;
  w.record().Gold.cents = CentsOf(c.gold);
  w.record().Level = c.level;
  w.record().Car2048Count = c.cars;
  UserQuaroManager::Instance().LoginDays = c.loginDays;
  auto* panel = w.ui().ShowPanel<GoldGetQuaroPanel>(Tiers());
  ASSERT_NE(panel, nullptr);
  // The first cash tier is switched on when the panel opens, so a car tier has to be tapped before
  // its requirements show.
  if (c.carTier) {
    w.Frames(1);
    w.TapNode(panel->car2048Toggles[0]->gameObject());
  }
  EXPECT_EQ(panel->Tip->text, c.tip);
  EXPECT_EQ(panel->LoginTip->text, c.loginTip);
  EXPECT_NEAR(panel->Slider->value(), c.slider, 1e-4);
  EXPECT_EQ(panel->JiuDu->text, c.percent);
  EXPECT_EQ(panel->TipId(), c.tipId);
}

// Cash tiers ask for the balance, then the login days, then the level; car tiers for the cars,
// then the level. Meeting a number exactly is enough: $1.00 moves on to the days, and 3 days to
// the level. With everything met, the level stays on show at 100 %. In "Cars" the level is short
// as well (1 of 4), yet the cars are named first. The car rows have no money and no login days,
// which shows that neither counts there.
INSTANTIATE_TEST_SUITE_P(
    EveryRequirement, TierRefresh,
    testing::Values(
        TierCase{"Balance", 0.5f, 9, 9, 0, false, "Reach a balance of $1.00 to withdraw. You need $0.50 more.", "", 0.5f,
                 "50%", 45},
        TierCase{"LoginDays", 1.0f, 2, 9, 0, false, "Log in on 3 days to withdraw.", "Login days: 2", 2.0f / 3.0f, "66%", 46},
        TierCase{"Level", 5.0f, 3, 4, 0, false, "Reach player level 5 to withdraw.", "Your level: 4", 0.8f, "80%", 47},
        TierCase{"AllMet", 5.0f, 3, 6, 0, false, "Reach player level 5 to withdraw.", "Your level: 6", 1.0f, "100%", 47},
        TierCase{"Cars", 0.0f, 0, 1, 1, true, "Make 3 cars of 2048 to withdraw. 2 more to go.", "", 1.0f / 3.0f, "33%", 57},
        TierCase{"CarsMet", 0.0f, 0, 2, 3, true, "Reach player level 4 to withdraw.", "Your level: 2", 0.5f, "50%", 47}),
    [](const testing::TestParamInfo<TierCase>& info) { return std::string(info.param.what); });

TEST(GoldGetQuaroPanel, ListsTheTiersItWasGivenAndHidesTheRestOfItsToggles) {
  RewardWorld w;
  w.record().Gold.cents = 1250;
  w.record().Car2048Count = 2;
  auto* panel = w.ui().ShowPanel<GoldGetQuaroPanel>(Tiers());
  EXPECT_EQ(panel->GoldCount->text, "$12.50");
  EXPECT_EQ(panel->Car2048Count->text, "2");
  // Two toggles are used by the two cash tiers; a third must exist, or the loop over the hidden
  // ones would check nothing.
  ASSERT_GE(panel->goldsToggles.size(), 3u);
  EXPECT_TRUE(panel->goldsToggles[0]->isOn());
  EXPECT_EQ(LabelOf(panel->goldsToggles[0], "Label"), "$1.00");
  EXPECT_EQ(LabelOf(panel->goldsToggles[1], "Label"), "$20.00");
  for (size_t i = 2; i < panel->goldsToggles.size(); ++i) EXPECT_FALSE(panel->goldsToggles[i]->gameObject().activeSelf()) << i;
  EXPECT_EQ(LabelOf(panel->car2048Toggles[0], "Label"), "$50.00");
  EXPECT_EQ(LabelOf(panel->car2048Toggles[0], "Count/Value"), "3");
  for (size_t i = 1; i < panel->car2048Toggles.size(); ++i) EXPECT_FALSE(panel->car2048Toggles[i]->gameObject().activeSelf());
  // Switching tiers shows the tier switched on.
  w.Frames(1);
  // A tap on the second tier must also switch the first one off. The missing amount follows the
  // new tier: 20.00 - 12.50 = 7.50.
  w.TapNode(panel->goldsToggles[1]->gameObject());
  EXPECT_EQ(panel->Tip->text, "Reach a balance of $20.00 to withdraw. You need $7.50 more.");
  EXPECT_TRUE(panel->goldsToggles[1]->isOn());
  EXPECT_FALSE(panel->goldsToggles[0]->isOn());
}

// The record gets no account details here, so the button has to lead to the entry before any
// request goes out.
TEST(GoldGetQuaroPanel, WithdrawWithoutAccountDetailsOpensTheEntryAndAsksNoServer) {
  RewardWorld w;
  auto* panel = w.ui().ShowPanel<GoldGetQuaroPanel>(Tiers());
  w.Frames(1);
  Press(w, panel->GoldGetBtn);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<UserInfoQuaroPanel>());
  EXPECT_TRUE(w.script().Requests().empty());
}

// Acceptance takes more than the result code: a case below sends the same "SUC-ERR" with resData
// "3" and expects a refusal.
constexpr const char* kAccepted = R"({"resCode":"SUC-ERR","resData":"0"})";
// The server's own resMsg must not reach the player; the tests expect the game's wording instead.
constexpr const char* kRefused = R"({"resCode":"WITHDRAW-REFUSED","resMsg":"balance","resData":"1"})";

// The whole balance is paid out, not the tier's amount: with the $1.00 tier switched on and 1250
// cents held, the success screen reads $12.50.
TEST(GoldGetQuaroPanel, AnAcceptedWithdrawalShowsTheAmountAndLeavesTheBalanceAtZero) {
  RewardWorld w;
  w.record().Gold.cents = 1250;
  // By position: name, phone number, e-mail, free-form text, channel. The channel counts from 0.
  w.record().UserQuaroInfo = UserQuaroInfo{"Ana Lima", "5551234", "", "", 1};
  auto* panel = w.ui().ShowPanel<GoldGetQuaroPanel>(Tiers());
  w.Frames(1);
  // The answer is scripted before the press, because the press is what sends the request.
  w.Answer("/pop/target/obj/trans", kAccepted);
  Press(w, panel->GoldGetBtn);
  ASSERT_TRUE(w.ui().IsOpenUIPanel<GoldGetSuccessQuaroPanel>());
  EXPECT_EQ(w.ui().GetUIPanel<GoldGetSuccessQuaroPanel>()->Count->text, "$12.50");
  EXPECT_EQ(w.record().Gold.cents, 0);
  // The HUD hears of the new balance exactly once.
  EXPECT_EQ(TestHud::calls, (Calls{"gold quiet 0.00"}));
  EXPECT_TRUE(w.ui().IsOpenUIPanel<GoldGetQuaroPanel>()) << "it stays under the success screen";
  Press(w, w.ui().GetUIPanel<GoldGetSuccessQuaroPanel>()->SureBtn);
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GoldGetSuccessQuaroPanel>());
}

// Three ways to fail: a refusing code, a success code with a refusing resData, and no answer. The
// first two name the requirement on show, here the balance, since 50 cents is under the first
// tier's $1.00. The request still goes out with too little money, as the network tip of the third
// case shows.
TEST(GoldGetQuaroPanel, ARefusedWithdrawalNamesTheRequirementShown_OneWithNoAnswerTheNetwork_AndNeitherChangesAnything) {
  struct Case {
    const char* answer;  // "": no answer at all (no server)
    const char* tip;
  };
  const char* network = "Network error. Please check your connection and try again.";
  for (const Case& c : {Case{kRefused, "Your balance is not high enough yet."},
                        Case{R"({"resCode":"SUC-ERR","resData":"3"})", "Your balance is not high enough yet."},
                        Case{"", network}}) {
    const char* answer = c.answer;
    SCOPED_TRACE(answer);
    // A new world for each case, so that the tips and the balance checked belong to this case
    // alone.
    RewardWorld w;
    w.record().Gold.cents = 50;
    w.record().UserQuaroInfo = UserQuaroInfo{"", "5551234", "", "", 1};
    auto* panel = w.ui().ShowPanel<GoldGetQuaroPanel>(Tiers());
    w.Frames(1);
    // With an empty answer the address is left unscripted, which stands for a server that cannot
    // be reached.
    if (*answer) w.Answer("/pop/target/obj/trans", answer);
    runtime::Log::Capture capture;
    Press(w, panel->GoldGetBtn);
    // The tip may take more than the frames of the press to come, so the test runs on until there
    // is one, then expects exactly one.
    EXPECT_TRUE(w.RunUntil([&] { return !w.Tips().empty(); }));
    EXPECT_EQ(w.Tips(), (Calls{c.tip}));
    EXPECT_EQ(w.record().Gold.cents, 50);
    EXPECT_FALSE(w.ui().IsOpenUIPanel<GoldGetSuccessQuaroPanel>());
    EXPECT_TRUE(TestHud::calls.empty());
  }
}

// --- account entry ---

struct EntryCase {
  const char* what;
  const char* country;
  // Counts from 0 and is also the index of the toggle to tap.
  int channel;
  const char* name;
  const char* email;
  const char* phone;
  const char* tip;  // "" when the details are taken
};

class AccountEntry : public testing::TestWithParam<EntryCase> {};

// A row with a tip expects a refusal: nothing stored and the entry still open. A row without one
// expects the details in the record and the confirmation opened.
TEST_P(AccountEntry, ChecksTheChannelsFieldsThenStoresTheDetailsAndConfirms) {
  const EntryCase& c = GetParam();
  RewardWorld w("en", c.country);
  auto* panel = w.ui().ShowPanel<UserInfoQuaroPanel>();
  ASSERT_NE(panel, nullptr);
  w.Seconds(0.3f);
  // Without stored details the entry opens on channel 0, so only the others need a tap.
  if (c.channel != 0) {
    w.TapNode(panel->Toggles[c.channel]->gameObject());
    w.Frames(1);
  }
  ASSERT_EQ(panel->GetType(), c.channel);
  // The channel asks for either an e-mail or a phone number. The area code belongs to the phone
  // number and hides with it.
  EXPECT_EQ(panel->InputEmail->gameObject().activeSelf(), panel->IsEmail());
  EXPECT_EQ(panel->InputNumber->gameObject().activeSelf(), !panel->IsEmail());
  EXPECT_EQ(panel->InputAreaNumber->gameObject().activeSelf(), !panel->IsEmail());
  // All three fields are filled, hidden ones included, so that the stored record can be compared
  // field by field.
  panel->InputName->SetText(c.name);
  panel->InputEmail->SetText(c.email);
  panel->InputNumber->SetText(c.phone);
  runtime::Log::Capture capture;
  Press(w, panel->GetBtn);
  if (*c.tip) {
    EXPECT_EQ(w.Tips(), (Calls{c.tip}));
    EXPECT_FALSE(w.record().UserQuaroInfo.has_value());
    EXPECT_TRUE(w.ui().IsOpenUIPanel<UserInfoQuaroPanel>());
    return;
  }
  ASSERT_TRUE(w.record().UserQuaroInfo.has_value());
  const UserQuaroInfo& info = *w.record().UserQuaroInfo;
  EXPECT_EQ(info.UserName, c.name);
  EXPECT_EQ(info.UserEmail, c.email) << "every field is kept as typed, shown or not";
  EXPECT_EQ(info.PhoneNumber, c.phone);
  EXPECT_EQ(info.ChannelType, c.channel);
  // Free-form text is entered on a screen of its own, so this one leaves it empty.
  EXPECT_EQ(info.ExtInfo, "");
  EXPECT_TRUE(w.ui().IsOpenUIPanel<UserInfoSureQuaroPanel>());
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<UserInfoQuaroPanel>());
  // Texts of up to two bytes are left out: an empty one is found at position 0 of any line and
  // would fail the check. The two Chinese characters of a name below take six bytes in UTF-8, so
  // that name is searched for.
  for (const auto& line : capture.Lines())
    for (const char* secret : {c.name, c.email, c.phone})
      if (std::string(secret).size() > 2) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCheck, AccountEntry,
    testing::Values(
        // US: channel 0 takes an e-mail and no name; channels 1 and 2 a phone number and a name.
        EntryCase{"EmailTooShort", "US", 0, "", "a@b.c", "", "Please enter a valid e-mail address."},
        EntryCase{"EmailTaken", "US", 0, "", "ab@c.de", "", ""},
        EntryCase{"NameTooShort", "US", 1, "A", "", "5551234", "Please enter your full name."},
        EntryCase{"PhoneTooShort", "US", 1, "Ana Lima", "", "1234", "Please enter a valid phone number."},
        EntryCase{"PhoneTaken", "US", 1, "Ana Lima", "", "12345", ""},
        EntryCase{"NameInAnyScript", "US", 2, "李娜", "", "5551234", ""},
        // Japan: phone numbers, no name asked.
        EntryCase{"NoNameNeeded", "JP", 1, "", "", "9012345678", ""}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.what); });

// The stored channel, not the first one, is switched on when the entry opens again.
TEST(UserInfoQuaroPanel, ShowsTheCountrysChannelsAndTheStoredDetails) {
  RewardWorld w("pt", "BR");
  w.record().UserQuaroInfo = UserQuaroInfo{"Ana Lima", "", "ana@example.com", "", 1};
  auto* panel = w.ui().ShowPanel<UserInfoQuaroPanel>();
  EXPECT_EQ(panel->GetType(), 1);
  EXPECT_TRUE(panel->Toggles[1]->isOn());
  EXPECT_FALSE(panel->Toggles[0]->isOn());
  EXPECT_TRUE(panel->Toggles[1]->gameObject().activeSelf());
  EXPECT_FALSE(panel->Toggles[2]->gameObject().activeSelf()) << "Brazil has two channels";
  auto* picture = panel->Toggles[1]->transform().Find("Background")->gameObject().GetComponent<runtime::Image>();
  // Checked first, because a missing sprite on both sides would compare equal. Picture names count
  // from 1, so channel 1 has "pay_br2".
  ASSERT_NE(runtime::Sprite::Find("Atlas/PaysChannel/pay_br2"), nullptr);
  EXPECT_EQ(picture->sprite(), runtime::Sprite::Find("Atlas/PaysChannel/pay_br2"));
  // The area code comes from the country: the stored details hold no phone number at all.
  EXPECT_EQ(panel->InputAreaNumber->text(), "+55");
  EXPECT_EQ(panel->InputName->text(), "Ana Lima");
  EXPECT_EQ(panel->InputEmail->text(), "ana@example.com");
  EXPECT_TRUE(panel->IsName());
}

// --- free-form details ---

TEST(ChannelInfoQuaroPanel, FourCharactersAreRefused_FiveAreKeptAloneOrBesideTheDetails) {
  // Run once for a player without details and once for one who has them, as the free text must
  // work as the only detail and as an addition.
  struct Case {
    std::optional<UserQuaroInfo> before;
  };
  for (const Case& c : {Case{std::nullopt}, Case{UserQuaroInfo{"Ana Lima", "5551234", "", "", 1}}}) {
    SCOPED_TRACE(c.before.has_value());
    RewardWorld w;
    w.record().UserQuaroInfo = c.before;
    // The entry is opened first so that it lies behind the free-form screen, as its closing is
    // checked further down.
    w.ui().ShowPanel<UserInfoQuaroPanel>();
    auto* panel = w.ui().ShowPanel<ChannelInfoQuaroPanel>();
    w.Seconds(0.3f);
    panel->InputInfo->SetText("IBAN");
    Press(w, panel->GetBtn);
    EXPECT_EQ(w.Tips(), (Calls{"Please enter more details."}));
    // A refusal neither creates a record nor removes the one there was.
    EXPECT_EQ(w.record().UserQuaroInfo.has_value(), c.before.has_value());
    w.Seconds(1.1f);
    panel->InputInfo->SetText("IBAN DE02");
    Press(w, panel->GetBtn);
    ASSERT_TRUE(w.record().UserQuaroInfo.has_value());
    EXPECT_EQ(w.record().UserQuaroInfo->ExtInfo, "IBAN DE02");
    // Without earlier details the other fields must equal those of a default record; with them,
    // they must be unchanged.
    const UserQuaroInfo others = c.before.value_or(UserQuaroInfo{});
    EXPECT_EQ(w.record().UserQuaroInfo->UserName, others.UserName);
    EXPECT_EQ(w.record().UserQuaroInfo->PhoneNumber, others.PhoneNumber);
    EXPECT_EQ(w.record().UserQuaroInfo->ChannelType, others.ChannelType);
    EXPECT_TRUE(w.ui().IsOpenUIPanel<UserInfoSureQuaroPanel>());
    EXPECT_FALSE(w.ui().IsOpenUIPanel<UserInfoQuaroPanel>()) << "the entry behind goes at once";
    w.Seconds(0.3f);
    EXPECT_FALSE(w.ui().IsOpenUIPanel<ChannelInfoQuaroPanel>());
  }
}

// --- confirmation ---

struct ConfirmCase {
  const char* what;
  UserQuaroInfo info;
  const char* text;
  const char* picture;
};

class Confirmation : public testing::TestWithParam<ConfirmCase> {};

// The details are put straight into the record, so every form can be checked without passing
// through the entry.
TEST_P(Confirmation, ShowsTheDetailsAsTheChannelTakesThem) {
  const ConfirmCase& c = GetParam();
  RewardWorld w("en", "US");
  w.record().UserQuaroInfo = c.info;
  auto* panel = w.ui().ShowPanel<UserInfoSureQuaroPanel>();
  EXPECT_EQ(panel->Tip->text, c.text);
  // Without this, a missing picture would equal an Image that has no sprite, and the next check
  // would pass.
  ASSERT_NE(runtime::Sprite::Find(c.picture), nullptr);
  EXPECT_EQ(panel->Image->sprite(), runtime::Sprite::Find(c.picture));
}

// Free-form text alone brings the general picture even though its channel 2 has one of its own,
// "pay_us3". Otherwise channel n shows picture n + 1. A name goes on a line above the e-mail or
// the number, and the number carries the area code: "1-5551234" alone, "+1-5551234" under a name.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, Confirmation,
    testing::Values(ConfirmCase{"OnlyFreeForm", {"", "", "", "PayPal ana", 2}, "PayPal ana", "Atlas/PaysChannel/pay_other"},
                    ConfirmCase{"Email", {"", "", "ana@example.com", "", 0}, "ana@example.com", "Atlas/PaysChannel/pay_us1"},
                    ConfirmCase{"NameAndEmail", {"Ana", "", "ana@example.com", "", 0}, "Ana\nana@example.com",
                                "Atlas/PaysChannel/pay_us1"},
                    ConfirmCase{"Phone", {"", "5551234", "", "", 1}, "1-5551234", "Atlas/PaysChannel/pay_us2"},
                    ConfirmCase{"NameAndPhone", {"Ana", "5551234", "", "", 2}, "Ana\n+1-5551234", "Atlas/PaysChannel/pay_us3"}),
    [](const testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.what); });

TEST(UserInfoSureQuaroPanel, AnAcceptedWithdrawalShowsTheAmountAndLeavesTheBalanceAtZero) {
  RewardWorld w;
  w.record().Gold.cents = 325;
  w.record().UserQuaroInfo = UserQuaroInfo{"Ana", "5551234", "", "", 1};
  auto* panel = w.ui().ShowPanel<UserInfoSureQuaroPanel>();
  w.Seconds(0.3f);
  w.Answer("/pop/target/obj/trans", kAccepted);
  Press(w, panel->GetBtn);
  ASSERT_TRUE(w.ui().IsOpenUIPanel<GoldGetSuccessQuaroPanel>());
  EXPECT_EQ(w.ui().GetUIPanel<GoldGetSuccessQuaroPanel>()->Count->text, "$3.25");
  EXPECT_EQ(w.record().Gold.cents, 0);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<UserInfoSureQuaroPanel>());
}

// No withdrawal screen is open, so there is no tier whose requirement could be named and the tip
// is the general one. The refusal then fetches the tiers by itself.
TEST(UserInfoSureQuaroPanel, ARefusalSaysSoClosesAndReopensTheWithdrawalScreenWithFreshTiers) {
  RewardWorld w;
  // Differs from the 0.75 in the status answer, so that 75 cents afterwards can only have come
  // from there.
  w.record().Gold.cents = 50;
  w.record().UserQuaroInfo = UserQuaroInfo{"Ana Lima", "5551234", "", "", 1};
  auto* panel = w.ui().ShowPanel<UserInfoSureQuaroPanel>();
  w.Seconds(0.3f);
  runtime::Log::Capture capture;
  w.Answer("/pop/target/obj/trans", kRefused);
  // Scripted before the press too, since the refusal sends this second request without another
  // tap.
  w.Answer("/pop/cfg/tarList",
           R"({"resCode":"SUC-ERR","resData":{"nowBal":"0.75","nowDays":2,"spAllAct":1,)"
           R"("comList":[{"target":"1","s1Bal":"1.00","s2Day":3,"s3Lvl":5}],"spgList":[]}})");
  Press(w, panel->GetBtn);
  EXPECT_EQ(w.Tips(), (Calls{"Withdrawal failed. Please try again later."}));
  // The withdrawal screen opens after the second answer has arrived, so the test waits for it.
  EXPECT_TRUE(w.RunUntil([&] { return w.ui().IsOpenUIPanel<GoldGetQuaroPanel>(); }));
  EXPECT_EQ(w.record().Gold.cents, 75) << "the status answer brought the server's balance";
  EXPECT_EQ(w.ui().GetUIPanel<GoldGetQuaroPanel>()->GoldCount->text, "$0.75");
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<UserInfoSureQuaroPanel>());
  for (const auto& line : capture.Lines())
    for (const char* secret : {"Ana Lima", "5551234"}) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

// The counterpart of the case above: with the withdrawal screen already underneath, the tiers are
// not asked for again.
TEST(UserInfoSureQuaroPanel, ARefusalOverTheWithdrawalScreenOnlySaysSo) {
  RewardWorld w;
  w.record().UserQuaroInfo = UserQuaroInfo{"", "5551234", "", "", 1};
  // Opened with its tiers in hand, so a request for the tier list could come only from the
  // refusal.
  w.ui().ShowPanel<GoldGetQuaroPanel>(Tiers());
  auto* panel = w.ui().ShowPanel<UserInfoSureQuaroPanel>();
  w.Seconds(0.3f);
  w.Answer("/pop/target/obj/trans", kRefused);
  Press(w, panel->GetBtn);
  w.Seconds(0.3f);
  EXPECT_TRUE(rewardtest::BodiesTo(w, "/pop/cfg/tarList").empty());
  EXPECT_FALSE(w.ui().IsOpenUIPanel<UserInfoSureQuaroPanel>());
}

TEST(UserInfoSureQuaroPanel, ReEnterOpensTheEntry) {
  RewardWorld w;
  w.record().UserQuaroInfo = UserQuaroInfo{"", "5551234", "", "", 1};
  auto* panel = w.ui().ShowPanel<UserInfoSureQuaroPanel>();
  w.Seconds(0.3f);
  Press(w, panel->ReEnterBtn);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<UserInfoQuaroPanel>());
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<UserInfoSureQuaroPanel>());
}

}  // namespace

namespace {

// Every country the game knows (and one it does not) has a picture for each payment channel the
// account entry offers there, so no channel shows up as a blank square.
TEST(PaymentChannels, EveryCountryHasAPictureForEachOfItsChannels) {
  RewardWorld w;
  for (const char* cc : {"BD", "NP", "PK", "AE", "PH", "MX", "PE", "BR", "KR", "AU", "DE", "AR", "JP", "ID", "SA",
                         "GB", "IN", "US", "RU", "FR", "CA", "CN"}) {
    SCOPED_TRACE(cc);
    // The count is looked up by country code, not from the player's own country, so one world
    // serves the whole list.
    const int32_t channels = UserQuaroInfo::GetChannelTypeCount(cc);
    EXPECT_GE(channels, 1);
    // From 1 up to and including the count, as the picture names are numbered.
    for (int32_t n = 1; n <= channels; ++n)
      EXPECT_NE(runtime::Sprite::Find("Atlas/PaysChannel/pay_" + UserQuaroInfo::GetChannelTypeCountryCode(cc) +
                                      std::to_string(n)),
                nullptr)
          << n;
  }
  EXPECT_NE(runtime::Sprite::Find("Atlas/PaysChannel/pay_other"), nullptr);
}

// A country the game does not list has three channels; the confirmation shows the general picture
// of each, and a channel kept from another country the free-text one, all without a missing picture.
TEST(PaymentChannels, ACountryWithoutPicturesOfItsOwnShowsTheGeneralOnes) {
  RewardWorld w("zh", "VN");
  // The loop below runs over exactly three channels, so the count is settled first.
  ASSERT_EQ(UserQuaroManager::Instance().GetChannelTypeCount(), 3);
  runtime::Log::Capture log;
  for (int32_t channel = 0; channel < 3; ++channel) {
    const std::string path = UserInfoSureQuaroPanel::ChannelSprite(UserQuaroInfo{"An", "912345678", "", "", channel});
    EXPECT_EQ(path, "Atlas/PaysChannel/pay_any" + std::to_string(channel + 1));
    EXPECT_NE(runtime::Sprite::Find(path), nullptr);
  }
  // Channel 5 lies outside this country's 0 to 2, as one chosen under another country might.
  EXPECT_EQ(UserInfoSureQuaroPanel::ChannelSprite(UserQuaroInfo{"An", "912345678", "", "", 5}), "Atlas/PaysChannel/pay_other");
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace

namespace {

TEST(GoldGetQuaroPanel, WithoutTiersARefusalSaysTheWithdrawalFailed) {
  RewardWorld w;
  w.record().UserQuaroInfo = UserQuaroInfo{"", "5551234", "", "", 1};
  // Both tier lists stay empty, so no toggle is shown and the tip has no requirement to name.
  auto answer = std::make_shared<GoldRewardQuaroS2C>();
  answer->resData = GoldRewardS2CData{};
  auto* panel = w.ui().ShowPanel<GoldGetQuaroPanel>(answer);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Tip->text, "");
  for (const auto& toggle : panel->goldsToggles) EXPECT_FALSE(toggle->gameObject().activeSelf());
  w.Frames(1);
  // The same kind of refusal named the balance where a tier was on show; without a tier the
  // general text takes its place.
  w.Answer("/pop/target/obj/trans", R"({"resCode":"WITHDRAW-REFUSED","resData":"1"})");
  Press(w, panel->GoldGetBtn);
  EXPECT_EQ(w.Tips(), (Calls{"Withdrawal failed. Please try again later."}));
}

}  // namespace
