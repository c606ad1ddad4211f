// The soak's fault-injecting proxy: each kind of fault does to an exchange what it says, and
// whether the server saw the request matches the kind.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "tools/faultproxy/FaultProxy.h"

namespace {
using faultproxy::Fault;
using faultproxy::FaultProxy;
using faultproxy::FaultRates;

const std::string kBody = R"({"resCode":"SUC-ERR","resData":{"balance":"12.34"},"resMsg":""})";

// A real HTTP server on a free loopback port that counts the requests it sees and keeps the last
// body. It runs on a thread of its own for the object's lifetime, so a test can tell a fault drawn
// before the server was asked from one drawn after.
class Upstream {
public:
  Upstream() {
    _server.set_tcp_nodelay(true);
    _server.Post("/vendra/pop/x", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      lastBody = req.body;
      res.set_content(kBody, "application/json");
    });
    // Binding comes before the thread starts, so `port` is known at once. The constructor then
    // waits until the server runs, and the first request can't be refused.
    port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Upstream() {
    // stop() makes listen_after_bind() return; without it the join would not end.
    _server.stop();
    _thread.join();
  }
  // Atomic because the handler runs on a server thread while a test may be polling it. `lastBody`
  // has no such protection and is read after the exchange has ended.
  std::atomic<int> hits{0};
  std::string lastBody;
  int port = 0;

private:
  httplib::Server _server;
  std::thread _thread;
};

// One request on a raw connection; everything that came back until the proxy closed.
std::string Exchange(int port, const std::string& body = "{\"a\":1}") {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    // Deliberately not empty, so that a refused connection can't pass for the dropped one some
    // tests expect, which gives "".
    return "no connection";
  }
  // Content-Length is needed: the proxy takes a request without it to end at its head.
  const std::string request = "POST /vendra/pop/x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The five seconds are for each wait without data, not for the whole exchange. When they run
    // out, what has arrived so far is returned.
    if (poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return got;
}

// Everything after the blank line; "" when there was no answer or its head never ended.
std::string BodyOf(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}

// Rates that make one outcome certain. Draw() takes a number from 0 up to but not including 1, so
// a chance of 1.0 catches it whatever the seed, and the zero chances before it catch nothing. For
// None all chances stay zero and every request passes. The slow answer is cut to 0.4 seconds to
// keep the tests quick.
FaultRates Only(Fault fault) {
  FaultRates r;
  if (fault != Fault::None) r.chance[static_cast<size_t>(fault)] = 1.0;
  r.slowSeconds = 0.4;
  return r;
}

TEST(FaultProxy, EachFaultDoesWhatItSays) {
  struct Case {
    Fault fault;
    const char* status;  // the status line's start, or "" for no answer at all
    bool serverSaw;
    bool bodyIntact;
  };
  const std::vector<Case> cases{
      {Fault::None, "HTTP/1.1 200", true, true},
      {Fault::Slow, "HTTP/1.1 200", true, true},
      {Fault::Error500Before, "HTTP/1.1 500", false, false},
      {Fault::Error500After, "HTTP/1.1 500", true, false},
      {Fault::Garbage, "HTTP/1.1 200", true, false},
      {Fault::Truncated, "HTTP/1.1 200", true, false},
      {Fault::DropBefore, "", false, false},
      {Fault::DropAfter, "", true, false},
  };
  for (const auto& c : cases) {
    // A fresh server and proxy for each case, so hits and statistics start from zero. The proxy is
    // declared second and so destroyed first, while its server still runs.
    Upstream upstream;
    FaultProxy proxy("127.0.0.1", upstream.port, Only(c.fault), 1);
    std::string error;
    ASSERT_TRUE(proxy.Start(0, &error)) << error;
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = Exchange(proxy.port());
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const char* name = faultproxy::FaultName(c.fault);
    // rfind(x, 0) == 0 means "starts with x". An empty status matches any answer, which is why the
    // next line checks for emptiness separately.
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << name << ": " << answer;
    if (!*c.status) EXPECT_TRUE(answer.empty()) << name;
    EXPECT_EQ(upstream.hits.load(), c.serverSaw ? 1 : 0) << name;
    if (c.serverSaw) EXPECT_EQ(upstream.lastBody, "{\"a\":1}") << name;
    EXPECT_EQ(BodyOf(answer) == kBody, c.bodyIntact) << name << ": " << answer;
    if (c.fault == Fault::Slow) EXPECT_GE(took, 0.4) << name;
    if (c.fault == Fault::Truncated) {
      // The head still announces all 63 bytes while 31 arrive, so the client can tell that the
      // body was cut.
      EXPECT_NE(answer.find("Content-Length: " + std::to_string(kBody.size())), std::string::npos) << answer;
      EXPECT_LT(BodyOf(answer).size(), kBody.size());
      EXPECT_GT(BodyOf(answer).size(), 0u);
    }
    if (c.fault == Fault::Garbage) {
      // The first brace of the body must belong to its closing run of three.
      EXPECT_EQ(BodyOf(answer).find('{'), BodyOf(answer).rfind("{{{"));  // no JSON object starts it
      EXPECT_NE(answer.find("Content-Length: " + std::to_string(BodyOf(answer).size())), std::string::npos) << answer;
    }
    // Serve() counts a request before it answers, so the numbers are final once Exchange() has
    // returned.
    const auto stats = proxy.stats();
    EXPECT_EQ(stats.requests, 1u) << name;
    // An untouched request is counted in `passed` and not under faults[0].
    EXPECT_EQ(c.fault == Fault::None ? stats.passed : stats.faults[static_cast<size_t>(c.fault)], 1u) << name;
    EXPECT_NE(stats.ToJson().find("\"requests\":1"), std::string::npos);
  }
}

TEST(FaultProxy, AServerThatIsAwayGivesABadGatewayAndIsCounted) {
  int port = 0;
  {
    // Takes a port that was free a moment ago and gives it up again, so that nothing listens there
    // and the proxy's connect is refused.
    Upstream gone;
    port = gone.port;
  }
  FaultProxy proxy("127.0.0.1", port, Only(Fault::None), 1);
  ASSERT_TRUE(proxy.Start(0, nullptr));
  EXPECT_EQ(Exchange(proxy.port()).rfind("HTTP/1.1 502", 0), 0u);
  EXPECT_EQ(proxy.stats().serverAway, 1u);
}

TEST(FaultProxy, Draw_FollowsTheRatesAndTheSeed) {
  // Draw() needs neither Start() nor a server, so port 1 is not contacted. Two proxies with equal
  // rates and seed must give the same sequence.
  FaultProxy a("127.0.0.1", 1, FaultRates::Uniform(0.05, 0.02), 7), b("127.0.0.1", 1, FaultRates::Uniform(0.05, 0.02), 7);
  std::array<int, static_cast<size_t>(Fault::Count)> counts{};
  bool same = true;
  for (int i = 0; i < 20000; ++i) {
    const Fault f = a.Draw();
    same = same && f == b.Draw();
    ++counts[static_cast<size_t>(f)];
  }
  EXPECT_TRUE(same);
  // 20000 draws: 5 % is 1000 (sd about 31), 2 % is 400 (sd 20), the rest pass (1 - 0.32).
  EXPECT_NEAR(counts[static_cast<size_t>(Fault::None)], 13600, 300);
  // The tolerances are about five standard deviations (100 against 20, 150 against 31). The fixed
  // seed makes the counts repeat from run to run.
  EXPECT_NEAR(counts[static_cast<size_t>(Fault::Slow)], 400, 100);
  for (Fault f : {Fault::Error500Before, Fault::Error500After, Fault::Garbage, Fault::Truncated, Fault::DropBefore,
                  Fault::DropAfter})
    EXPECT_NEAR(counts[static_cast<size_t>(f)], 1000, 150) << faultproxy::FaultName(f);
}

TEST(FaultProxy, StopEndsASlowAnswerInProgress) {
  Upstream upstream;
  FaultRates rates = Only(Fault::Slow);
  // Twice the limit checked below, so the test passes only if Stop() breaks off the wait.
  rates.slowSeconds = 60;
  auto proxy = std::make_unique<FaultProxy>("127.0.0.1", upstream.port, rates, 1);
  ASSERT_TRUE(proxy->Start(0, nullptr));
  std::thread client([port = proxy->port()] { Exchange(port); });
  while (upstream.hits == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto start = std::chrono::steady_clock::now();
  // Destroying the proxy runs Stop(), which returns once the connection being served has ended.
  // The loop above made sure that the request had already reached the server.
  proxy.reset();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
  client.join();
}

}  // namespace

namespace {
TEST(FaultProxy, TheFirstRequestsPassUntouchedWhenAsked) {
  Upstream upstream;
  FaultRates rates = Only(Fault::DropBefore);
  // Every request would be dropped but for this: the first two pass, the third is the first to
  // meet its fault.
  rates.passFirst = 2;
  FaultProxy proxy("127.0.0.1", upstream.port, rates, 1);
  ASSERT_TRUE(proxy.Start(0, nullptr));
  EXPECT_EQ(BodyOf(Exchange(proxy.port())), kBody);
  EXPECT_EQ(BodyOf(Exchange(proxy.port())), kBody);
  EXPECT_TRUE(Exchange(proxy.port()).empty());
  EXPECT_EQ(upstream.hits.load(), 2);
  EXPECT_EQ(proxy.stats().passed, 2u);
  EXPECT_EQ(proxy.stats().faults[static_cast<size_t>(Fault::DropBefore)], 1u);
}
}  // namespace

namespace {
TEST(FaultProxy, EachPlayerCanComeFromAnAddressOfItsOwn) {
  std::vector<std::string> forwarded;
  httplib::Server server;
  server.Post("/vendra/pop/x", [&](const httplib::Request& req, httplib::Response& res) {
    // Written on the server's threads without a lock, so the vector is read only after the server
    // has stopped and its thread is joined.
    forwarded.push_back(req.get_header_value("X-Forwarded-For"));
    res.set_content(kBody, "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  FaultRates rates = Only(Fault::None);
  rates.forwardPerPlayer = true;
  FaultProxy proxy("127.0.0.1", port, rates, 1);
  ASSERT_TRUE(proxy.Start(0, nullptr));
  Exchange(proxy.port(), R"({"prd-code":"0.1.0","app-uuid":"aaaa-1"})");
  Exchange(proxy.port(), R"({"prd-code":"0.1.0","app-uuid":"bbbb-2"})");
  // The first player's id again, at another place and beside other fields: the address must depend
  // on the id alone.
  Exchange(proxy.port(), R"({"app-uuid":"aaaa-1","x":1})");
  server.stop();
  thread.join();
  ASSERT_EQ(forwarded.size(), 3u);
  EXPECT_EQ(forwarded[0], faultproxy::PlayerAddress(R"({"app-uuid":"aaaa-1"})"));
  EXPECT_EQ(forwarded[0].rfind("10.", 0), 0u);
  EXPECT_NE(forwarded[0], forwarded[1]);
  EXPECT_EQ(forwarded[0], forwarded[2]);
}
}  // namespace
