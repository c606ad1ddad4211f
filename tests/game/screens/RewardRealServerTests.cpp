// The reward screens against the real quaro-server on 127.0.0.1: a merge reward is earned, the
// wheel is spun onto cash, and the balance is withdrawn once the tier holds; the server's balance
// (the sum of its ledger) is what the screens show at every step.
#include <gtest/gtest.h>

#include "tests/support/BandedEconomy.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/net/AccountChain.h"
#include "game/net/HttpQuaroManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/S2CRecords.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/AccountPanels.h"
#include "game/screens/GetQuaroPanel.h"
#include "game/screens/GoldGetQuaroPanel.h"
#include "game/screens/LuckyDrawQuaroPanel.h"
#include "game/screens/MergeRewardQuaroPanel.h"
#include "game/screens/RewardQuaroPanel.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Log.h"
#include "runtime/services/Random.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "tests/game/screens/RewardWorld.h"
#include "tests/support/GameServerProcess.h"

using rewardtest::Press;
using rewardtest::RewardWorld;
using testsupport::GameServerProcess;

namespace {

// One cash tier within reach of one merge reward and one spin: 1.00 after one login day at player
// level 3. No advertisement before the thousandth collection; the wheel always lands on cash. The
// test sets the score and level it claims without the merges behind them: no claim checks.
constexpr const char* kEconomy = R"({
  "config": {"AdData": "0-*_1000_1000", "LDCfg": "4_1000000"},
  "claims": {"spinPointsPerMerge": 0, "expPerMerge": 0, "mergesPer2048": 0, "cashPerDay": "0.00"},
  "cashTiers": [{"target": "1", "minBalance": "1.00", "loginDays": 1, "level": 3, "limit": 0, "tag": 0}],
  "carTiers": [{"target": "50", "shownBalance": "50.00", "cars2048": 3, "level": 10, "limit": 0}]
})";

std::shared_ptr<GoldRewardQuaroS2C> Status(RewardWorld& w) {
  std::shared_ptr<GoldRewardQuaroS2C> status;
  RequestQuaroManager::Instance().GoldRewardInfo([&](auto answer) { status = std::move(answer); });
  EXPECT_TRUE(w.RunUntil([&] { return status != nullptr; }));
  return status;
}

// The player's balance as the server's ledger holds it: the sum of the player's entries, in cents.
int64_t LedgerCents(const std::filesystem::path& db, const std::string& uuid) {
  sqlite3* handle = nullptr;
  int64_t cents = -1;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT COALESCE(SUM(amount_cents), 0) FROM ledger WHERE player_uuid = ?", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) cents = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return cents;
}

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RewardScreensOnTheRealServer, MergeRewardThenSpinThenWithdrawAtTheTier_TheLedgerIsWhatTheScreensShow) {
  const auto folder = std::filesystem::temp_directory_path() / ("quaro-rewards-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto economy = folder / "economy.json";
  std::ofstream(economy) << testsupport::BandedEconomyWith(kEconomy);
  std::string error;
  auto server = GameServerProcess::Start(folder / "server", &error, {"--economy", economy.string()});
  ASSERT_TRUE(server) << error;

  RewardWorld w("pt", "BR", rewardtest::Wire::Curl);
  runtime::Log::Capture capture;
  ASSERT_TRUE(HttpQuaroManager::Instance().SetBaseUrl(server->BaseUrl()));
  HttpQuaroManager::Instance().GetMarkerCode = [] { return std::string("marker-desktop"); };
  RequestQuaroManager::Instance().Links.GetVersionCode = [] { return std::string("0.1.0"); };
  UserQuaroManager& users = UserQuaroManager::Instance();
  users.IsFirstGame = true;
  users.Area = "BR-south";
  UserData& r = w.record();
  r.ConfigQuaroS2CData.reset();
  r.UUId = "rewards-device-id";
  r.SignCount = "group-rewards";
  AccountChain::Start(users);
  ASSERT_TRUE(w.RunUntil([&] { return users.IsInitDone; })) << testing::PrintToString(capture.Errors());
  ASSERT_TRUE(r.ConfigQuaroS2CData);
  EXPECT_EQ(r.ConfigQuaroS2CData->LDCfg, "4_1000000");

  // A merge reward offered by the server and collected on its screen.
  std::shared_ptr<MergeRewardQuaroS2C> offer;
  RequestQuaroManager::Instance().MergeReward([&](auto answer) { offer = std::move(answer); });
  ASSERT_TRUE(w.RunUntil([&] { return offer != nullptr; }));
  auto* merge = w.ui().ShowPanel<MergeRewardQuaroPanel>(offer);
  EXPECT_EQ(merge->GoldCount->text, UIUtil::GoldFormat(offer->resData->amount));
  w.Seconds(0.3f);
  Press(w, merge->GetBtn);
  ASSERT_TRUE(w.RunUntil([&] { return w.ui().IsOpenUIPanel<RewardQuaroPanel>(); }));
  EXPECT_TRUE(RewardWorld::ads().empty());
  const int64_t afterMerge = r.Gold.cents;
  EXPECT_GT(afterMerge, 0);
  w.Seconds(2.0f);

  // A spin onto the cash sector, collected on the prize list.
  r.Score = 400;
  runtime::Random::Global().Seed(3);
  auto* draw = w.ui().ShowPanel<LuckyDrawQuaroPanel>(false);
  w.Seconds(0.3f);
  Press(w, draw->FreeGetBtn);
  w.Seconds(2.0f);
  ASSERT_TRUE(w.RunUntil([&] { return w.ui().IsOpenUIPanel<GetQuaroPanel>(); }));
  auto* prize = w.ui().GetUIPanel<GetQuaroPanel>();
  ASSERT_EQ(prize->Items().size(), 1u);
  EXPECT_EQ(prize->Items()[0]->itemType(), ItemType::Gold);
  w.Seconds(0.3f);
  Press(w, prize->GetBtn);
  const int64_t afterSpin = r.Gold.cents;
  EXPECT_GT(afterSpin, afterMerge);
  w.Seconds(0.5f);

  // The withdrawal screen shows the server's balance.
  auto status = Status(w);
  ASSERT_TRUE(status && status->resData);
  EXPECT_EQ(r.Gold.cents, afterSpin) << "the server's balance is the one the prize screens booked";
  const auto db = folder / "server" / "server.db";
  const int64_t ledger = LedgerCents(db, *r.UUId);
  EXPECT_GT(ledger, 0);
  EXPECT_EQ(ledger, afterSpin) << "the ledger holds what the screens booked";
  r.UserQuaroInfo = UserQuaroInfo{"Ana Lima", "", "ana.lima@example.com", "", 0};

  // One level short: the screen names the level, and the server refuses on the level.
  r.Level = 2;
  r.GameLevel = 7;  // the board level would pass the tier; it is not what the tier asks for
  auto* screen = w.ui().ShowPanel<GoldGetQuaroPanel>(status);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GoldCount->text, UIUtil::GoldFormat(status->resData->nowBal));
  EXPECT_EQ(screen->TipId(), 47) << screen->Tip->text;
  w.Frames(1);
  Press(w, screen->GoldGetBtn);
  ASSERT_TRUE(w.RunUntil([&] { return !w.Tips().empty(); }));
  EXPECT_EQ(w.Tips().back(), "Seu nível ainda não é suficiente.");
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GoldGetSuccessQuaroPanel>());
  EXPECT_EQ(r.Gold.cents, afterSpin);
  w.ui().HidePanel<GoldGetQuaroPanel>();
  w.Seconds(1.2f);

  // At the tier's level the withdrawal goes through; the success screen shows what the server moved.
  r.Level = 3;
  r.GameLevel = 1;
  status = Status(w);
  screen = w.ui().ShowPanel<GoldGetQuaroPanel>(status);
  const std::string shown = screen->GoldCount->text;
  EXPECT_EQ(screen->JiuDu->text, "100%");
  w.Frames(1);
  Press(w, screen->GoldGetBtn);
  ASSERT_TRUE(w.RunUntil([&] { return w.ui().IsOpenUIPanel<GoldGetSuccessQuaroPanel>(); }))
      << testing::PrintToString(w.Tips());
  EXPECT_EQ(w.ui().GetUIPanel<GoldGetSuccessQuaroPanel>()->Count->text, shown);
  EXPECT_EQ(shown, UIUtil::GoldFormat(std::to_string(ledger / 100) + "." + (ledger % 100 < 10 ? "0" : "") +
                                      std::to_string(ledger % 100)))
      << "the success screen shows the amount the ledger held";
  EXPECT_EQ(r.Gold.cents, 0);
  status = Status(w);
  ASSERT_TRUE(status && status->resData);
  EXPECT_EQ(status->resData->nowBal, "0.00") << "the whole balance moved into the payout";
  EXPECT_EQ(LedgerCents(db, *r.UUId), 0) << "the ledger agrees with the balance the screen shows: 0";

  // The player's details went to the server inside the withdrawal only.
  for (const auto& line : capture.Lines())
    for (const char* secret : {"Ana Lima", "ana.lima@example.com"}) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  for (const char* secret : {"Ana Lima", "ana.lima@example.com"})
    EXPECT_EQ(Slurp(server->accessLog()).find(secret), std::string::npos);
  server.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
