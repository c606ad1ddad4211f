/*
 * Exercises the request limiter, the sealing of payout details and the access log's player tag as
 * plain objects, with no server process started. The limiter takes the time as an argument, so the
 * tests move its clock by passing larger numbers instead of sleeping. Sealed text and tags both
 * depend on a key, which the tests set themselves or read back from a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "protocol/Protocol.h"
#include "server/AccessLog.h"
#include "server/PayoutSealer.h"
#include "server/RateLimiter.h"
#include "tests/server/ServerProcess.h"

namespace server {
namespace {

// All tries happen at the same moment, so nothing is earned between them and the result is what
// the bucket held at `now`. They also spend it, so the order of calls on one limiter matters.
int CountAllowed(RateLimiter& limiter, const std::string& key, int tries, double now) {
  int allowed = 0;
  for (int i = 0; i < tries; ++i) allowed += limiter.Allow(key, now) ? 1 : 0;
  return allowed;
}

TEST(RateLimiter, BurstThenSteadyRate) {
  // Once the burst of 8 is spent, 0.25 s earns 0.25 * 4 = 1 request and the next full second earns
  // 4. The last pause of 98.75 s would earn 395, but the bucket holds no more than 8.
  RateLimiter limiter(4, 8);
  EXPECT_EQ(CountAllowed(limiter, "a", 20, 100.0), 8);
  EXPECT_EQ(CountAllowed(limiter, "a", 5, 100.25), 1);  // a quarter second earns one request
  EXPECT_EQ(CountAllowed(limiter, "a", 20, 101.25), 4);
  EXPECT_EQ(CountAllowed(limiter, "a", 20, 200.0), 8);  // a long pause refills only to the burst
}

TEST(RateLimiter, PlayersHaveTheirOwnAllowance) {
  RateLimiter limiter(4, 8);
  EXPECT_EQ(CountAllowed(limiter, "a", 8, 0.0), 8);
  EXPECT_EQ(CountAllowed(limiter, "b", 9, 0.0), 8);
  EXPECT_FALSE(limiter.Allow("a", 0.0));
}

TEST(RateLimiter, ZeroRateTurnsItOff) {
  RateLimiter limiter(0, 0);
  EXPECT_EQ(CountAllowed(limiter, "a", 1000, 0.0), 1000);
}

TEST(RateLimiter, ManyPlayers_StillLimitTheBusyOne) {
  RateLimiter limiter(4, 8);
  EXPECT_EQ(CountAllowed(limiter, "busy", 8, 0.0), 8);
  // The loop's clock stays below 0.01 s. By 0.1 s the busy key has earned 0.1 * 4 = 0.4 of a
  // request, still short of one, while p5 has spent one of its eight.
  for (int i = 0; i < 100000; ++i) limiter.Allow("p" + std::to_string(i), i * 1e-7);
  EXPECT_FALSE(limiter.Allow("busy", 0.1));  // its empty bucket was not swept away
  EXPECT_TRUE(limiter.Allow("p5", 0.1));     // nor were the others' allowances
}

TEST(PayoutSealer, RoundTripAndTamperDetection) {
  PayoutSealer::Key key{};
  key[0] = 7;
  const PayoutSealer sealer(key);
  const std::string sealed = sealer.Seal(R"({"userEmail":"ana@example.org"})", "player-1");
  EXPECT_EQ(sealed.find("ana@example.org"), std::string::npos);
  EXPECT_EQ(sealer.Open(sealed, "player-1"), R"({"userEmail":"ana@example.org"})");
  // Opening needs the id used for sealing as well as the key.
  EXPECT_FALSE(sealer.Open(sealed, "player-2"));
  std::string altered = sealed;
  altered[10] = altered[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(sealer.Open(altered, "player-1"));
  PayoutSealer::Key other = key;
  other[1] = 1;
  EXPECT_FALSE(PayoutSealer(other).Open(sealed, "player-1"));
  EXPECT_FALSE(sealer.Open("v1:", "player-1"));
  EXPECT_FALSE(sealer.Open("not sealed", "player-1"));
  // Empty details are a valid value: Open gives back an empty string, not the empty optional that
  // means refusal.
  EXPECT_EQ(sealer.Open(sealer.Seal("", "p"), "p"), "");
}

TEST(PayoutSealer, KeyFile_IsCreatedPrivateAndReadBack) {
  servertest::TempDir dir;
  const std::string path = dir.File("payout.key");
  bool created = false;
  const PayoutSealer first = PayoutSealer::FromKeyFile(path, &created);
  EXPECT_TRUE(created);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const PayoutSealer again = PayoutSealer::FromKeyFile(path, &created);
  // `created` is still true from the first call, so this also checks that reading an existing file
  // sets it to false.
  EXPECT_FALSE(created);
  EXPECT_EQ(again.Open(first.Seal("details", "p"), "p"), "details");

  servertest::WriteFile(dir.File("bad.key"), "not-a-key\n");
  EXPECT_THROW(PayoutSealer::FromKeyFile(dir.File("bad.key"), nullptr), std::runtime_error);
}

}  // namespace
}  // namespace server

namespace {

TEST(AccessLogTag, IsAShortKeyedHashThatTellsPlayersApartOnlyWithTheKey) {
  server::AccessLog::Key one{};
  server::AccessLog::Key two{};
  two[0] = 1;
  const std::string a = "0b9a4f0e-3c1d-4b6e-9f2a-7d8c5e4b3a21";
  const std::string b = "0b9a4f0e-3c1d-4b6e-9f2a-7d8c5e4b3a22";
  const std::string tag = server::AccessLog::Tag(one, a);
  EXPECT_TRUE(std::regex_match(tag, std::regex("[0-9a-f]{12}"))) << tag;
  EXPECT_EQ(server::AccessLog::Tag(one, a), tag);  // the same player, the same tag
  // The two ids differ only in their last character.
  EXPECT_NE(server::AccessLog::Tag(one, b), tag);
  EXPECT_NE(server::AccessLog::Tag(two, a), tag);  // another key, another tag
  EXPECT_EQ(server::AccessLog::Tag(one, ""), "-");
  // HMAC-SHA256 as another implementation has it, for the key 00 01 … 1f.
  server::AccessLog::Key counting{};
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(server::AccessLog::Tag(counting, a), "7074f6c321df");
  EXPECT_EQ(server::AccessLog(-1, counting).PlayerTag(a), "7074f6c321df");
  // A line carries the tag it is given and never the id.
  const std::string path = std::string(protocol::kBasePath) + "/pop/sp/action";
  const std::string line = server::AccessLog::Line("POST", path, 200, "SUC-ERR", 1.5, tag, 0);
  EXPECT_NE(line.find("player=" + tag + "\n"), std::string::npos) << line;
}

}  // namespace
