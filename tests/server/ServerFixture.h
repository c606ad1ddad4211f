#pragma once
// Starts a real quaro-server for a test, on SQLite in a temporary folder or on a throwaway
// PostgreSQL cluster (the test is skipped, saying why, when no cluster can be started).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/GameClient.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/BandedEconomy.h"
#include "tests/support/MissingPart.h"

namespace servertest {

// An economy whose first cash tier is in reach of a new player at level 3. Its scripted players
// report no merges, so the claim checks are off (ClaimTests has them on).
inline const char* kEasyEconomy = R"({
  "claims": {"spinPointsPerMerge": 0, "expPerMerge": 0, "mergesPer2048": 0, "cashPerDay": "0.00"},
  "newPlayerReward": "30.00",
  "minPayout": "1.00",
  "cashTiers": [
    {"target": "5", "minBalance": "20.00", "loginDays": 1, "level": 3, "limit": 1, "tag": 1},
    {"target": "500", "minBalance": "500.00", "loginDays": 30, "level": 30}
  ],
  "carTiers": [{"target": "50", "shownBalance": "50.00", "cars2048": 5, "level": 3}]
})";

class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      std::string why;
      PostgresCluster* cluster = PostgresCluster::Shared(&why);
      if (cluster == nullptr) {
        QUARO_MISSING_PART("PostgreSQL run skipped: " << why);
      }
      _db = cluster->NewDatabase();
      ASSERT_FALSE(_db.empty()) << "cannot create a test database";
    } else {
      _db = "sqlite:" + _dir.File("quaro.db");
    }
    WriteFile(_dir.File("easy.json"), testsupport::BandedEconomyWith(kEasyEconomy));
  }

  // Starts (or restarts) the server on this test's database.
  void Start(std::vector<std::string> extra = {"--rate-limit", "1000"}) {
    std::vector<std::string> args = {"--db", _db, "--payout-key", _dir.File("payout.key"), "--threads", "8"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    _server = ServerProcess::Start(args, &error);
    ASSERT_TRUE(_server) << error;
  }

  GameClient NewPlayer(const std::string& sign = "group-7") {
    GameClient client(_server->port(), sign);
    EXPECT_TRUE(client.Register());
    return client;
  }

  std::string EasyEconomy() const { return _dir.File("easy.json"); }

  TempDir _dir;
  std::string _db;
  std::unique_ptr<ServerProcess> _server;
};

inline std::string Code(const HttpReply& reply) { return GameClient::Code(reply); }

}  // namespace servertest
