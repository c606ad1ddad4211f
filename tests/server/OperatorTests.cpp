// What an operator watches on a real server: GET /metrics in Prometheus's text format, only for
// the addresses allowed to read it, and GET /healthz, which turns unhealthy when the store can
// no longer commit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

// One GET from `from` (any 127.0.0.0/8 address): the whole answer, head and body.
std::string GetFrom(const char* from, int port, const std::string& path, const std::string& extraHeader = "") {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &local.sin_addr);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string answer;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: q\r\nConnection: close\r\n" + extraHeader + "\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

// The samples of a metrics text by their name with labels; fails on a line of another shape.
std::map<std::string, double> Samples(const std::string& text) {
  std::map<std::string, double> out;
  const std::regex sample(R"(^([a-z_]+(\{[^}]*\})?) (-?[0-9.]+(e[+-]?[0-9]+)?)$)");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) continue;
    std::smatch m;
    if (!std::regex_match(line, m, sample)) {
      ADD_FAILURE() << "not a sample: " << line;
      continue;
    }
    out[m[1]] = std::stod(m[3]);
  }
  return out;
}

TEST(ServerOperator, Metrics_CountRequestsRefusalsCommitsConnectionsAndPendingPayouts) {
  TempDir dir;
  WriteFile(dir.File("easy.json"), testsupport::BandedEconomyWith(kEasyEconomy));
  std::string error;
  auto server = ServerProcess::Start({"--db", "sqlite:" + dir.File("q.db"), "--economy", dir.File("easy.json"),
                                      "--rate-limit", "1000", "--access-log", "off"},
                                     &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  game.Call("/pop/newer/draw");
  game.Call("/pop/award/action");
  game.Call("/pop/award/action");
  const std::string balance = game.Call("/pop/cfg/tarList").json["resData"]["nowBal"];
  ASSERT_EQ(game.Call("/pop/target/obj/trans", {{"req-val", 3}, {"getChannel", 0}, {"userEmail", "op@example.org"}})
                .json["resData"],
            protocol::withdrawal::kAccepted);
  EXPECT_EQ(HttpPost(server->port(), Target("/nowhere"), "{}", {}).status, 404);
  EXPECT_EQ(HttpPost(server->port(), Target("/pop/award/action"), std::string(70000, ' '), {}).status, 413);

  const std::string answer = GetFrom("127.0.0.1", server->port(), "/metrics");
  ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
  EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
  auto s = Samples(answer.substr(answer.find("\r\n\r\n") + 4));
  const struct {
    const char* name;
    double value;
  } expected[] = {
      {R"(quaro_requests_total{operation="/pop/base/logon",code="SUC-ERR"})", 1},
      {R"(quaro_requests_total{operation="/pop/award/action",code="SUC-ERR"})", 2},
      {R"(quaro_requests_total{operation="/pop/target/obj/trans",code="SUC-ERR"})", 1},
      {R"(quaro_requests_total{operation="other",code="NOT-FOUND"})", 1},
      {R"(quaro_requests_total{operation="/pop/award/action",code="TOO-LARGE"})", 1},
      {R"(quaro_refusals_total{limit="body_size"})", 1},
      {R"(quaro_refusals_total{limit="registrations_per_address"})", 0},
      {"quaro_pending_payouts", 1},
      {"quaro_pending_payout_amount", std::stod(balance)},
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(s.count(e.name)) << e.name;
    EXPECT_DOUBLE_EQ(s[e.name], e.value) << e.name;
  }
  // This one at least; the clients before may still be closing theirs.
  EXPECT_GE(s["quaro_open_connections"], 1);
  // Every answer so far is in the latency histogram once, and its buckets only grow.
  double requests = 0;
  for (const auto& [name, value] : s)
    if (name.rfind("quaro_requests_total{", 0) == 0) requests += value;
  EXPECT_EQ(s["quaro_request_duration_seconds_count"], requests);
  EXPECT_EQ(s[R"(quaro_request_duration_seconds_bucket{le="+Inf"})"], requests);
  EXPECT_LE(s[R"(quaro_request_duration_seconds_bucket{le="0.0005"})"],
            s[R"(quaro_request_duration_seconds_bucket{le="0.1"})"]);
  // Each of the six stored requests went through a commit; a commit carried at least one.
  EXPECT_GE(s["quaro_commit_batch_size_sum"], 6);
  EXPECT_GE(s["quaro_commit_batch_size_count"], 1);
  EXPECT_LE(s["quaro_commit_batch_size_count"], s["quaro_commit_batch_size_sum"]);
  EXPECT_EQ(server->Terminate(), 0);
}

TEST(ServerOperator, Metrics_AreOnlyForLoopbackOrTheNamedAddresses) {
  TempDir dir;
  std::string error;
  auto local = ServerProcess::Start({"--db", "sqlite:" + dir.File("a.db"), "--access-log", "off"}, &error);
  ASSERT_TRUE(local) << error;
  EXPECT_EQ(GetFrom("127.0.0.5", local->port(), "/metrics").rfind("HTTP/1.1 200", 0), 0u);
  // Passed on by a proxy: from outside, whatever the peer's address.
  EXPECT_EQ(GetFrom("127.0.0.1", local->port(), "/metrics", "X-Forwarded-For: 203.0.113.9\r\n").rfind("HTTP/1.1 404", 0),
            0u);
  auto named = ServerProcess::Start(
      {"--db", "sqlite:" + dir.File("b.db"), "--access-log", "off", "--metrics-from", "127.0.0.9,127.0.0.10"}, &error);
  ASSERT_TRUE(named) << error;
  const struct {
    const char* from;
    const char* status;
  } cases[] = {{"127.0.0.9", "200"}, {"127.0.0.10", "200"}, {"127.0.0.1", "404"}, {"127.0.0.11", "404"}};
  for (const auto& c : cases)
    EXPECT_EQ(GetFrom(c.from, named->port(), "/metrics").substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.from;
}

TEST(ServerOperator, Healthz_IsUnhealthyOnceTheStoreCannotCommit) {
  std::string why;
  auto cluster = PostgresCluster::Start(&why);
  if (!cluster) GTEST_SKIP() << "no PostgreSQL cluster: " << why;
  TempDir dir;
  std::string error;
  auto server = ServerProcess::Start({"--db", cluster->Url(), "--payout-key", dir.File("payout.key"),
                                      "--access-log", "off", "--db-connections", "2"},
                                     &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  HttpReply health = HttpGet(server->port(), "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json["status"], "ok");

  cluster.reset();  // the database goes away under the server
  // An answer serves for a second (each costs a write), so the change shows within a few.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    health = HttpGet(server->port(), "/healthz");
    if (health.status == 503) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < until);
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.json["status"], "unhealthy");
  // Nothing is acknowledged that was not kept.
  const HttpReply credit = game.Call("/pop/award/action");
  EXPECT_EQ(credit.status, 500);
  EXPECT_EQ(Code(credit), "SERVER-ERR");
}

}  // namespace
}  // namespace servertest
