// The game and the real quaro-server agree on the wire: the account chain, then rewards, over
// real HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/base/TableNumbers.h"
#include "game/net/AccountChain.h"
#include "game/net/HttpQuaroManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/ServerOperations.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Log.h"
#include "tests/game/net/NetWorld.h"
#include "tests/support/GameServerProcess.h"
#include "tests/support/ProfileAccess.h"

using testsupport::GameServerProcess;
using nettest::NetWorld;
using nettest::Wire;

namespace {

// A text that does not parse fails the test here without stopping it, and the text is shown in the
// failure.
float Money(const std::string& text) {
  float value = -1;
  EXPECT_TRUE(TableNumbers::ParseFloat(text, value)) << text;
  return value;
}

}  // namespace

TEST(RealGameServer, AccountChainThenRewards_BothSidesAgreeOnTheWire) {
  std::string error;
  auto server = GameServerProcess::StartInTempFolder(&error);
  ASSERT_TRUE(server) << error;
  NetWorld world(Wire::Curl);
  runtime::Log::Capture capture;

  ASSERT_TRUE(HttpQuaroManager::Instance().SetBaseUrl(server->BaseUrl()));
  HttpQuaroManager::Instance().GetMarkerCode = [] { return std::string("marker-desktop"); };
  RequestQuaroManager::Instance().Links.GetVersionCode = [] { return std::string("0.1.0"); };
  UserQuaroManager& users = UserQuaroManager::Instance();
  users.IsFirstGame = true;
  users.Area = "BR-south";
  world.record().UUId = "desktop-device-id";
  world.record().SignCount = "group-desktop";

  // register -> reset -> configuration
  AccountChain::Start(users);
  ASSERT_TRUE(world.RunUntil([&] { return users.IsInitDone; })) << testing::PrintToString(capture.Errors());
  ASSERT_TRUE(world.record().UUId);
  EXPECT_EQ(world.record().UUId->size(), 36u) << *world.record().UUId;
  ASSERT_TRUE(world.record().ConfigQuaroS2CData);
  EXPECT_EQ(world.record().ConfigQuaroS2CData->LDCfg, "0_11|1_33|2_33|4_22");
  EXPECT_EQ(world.record().ConfigQuaroS2CData->AdShowConfigDic().size(), 4u);
  EXPECT_EQ(world.record().Coin, 50);

  // The new-player reward, once.
  std::shared_ptr<NewPeopleRewardGetS2C> reward;
  RequestQuaroManager::Instance().NewPeopleRewardQuaroGet([&](auto answer) { reward = std::move(answer); });
  ASSERT_TRUE(world.RunUntil([&] { return reward != nullptr; }));
  const float afterReward = Money(reward->resData->balance);
  EXPECT_GT(Money(reward->resData->amount), 0.0f);
  EXPECT_FLOAT_EQ(afterReward, Money(reward->resData->amount));

  // A direct merge reward raises the balance; the cash status mirrors it into the record.
  std::shared_ptr<MergeRewardGetQuaroS2C> merge;
  RequestQuaroManager::Instance().MergeRewardGet1([&](auto answer) { merge = std::move(answer); });
  ASSERT_TRUE(world.RunUntil([&] { return merge != nullptr; }));
  EXPECT_GT(Money(merge->resData->balance), afterReward);

  std::shared_ptr<GoldRewardQuaroS2C> status;
  RequestQuaroManager::Instance().GoldRewardInfo([&](auto answer) { status = std::move(answer); });
  ASSERT_TRUE(world.RunUntil([&] { return status != nullptr; }));
  EXPECT_TRUE(status->IsSuccess()) << status->resCode << " " << status->resMsg;
  EXPECT_EQ(world.record().Gold.cents, CentsOf(Money(merge->resData->balance)));
  EXPECT_EQ(users.LoginDays, 1);
  EXPECT_FALSE(status->resData->comList.empty());

  // A 2048 car is counted by the server, once the merges it stands on have been reported.
  for (int i = 0; i < 2; ++i) {
    merge.reset();
    RequestQuaroManager::Instance().MergeRewardGet1([&](auto answer) { merge = std::move(answer); });
    ASSERT_TRUE(world.RunUntil([&] { return merge != nullptr; }));
  }
  bool refreshed = false;
  RequestQuaroManager::Instance().Links.RefreshCar2048 = [&] { refreshed = true; };
  RequestQuaroManager::Instance().UploadCar2048(nullptr);
  ASSERT_TRUE(world.RunUntil([&] { return refreshed; }));
  EXPECT_EQ(world.record().Car2048Count, 1);

  // A withdrawal the server refuses (nothing like enough for a tier) is heard and not "0".
  world.record().UserQuaroInfo = UserQuaroInfo{"Ana Lima", "11987654321", "", "", 0};
  bool heard = false;
  std::shared_ptr<GoldGetQuaroS2C> withdrawal;
  RequestQuaroManager::Instance().GoldQuaroGet([&](auto answer) {
    heard = true;
    withdrawal = std::move(answer);
  });
  ASSERT_TRUE(world.RunUntil([&] { return heard; }));
  ASSERT_TRUE(withdrawal);
  EXPECT_FALSE(withdrawal->IsSuccess());
  EXPECT_NE(withdrawal->resData, "0");
  for (const auto& line : capture.Lines()) EXPECT_EQ(line.text.find("Ana Lima"), std::string::npos) << line.text;

  // The server knows this player only with its sign count: another device's record is refused.
  world.record().SignCount = "someone-else";
  std::optional<bool> cleared;
  RequestQuaroManager::Instance().UserClear([&](bool ok) { cleared = ok; });
  ASSERT_TRUE(world.RunUntil([&] { return cleared.has_value(); }));
  EXPECT_FALSE(*cleared);
}
