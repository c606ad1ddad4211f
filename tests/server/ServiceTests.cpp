// The operations in-process, on a real SQLite store, with a clock the test moves.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/GameService.h"
#include "server/SqlPlayerOps.h"
#include "server/SqliteStore.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/BandedEconomy.h"

namespace server {
namespace {

using nlohmann::json;

// The rules are tested on the banded economy (whole units, bands, tiers from 100 up).
Economy BandedEconomy() { return *ParseEconomy(testsupport::kBandedEconomy).economy; }

constexpr std::int64_t kDay = 86400000;
// Fourteen hours remain until midnight UTC, which the login-day steps count on.
constexpr std::int64_t kStart = 20000LL * kDay + 10 * 3600000;  // 10:00 UTC on some day

// Drives a GameService over a SQLite file in a temporary folder. A test calls Make, then Register,
// then Call; time passes only when it changes _now. Refusals come back as answers to be compared,
// so most checks read resCode and resData and then look at the store's own rows.
class ServiceTest : public ::testing::Test {
 protected:
  // Takes the economy by value, so the claim settings cleared here stay as they were in the test's
  // copy. A second Make opens the same database file: earlier players and payouts are still in it.
  void Make(Economy economy = BandedEconomy()) {
    // These players report no merges before their claims; the claim checks have tests of their
    // own against a real server (ClaimTests).
    economy.claims.spinPointsPerMerge = economy.claims.expPerMerge = economy.claims.mergesPer2048 = 0;
    economy.claims.cashPerDay = 0;
    _store = std::make_unique<SqliteStore>(_dir.File("quaro.db"));
    ServiceClock clock;
    // Both clocks read _now, so one assignment moves the calendar and the rate timing together.
    clock.nowMs = [this] { return _now; };
    clock.steadySeconds = [this] { return static_cast<double>(_now) / 1000.0; };
    _service = std::make_unique<GameService>(*_store, std::move(economy), _limiter, _sealer, clock);
  }

  // Sends the request as the registered player unless the fields name another id. Status 200 is
  // expected even for a refusal, so a refused withdrawal or upload shows only in resCode.
  json Call(wire::Operation op, json fields = json::object()) {
    fields["prd-code"] = "7";
    if (!fields.contains("app-uuid")) fields["app-uuid"] = _uuid;
    ServiceRequest request;
    request.op = op;
    const std::string body = fields.dump();
    request.body = body;
    request.signCount = "g";
    const ServiceAnswer answer = _service->Handle(request);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json::parse(answer.body);
  }

  // Logs on with a placeholder id and keeps the one the service hands out, which later calls then
  // use. Calling it again switches the fixture to a new player.
  void Register() {
    const json answer = Call(wire::Operation::Logon, {{"app-uuid", "device"}});
    ASSERT_EQ(answer["resCode"], "SUC-ERR");
    _uuid = answer["resData"]["userUuid"];
  }

  // Amounts are signed: a withdrawal is a negative row, so a fully paid-out player sums to 0.
  Cents LedgerSum() {
    Cents sum = 0;
    for (const auto& row : _store->Ledger(_uuid)) sum += row.amount;
    return sum;
  }

  // Members are destroyed in reverse order: the service goes first, then the store it refers to,
  // and the folder last, once the database file is closed.
  servertest::TempDir _dir;
  RateLimiter _limiter{0, 0};
  PayoutSealer _sealer{PayoutSealer::Key{1, 2, 3}};
  std::unique_ptr<SqliteStore> _store;
  std::unique_ptr<GameService> _service;
  std::int64_t _now = kStart;
  std::string _uuid;
};

TEST_F(ServiceTest, LoginDays_CountCalendarDaysWithARequest) {
  Make();
  Register();
  // Each time is absolute, not a step from the one before. From 10:00, 13 h 59 min gives 23:59 and
  // 14 h 1 min gives 00:01.
  const struct {
    std::int64_t at;
    int days;
  } steps[] = {
      {kStart, 1},
      {kStart + 13 * 3600000 + 59 * 60000, 1},  // 23:59 the same day
      {kStart + 14 * 3600000 + 60000, 2},       // 00:01 the next day
      {kStart + 14 * 3600000 + 120000, 2},
      {kStart + 6 * kDay, 3},                   // days without a request do not count
  };
  for (const auto& step : steps) {
    _now = step.at;
    const json answer = Call(wire::Operation::TierList);
    EXPECT_EQ(answer["resData"]["nowDays"], step.days) << step.at;
  }
  // This counts calendar days since registration, both ends included: day 20000 to day 20006 is 7,
  // though only 3 of them had a request.
  EXPECT_EQ(Call(wire::Operation::TierList)["resData"]["daysCount"], 7);
}

TEST_F(ServiceTest, DayOffset_MovesTheStartOfTheDay) {
  Economy economy = BandedEconomy();
  economy.dayOffsetMinutes = 120;
  Make(economy);
  const std::int64_t lateUtc = 20000LL * kDay + 23 * 3600000;  // 23:00 UTC is 01:00 the next day
  // The offset is added before the day is cut: 23:00 plus 120 minutes is 01:00 on day 20001, while
  // 21:00 becomes 23:00 and stays on day 20000.
  EXPECT_EQ(_service->DayOf(lateUtc), 20001);
  EXPECT_EQ(_service->DayOf(20000LL * kDay + 21 * 3600000), 20000);
}

TEST_F(ServiceTest, DirectMergeReward_ShrinksAsTheBalanceGrows) {
  Make();
  Register();
  ASSERT_EQ(Call(wire::Operation::NewPlayerReward)["resData"]["balance"], "30.00");
  // Amounts are in cents. Ten credits of at most 100 lift the balance from 3000 to no more than
  // 4000, and each is expected in the same range of 50 to 100.
  for (int i = 0; i < 10; ++i) {
    const json answer = Call(wire::Operation::MergeDirect);
    const Cents amount = *ParseMoney(answer["resData"]["amount"].get<std::string>());
    EXPECT_GE(amount, 50);
    EXPECT_LE(amount, 100);
  }

  Economy rich = BandedEconomy();
  rich.newPlayerReward = 9950;  // past every bound: the smallest band pays
  _store.reset();
  _service.reset();
  Make(rich);
  // A new player in the same database, so the sum below holds only this one's rows: 9950 and the
  // single cent make 9951.
  Register();
  Call(wire::Operation::NewPlayerReward);
  EXPECT_EQ(Call(wire::Operation::MergeDirect)["resData"]["amount"], "0.01");
  EXPECT_EQ(LedgerSum(), 9951);
}

TEST_F(ServiceTest, Withdrawal_WaitsForLoginDays_ThenMovesTheBalanceToAPayout) {
  Economy economy = BandedEconomy();
  // The tier asks for a balance of 2000 cents and 2 login days. The reward of 3000 covers the
  // first at once, so only the days can refuse.
  economy.cashTiers = {CashTier{"10", 2000, 2, 1, 0, 0}};
  economy.carTiers = {};
  Make(economy);
  Register();
  Call(wire::Operation::NewPlayerReward);
  // The blanks around the phone number must be gone from the stored details, and null fields must
  // be accepted as not given.
  const json details = {{"req-val", 4}, {"getChannel", 1}, {"userName", "Ana Example"},
                        {"cellPhoneNumber", " 5551234567 "}, {"userEmail", nullptr}, {"extInfo", nullptr}};
  json answer = Call(wire::Operation::Withdraw, details);
  EXPECT_EQ(answer["resCode"], "WITHDRAW-REFUSED");
  EXPECT_EQ(answer["resData"], wire::withdrawal::kTooFewLoginDays);

  // No other call is needed on the new day: the withdrawal request itself counts as the second
  // login day.
  _now += kDay;
  answer = Call(wire::Operation::Withdraw, details);
  EXPECT_EQ(answer["resCode"], "SUC-ERR");
  EXPECT_EQ(answer["resData"], wire::withdrawal::kAccepted);
  EXPECT_EQ(Call(wire::Operation::TierList)["resData"]["nowBal"], "0.00");
  EXPECT_EQ(LedgerSum(), 0);

  const auto payouts = _store->PendingPayouts();
  ASSERT_EQ(payouts.size(), 1u);
  // The whole balance of 3000 is paid, not the tier's 2000.
  EXPECT_EQ(payouts[0].amount, 3000);
  EXPECT_EQ(payouts[0].tierKind, "cash");
  EXPECT_EQ(payouts[0].channel, 1);
  // The level is the request's req-val, and the channel above is its getChannel.
  EXPECT_EQ(payouts[0].reportedLevel, 4);
  // The phone number must not be readable in the stored row; opening it takes the sealer and the
  // player's id.
  EXPECT_EQ(payouts[0].sealedDetails.find("5551234567"), std::string::npos);
  const auto opened = _sealer.Open(payouts[0].sealedDetails, _uuid);
  ASSERT_TRUE(opened);
  const json plain = json::parse(*opened);
  EXPECT_EQ(plain["cellPhoneNumber"], "5551234567");
  EXPECT_EQ(plain["userName"], "Ana Example");
  EXPECT_TRUE(_store->MarkPayoutPaid(payouts[0].id, _now));
  // Marking works once per payout, so a repeated call reports false instead of paying again.
  EXPECT_FALSE(_store->MarkPayoutPaid(payouts[0].id, _now));
  EXPECT_TRUE(_store->PendingPayouts().empty());
}

TEST_F(ServiceTest, Withdrawal_ThroughA2048CarTier) {
  Economy economy = BandedEconomy();
  // The balance of 3000 never reaches 10000, so an accepted withdrawal can only have come through
  // the car tier, which needs two cars.
  economy.cashTiers = {CashTier{"100", 10000, 1, 1, 0, 0}};
  economy.carTiers = {CarTier{"50", 5000, 2, 3, 1}};
  Make(economy);
  Register();
  Call(wire::Operation::NewPlayerReward);
  const json details = {{"req-val", 3}, {"getChannel", 0}, {"userEmail", "ana@example.org"}};
  Call(wire::Operation::Car2048);
  // Neither tier holds yet.
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resData"], wire::withdrawal::kBalanceTooLow);
  // Without this step the second upload would depend on the burst allowance instead of the
  // interval.
  _now += economy.limits.car2048MinIntervalSeconds * 1000LL;  // the next one, built in the shortest time
  EXPECT_EQ(Call(wire::Operation::Car2048)["resData"]["allSpActs"], 2);
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resData"], wire::withdrawal::kAccepted);
  const auto payouts = _store->PendingPayouts();
  ASSERT_EQ(payouts.size(), 1u);
  EXPECT_EQ(payouts[0].tierKind, "car");
  // The tier list reports how many payouts this player has taken through the tier.
  EXPECT_EQ(Call(wire::Operation::TierList)["resData"]["spgList"][0]["dwCount"], 1);
}

TEST_F(ServiceTest, Withdrawal_BelowTheSmallestPayout_IsRefusedEvenWhenACarTierIsMet) {
  Economy economy = BandedEconomy();
  economy.cashTiers = {CashTier{"100", 10000, 1, 1, 0, 0}};
  economy.carTiers = {CarTier{"50", 5000, 1, 1, 0}};
  // One car meets the car tier, but the balance of 3000 is below this floor of 5000, and the floor
  // must win.
  economy.minPayout = 5000;
  Make(economy);
  Register();
  const json details = {{"req-val", 3}, {"getChannel", 0}, {"userEmail", "ana@example.org"}};
  Call(wire::Operation::NewPlayerReward);
  const Cents balance = LedgerSum();
  // These two checks make sure the refusal is about the floor: the balance is neither empty nor
  // large enough.
  ASSERT_GT(balance, 0);
  ASSERT_LT(balance, economy.minPayout);
  Call(wire::Operation::Car2048);
  const json answer = Call(wire::Operation::Withdraw, details);
  EXPECT_EQ(answer["resCode"], "WITHDRAW-REFUSED");
  EXPECT_EQ(answer["resData"], "1");
  EXPECT_TRUE(_store->PendingPayouts().empty());
  // A refusal must leave the money where it was, with no ledger row added.
  EXPECT_EQ(LedgerSum(), balance);
}

TEST_F(ServiceTest, Withdrawal_ACarTierSpendsItsCars_SoTheSameCarsNeverPayTwice) {
  Economy economy = BandedEconomy();
  economy.cashTiers = {CashTier{"100", 10000, 1, 1, 0, 0}};
  economy.carTiers = {CarTier{"50", 5000, 2, 1, 0}};  // no limit on the number of payouts
  Make(economy);
  Register();
  const json details = {{"req-val", 3}, {"getChannel", 0}, {"userEmail", "ana@example.org"}};
  // Moves the clock a full interval before each upload, so no car is refused for coming too soon.
  auto makeCar = [&] {
    _now += economy.limits.car2048MinIntervalSeconds * 1000LL;
    Call(wire::Operation::Car2048);
  };
  Call(wire::Operation::NewPlayerReward);
  makeCar();
  makeCar();
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resData"], wire::withdrawal::kAccepted);

  // A new balance, but no new cars: the two cars have paid already.
  for (int i = 0; i < 5; ++i) Call(wire::Operation::MergeDirect);
  // The balance is not what refuses here: the same credits are paid out below as soon as two more
  // cars exist.
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resCode"], "WITHDRAW-REFUSED");
  makeCar();
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resCode"], "WITHDRAW-REFUSED");  // one of the two
  makeCar();
  // Four cars made less two spent leaves two, just what the tier asks for.
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resData"], wire::withdrawal::kAccepted);
  EXPECT_EQ(_store->PendingPayouts().size(), 2u);
  EXPECT_EQ(Call(wire::Operation::TierList)["resData"]["spAllAct"], 4);  // the count of cars made stays
}

TEST_F(ServiceTest, Car2048Uploads_PassAtAPlayersPaceAndTwoTogether_AndAreRefusedFasterOrPastTheDaysCap) {
  Economy economy = BandedEconomy();
  economy.limits.car2048MinIntervalSeconds = 600;
  economy.limits.car2048Burst = 2;
  economy.limits.car2048PerDay = 5;
  Make(economy);
  Register();
  // The waits add up: 599000 and 1000 ms complete the 600 s interval, and the refusal for the
  // day's cap comes 3600 s after the start, still on the first day.
  const struct {
    std::int64_t after;  // since the step before
    const char* code;
    int all;  // the counts the answer carries
    int today;
  } steps[] = {
      {0, "SUC-ERR", 1, 1},
      {0, "SUC-ERR", 2, 2},                // two together (a merged 2048 and a lucky-draw one)
      {0, "UPLOAD-TOO-SOON", 2, 2},        // a third is past the burst
      {599000, "UPLOAD-TOO-SOON", 2, 2},   // a second short of the interval
      {1000, "SUC-ERR", 3, 3},
      {600000, "SUC-ERR", 4, 4},           // one an interval goes on passing
      {1800000, "SUC-ERR", 5, 5},          // a pause saves nothing up beyond the burst
      {600000, "UPLOAD-DAY-LIMIT", 5, 5},  // the day's five are used up
      {kDay, "SUC-ERR", 6, 1},             // a new day, after a long pause: two together again
      {0, "SUC-ERR", 7, 2},
      {0, "UPLOAD-TOO-SOON", 7, 2},
      {0, "UPLOAD-TOO-SOON", 7, 2},        // a refusal does not move the interval
  };
  for (const auto& step : steps) {
    _now += step.after;
    const json answer = Call(wire::Operation::Car2048);
    EXPECT_EQ(answer["resCode"], step.code) << _now - kStart;
    // Refused uploads carry the counts as well, unchanged.
    EXPECT_EQ(answer["resData"]["allSpActs"], step.all) << _now - kStart;
    EXPECT_EQ(answer["resData"]["todSpActs"], step.today) << _now - kStart;
  }
  // Five uploads passed on the first day and two on the second.
  EXPECT_EQ(Call(wire::Operation::TierList)["resData"]["spAllAct"], 7);
}

TEST_F(ServiceTest, Withdrawal_WaitsForTheTiersAccountAge_AndA2048TierForItsLoginDays) {
  Economy economy = BandedEconomy();
  // The last value is the account age in hours. One login day and 2000 cents are met from the
  // start, so only the age of 30 hours can refuse.
  economy.cashTiers = {CashTier{"10", 2000, 1, 1, 0, 0, 30}};
  economy.carTiers = {};
  Make(economy);
  Register();
  Call(wire::Operation::NewPlayerReward);
  const json details = {{"req-val", 4}, {"getChannel", 0}, {"userEmail", "ana@example.org"}};
  json answer = Call(wire::Operation::Withdraw, details);
  EXPECT_EQ(answer["resCode"], "ACCOUNT-TOO-NEW");
  EXPECT_EQ(answer["resData"], wire::withdrawal::kAccountTooNew);  // never accepted, as the game would take it
  _now += 29 * 3600000LL;
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resCode"], "ACCOUNT-TOO-NEW");
  // Completes 29 + 1 = 30 hours; reaching the age exactly is enough.
  _now += 3600000;
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resData"], wire::withdrawal::kAccepted);

  // A 2048-car tier: the cars alone do not do it, the account's days and age must follow.
  economy.cashTiers = {CashTier{"100", 1000000, 1, 1, 0, 0, 0}};
  // Asks for one car, 2 login days and an account 30 hours old. The cash tier above is set out of
  // reach at 1000000 cents, so it cannot accept instead.
  economy.carTiers = {CarTier{"50", 5000, 1, 1, 0, 2, 30}};
  economy.limits.car2048MinIntervalSeconds = 0;
  // The service holds a reference to the store, so it goes first. The database file stays, and
  // with it the payout made above.
  _service.reset();
  _store.reset();
  Make(economy);
  Register();
  ASSERT_EQ(Call(wire::Operation::Car2048)["resCode"], "SUC-ERR");
  Call(wire::Operation::NewPlayerReward);
  // An unmet car tier is reported as too low a balance, unlike the cash tier held back by age,
  // which answered ACCOUNT-TOO-NEW.
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resData"], wire::withdrawal::kBalanceTooLow);
  _now += 24 * 3600000LL;  // a second login day, 24 hours old
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resData"], wire::withdrawal::kBalanceTooLow);
  // 24 + 6 = 30 hours: the days were already met, and now the age is too.
  _now += 6 * 3600000LL;
  EXPECT_EQ(Call(wire::Operation::Withdraw, details)["resData"], wire::withdrawal::kAccepted);
  ASSERT_EQ(_store->PendingPayouts().size(), 2u);
  // Entry 0 is the cash payout from the first half of the test.
  EXPECT_EQ(_store->PendingPayouts()[1].tierKind, "car");
}

TEST_F(ServiceTest, Registrations_AreCountedPerAddressAndHour) {
  Economy economy = BandedEconomy();
  economy.limits.registrationsPerAddressPerHour = 3;
  Make(economy);
  // Builds the request by hand because Call sets no client address, and the limit is counted by
  // address.
  auto registerFrom = [&](const char* address) {
    ServiceRequest request;
    request.op = wire::Operation::Logon;
    request.body = R"({"prd-code":"7","app-uuid":"device"})";
    request.signCount = "g";
    request.clientAddress = address;
    return json::parse(_service->Handle(request).body)["resCode"].get<std::string>();
  };
  // The fourth and fifth tries from one address are refused, while another address has its own
  // count. One hour takes the clock from 10:00 to 11:00, where counting starts afresh.
  const struct {
    std::int64_t after;
    const char* from;
    const char* code;
  } steps[] = {
      {0, "203.0.113.7", "SUC-ERR"},       {0, "203.0.113.7", "SUC-ERR"},
      {0, "203.0.113.7", "SUC-ERR"},       {0, "203.0.113.7", "REGISTER-LIMITED"},
      {0, "203.0.113.7", "REGISTER-LIMITED"}, {0, "2001:db8::1", "SUC-ERR"},  // another address
      {3600000, "203.0.113.7", "SUC-ERR"},  // the next hour
  };
  for (const auto& step : steps) {
    _now += step.after;
    EXPECT_EQ(registerFrom(step.from), step.code) << step.from;
  }
}

TEST_F(ServiceTest, Ledger_HoldsEveryCreditAndMatchesTheBalance) {
  Make();
  Register();
  Call(wire::Operation::NewPlayerReward);
  Call(wire::Operation::MergeDirect);
  // The offer credits nothing; the claim after it does. Five operations therefore leave four
  // ledger rows.
  Call(wire::Operation::MergeOffer);
  Call(wire::Operation::MergeClaim, {{"act-type", 1}});
  Call(wire::Operation::LuckyDraw, {{"rdmCount", 1}});
  const auto ledger = _store->Ledger(_uuid);
  ASSERT_EQ(ledger.size(), 4u);
  EXPECT_EQ(ledger[0].kind, "newPlayer");
  EXPECT_EQ(ledger[1].kind, "mergeDirect");
  EXPECT_EQ(ledger[2].kind, "mergeClaim");
  EXPECT_EQ(ledger[3].kind, "luckyDraw");
  const std::string balance = Call(wire::Operation::TierList)["resData"]["nowBal"];
  EXPECT_EQ(FormatMoney(LedgerSum()), balance);
  // The running balance stored with the last row must agree with the sum of all the rows.
  EXPECT_EQ(ledger.back().balanceAfter, LedgerSum());
}

TEST_F(ServiceTest, RequestsNeedingNoStore_AreAnsweredAtOnceOnTheCallingThread) {
  Make();
  // The three cases are a body that is not JSON, an id of the wrong form, and a well-formed id
  // with an act-type that is not accepted. Each can be judged from the request alone.
  const struct {
    wire::Operation op;
    std::string body;
    int status;
    std::string resCode;
  } cases[] = {
      {wire::Operation::MergeDirect, "{not json", 400, "BAD-REQUEST"},
      {wire::Operation::MergeDirect, R"({"app-uuid":"not-an-id"})", 200, "UNKNOWN-PLAYER"},
      {wire::Operation::MergeClaim, R"({"app-uuid":"00000000-0000-4000-8000-000000000000","act-type":7})", 400,
       "BAD-REQUEST"},
  };
  for (const auto& c : cases) {
    ServiceRequest request;
    request.op = c.op;
    request.body = c.body;
    request.signCount = "g";
    std::optional<ServiceAnswer> answer;
    std::thread::id answeredOn;
    _service->Handle(request, [&](ServiceAnswer a) {
      answer = std::move(a);
      answeredOn = std::this_thread::get_id();
    });
    // The callback must have run before Handle returned; an answer handed to another thread could
    // still be absent here.
    ASSERT_TRUE(answer) << c.body;
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(answer->status, c.status) << c.body;
    EXPECT_EQ(answer->resCode, c.resCode) << c.body;
  }
}

// Eight threads hand in credits, refusals and bad bodies at once. Time stands still for the rate
// limit, so each player is credited exactly its burst and refused the rest.
TEST_F(ServiceTest, ManyThreadsAtOnce_EachGetsOneAnswer_AndTheLedgerHoldsExactlyTheAcknowledged) {
  Make();
  std::vector<std::string> players;
  for (int i = 0; i < 4; ++i) {
    Register();
    players.push_back(_uuid);
  }
  constexpr int kBurst = 40;
  // One token a second with 40 to start. The frozen clock adds none, so each player has exactly 40
  // credits to win.
  RateLimiter limiter(1, kBurst);
  ServiceClock frozen;
  frozen.nowMs = [] { return kStart; };
  frozen.steadySeconds = [] { return 100.0; };
  // A second service on the fixture's store: the players registered through the first one are
  // known to it.
  auto service = std::make_unique<GameService>(*_store, BandedEconomy(), limiter, _sealer, frozen);

  // One slot per request. The counter shows a missing or doubled answer; the other fields are what
  // the request was told.
  struct Outcome {
    std::atomic<int> calls{0};
    std::string player;
    int status = 0;
    std::string resCode;
    Cents amount = 0;
  };
  constexpr int kThreads = 8;
  constexpr int kEach = 60;
  // Sized once and never resized, because the callbacks keep references to its elements.
  std::vector<Outcome> outcomes(kThreads * kEach);
  std::mutex mutex;
  std::condition_variable allIn;
  int answered = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Thread t owns slots t * 60 to t * 60 + 59, so no two requests share one.
        Outcome& out = outcomes[static_cast<std::size_t>(t * kEach + i)];
        out.player = players[static_cast<std::size_t>((t + i) % 4)];
        const int kind = i % 6;  // 0-3 a credit, 4 a wrong sign count, 5 a broken body
        const std::string body = kind == 5 ? "{\"app-uuid\":" : json{{"app-uuid", out.player}}.dump();
        ServiceRequest request;
        request.op = wire::Operation::MergeDirect;
        request.body = body;
        request.signCount = kind == 4 ? "other" : "g";
        service->Handle(request, [&](ServiceAnswer answer) {
          out.status = answer.status;
          out.resCode = answer.resCode;
          // An amount that cannot be parsed becomes -1, which then breaks the comparison with the
          // ledger.
          if (answer.resCode == "SUC-ERR")
            out.amount = ParseMoney(json::parse(answer.body)["resData"]["amount"].get<std::string>()).value_or(-1);
          ++out.calls;
          std::lock_guard lock(mutex);
          // Counted last and under the mutex, so once the waiting thread sees the full count it
          // also sees every outcome written before it.
          ++answered;
          allIn.notify_all();
        });
      }
    });
  }
  // Joining only means that every request was handed in; the answers may still be on their way,
  // hence the wait below.
  for (std::thread& thread : threads) thread.join();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(allIn.wait_for(lock, std::chrono::seconds(30), [&] { return answered >= kThreads * kEach; }));
  }
  service.reset();  // waits for every answer: a second one would have come by now

  std::map<std::string, int> credited, limited;
  std::map<std::string, Cents> paid;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& out = outcomes[i];
    ASSERT_EQ(out.calls.load(), 1) << i;
    const int kind = static_cast<int>(i % kEach) % 6;
    if (kind == 5) EXPECT_EQ(out.resCode, "BAD-REQUEST") << i;
    // A wrong sign count is answered like an unknown player.
    if (kind == 4) EXPECT_EQ(out.resCode, "UNKNOWN-PLAYER") << i;
    if (kind < 4) {
      EXPECT_TRUE(out.resCode == "SUC-ERR" || out.resCode == "RATE-LIMITED") << i << " " << out.resCode;
      if (out.resCode == "SUC-ERR") {
        ++credited[out.player];
        paid[out.player] += out.amount;
      } else {
        ++limited[out.player];
      }
    }
  }
  for (const std::string& player : players) {
    EXPECT_EQ(credited[player], kBurst) << player;
    // Of 480 requests 4 in 6 are credits, which is 320, or 80 for each of the 4 players; 40 pass
    // and 40 are limited.
    EXPECT_EQ(limited[player], kThreads * kEach * 4 / 6 / 4 - kBurst) << player;
    const auto ledger = _store->Ledger(player);
    Cents sum = 0;
    for (const LedgerRow& row : ledger) sum += row.amount;
    EXPECT_EQ(ledger.size(), static_cast<std::size_t>(credited[player])) << player;
    // What the players were told they got must equal what was stored, so no credit is lost or paid
    // unacknowledged.
    EXPECT_EQ(sum, paid[player]) << player;
    EXPECT_EQ(ledger.back().balanceAfter, sum) << player;
  }
}

// The store may run a request a second time when another of its commit fails and is undone: the
// credits are still paid once, and the rate limit counts each request once.
TEST_F(ServiceTest, ARequestRunAgainAfterAFailureBesideIt_IsPaidAndCountedOnce) {
  Make();
  Register();
  constexpr int kBurst = 3;
  // The burst is exactly the number of credits expected to pass. If running a credit again took a
  // second token, a later one would be refused and the codes below would differ.
  RateLimiter limiter(0.001, kBurst);  // no refill within the test
  ServiceClock frozen;
  frozen.nowMs = [] { return kStart; };
  frozen.steadySeconds = [] { return 1.0; };
  GameService service(*_store, BandedEconomy(), limiter, _sealer, frozen);

  // Hold the writer so that everything below runs in one transaction.
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool release = false;
  // This job occupies the writer until release is set, so the requests that follow queue up behind
  // it.
  _store->Submit(
      [&](SqlConnection&) {
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
      },
      [](std::exception_ptr) {});
  {
    std::unique_lock lock(mutex);
    // Nothing may be submitted before the writer is known to be held, or it might run in a
    // transaction of its own.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return held; }));
  }

  std::vector<std::string> codes(kBurst + 1);
  std::atomic<int> answered{0};
  std::exception_ptr failed;
  const std::string body = json{{"prd-code", "7"}, {"app-uuid", _uuid}}.dump();
  auto credit = [&](int i) {
    ServiceRequest request;
    request.op = wire::Operation::MergeDirect;
    request.body = body;
    request.signCount = "g";
    // The index is captured by value because the answer can arrive after credit has returned.
    service.Handle(request, [&, i](ServiceAnswer answer) {
      codes[static_cast<std::size_t>(i)] = json::parse(answer.body)["resCode"];
      answered.fetch_add(1);
    });
  };
  // These two are queued ahead of the failing job, so its rollback undoes their writes and they
  // have to run again.
  credit(0);
  credit(1);
  // Writes, then fails: undone with everything before it in the transaction.
  PlayerRow stray;
  stray.uuid = "stray";
  // The insert comes before the throw so that there is something to undo; its own row must vanish
  // along with the rest.
  _store->Submit(
      [&stray](SqlConnection& conn) {
        sql::InsertPlayer(conn, stray);
        throw std::runtime_error("refused after writing");
      },
      [&](std::exception_ptr error) {
        // Stored before the counter goes up, so the test reads it only after it has been set.
        failed = error;
        answered.fetch_add(1);
      });
  credit(2);
  credit(3);  // past the burst: refused
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so the writer cannot check the flag, miss the change and then sleep
    // through the notification.
    release = true;
  }
  changed.notify_all();
  // Waits up to 1000 times 10 ms, about ten seconds, for five answers: four credits and the
  // failing job.
  for (int i = 0; i < 1000 && answered.load() < kBurst + 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(answered.load(), kBurst + 2);

  EXPECT_TRUE(failed);
  EXPECT_EQ(codes, (std::vector<std::string>{"SUC-ERR", "SUC-ERR", "SUC-ERR", "RATE-LIMITED"}));
  const auto ledger = _store->Ledger(_uuid);
  // Three rows, not five: the first two credits ran more than once but are stored once.
  ASSERT_EQ(ledger.size(), 3u);
  Cents balance = 0;
  for (const auto& row : ledger) {
    EXPECT_EQ(row.kind, "mergeDirect");
    balance += row.amount;
    // A credit rerun from a stale balance would show here as a running balance that does not match
    // the sum so far.
    EXPECT_EQ(row.balanceAfter, balance) << "each credit builds on the one before it";
  }
  EXPECT_TRUE(_store->Ledger("stray").empty());
  // WithPlayer returning false shows that the player row itself was undone, not just that it has
  // no ledger.
  EXPECT_FALSE(_store->WithPlayer("stray", kStart, [](PlayerTx&) {}));
}

}  // namespace
}  // namespace server
