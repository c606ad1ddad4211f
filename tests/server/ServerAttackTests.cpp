// What a hostile client on loopback can do to a real quaro-server process: send requests ahead
// without ever reading the answers, or hold thousands of connections open with a byte now and
// then. The server's memory stays bounded (read from /proc) and other clients are still served.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <unordered_map>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/ServerProcess.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/PID/status in kilobytes ("VmRSS", "VmHWM").
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

int ConnectFrom(const char* from, int port, bool nonBlocking) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (from != nullptr) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  if (nonBlocking) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// One request on a new connection that the front end answers without the store (the
// configuration for an id that is not a player's), so the figure is the front end's alone and
// not the disk's: the milliseconds until the whole answer was read, or -1 when none came.
double ProbeMs(int port) {
  const auto start = Clock::now();
  const int fd = ConnectFrom(nullptr, port, false);
  if (fd < 0) return -1;
  const std::string request =
      "POST /vendra/pop/app/cfg/v1 HTTP/1.1\r\nHost: q\r\nConnection: close\r\nContent-Length: 18\r\n\r\n"
      R"({"app-uuid":"one"})";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    ::close(fd);
    return -1;
  }
  std::string answer;
  char buffer[1024];
  ssize_t n = 0;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (answer.rfind("HTTP/1.1 200", 0) != 0 || answer.find("UNKNOWN-PLAYER") == std::string::npos) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void RaiseOwnDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

class ServerAttackTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--db", "sqlite:" + _dir.File("q.db"), "--payout-key", _dir.File("payout.key"),
                                     "--access-log", "off", "--threads", "4"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    _server = ServerProcess::Start(args, &error);
    ASSERT_TRUE(_server) << error;
  }
  TempDir _dir;
  std::unique_ptr<ServerProcess> _server;
};

TEST_F(ServerAttackTest, PipelinedRequestsNeverReadKeepTheServerSmallAndOthersServed) {
  Start();
  const int port = _server->port();
  ASSERT_GT(ProbeMs(port), 0);
  const long before = StatusKb(_server->pid(), "VmRSS");
  ASSERT_GT(before, 0);

  // Requests the server answers at once without the store (no such path, a body that is not
  // JSON, configuration for a player that does not exist), sent ahead as fast as the socket
  // takes them, on four connections whose answers are never read.
  const std::string burst = [] {
    std::string one = "POST /vendra/nowhere HTTP/1.1\r\nContent-Length: 0\r\n\r\n"
                      "POST /vendra/pop/award/action HTTP/1.1\r\nContent-Length: 5\r\n\r\nnope!"
                      "POST /vendra/pop/app/cfg/v1 HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
    std::string many;
    while (many.size() < 256 * 1024) many += one;
    return many;
  }();
  std::atomic<bool> attacking{true};
  std::atomic<long long> sent{0};
  std::vector<std::thread> attackers;
  for (int i = 0; i < 4; ++i)
    attackers.emplace_back([&] {
      const int fd = ConnectFrom(nullptr, port, true);
      if (fd < 0) return;
      std::size_t at = 0;
      while (attacking.load()) {
        const ssize_t n = ::send(fd, burst.data() + at, burst.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
          sent += n;
          at = (at + static_cast<std::size_t>(n)) % burst.size();
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
          break;  // closed by the server
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      ::close(fd);
    });

  // Meanwhile another client is answered quickly, again and again.
  std::vector<double> probes;
  const auto until = Clock::now() + std::chrono::seconds(3);
  while (Clock::now() < until) {
    probes.push_back(ProbeMs(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const long during = StatusKb(_server->pid(), "VmRSS");
  attacking = false;
  for (auto& t : attackers) t.join();

  // Each probe is answered, nearly all within 100 ms. The tests share the machine with many
  // others, so one probe in twenty may lose its processor for a moment; none waits a second,
  // where a server working through the attacker's backlog kept others waiting for seconds.
  ASSERT_GE(probes.size(), 20u);
  std::size_t slow = 0;
  for (double ms : probes) {
    EXPECT_GE(ms, 0) << "a probe went unanswered";
    EXPECT_LE(ms, 1000.0) << "a probe waited behind the attack";
    if (ms > 100.0) ++slow;
  }
  EXPECT_LE(slow, probes.size() / 20) << slow << " of " << probes.size() << " probes took over 100 ms";
  // The server never held more than a request's worth per connection: the attack cost it a few
  // megabytes at most, where reading everything it was sent would take hundreds.
  const long peak = StatusKb(_server->pid(), "VmHWM");
  std::printf("pipelining attack: %lld bytes sent in 3 s, server RSS %ld kB before, %ld kB during, peak %ld kB; "
              "slowest probe %.1f ms\n",
              sent.load(), before, during, peak, *std::max_element(probes.begin(), probes.end()));
  EXPECT_LT(peak - before, 32 * 1024) << "kB";
  EXPECT_EQ(_server->Terminate(), 0);
}

TEST_F(ServerAttackTest, TenThousandTricklingConnectionsLeaveRoomForOthers) {
  RaiseOwnDescriptorLimit();
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < 12000) GTEST_SKIP() << "needs 12,000 descriptors, has " << limit.rlim_cur;
  Start();
  const int port = _server->port();
  const long before = StatusKb(_server->pid(), "VmRSS");

  // Ten addresses, a thousand connections each, every one sending a request a byte at a time.
  std::vector<int> fds;
  fds.reserve(10000);
  for (int a = 0; a < 10; ++a) {
    const std::string from = "127.0.3." + std::to_string(a + 1);
    for (int i = 0; i < 1000; ++i) {
      const int fd = ConnectFrom(from.c_str(), port, true);
      if (fd >= 0) fds.push_back(fd);
    }
  }
  ASSERT_GE(fds.size(), 9000u) << "the attack could not open its connections";
  const std::string request = "POST /vendra/pop/award/action HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
  std::size_t at = 0;
  std::vector<double> probes;
  const auto until = Clock::now() + std::chrono::seconds(3);
  while (Clock::now() < until) {
    for (int fd : fds) ::send(fd, &request[at % request.size()], 1, MSG_NOSIGNAL);
    ++at;
    probes.push_back(ProbeMs(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const long during = StatusKb(_server->pid(), "VmRSS");
  for (int fd : fds) ::close(fd);

  ASSERT_FALSE(probes.empty());
  for (double ms : probes) {
    EXPECT_GE(ms, 0) << "a probe was turned away";
    EXPECT_LE(ms, 1000.0) << "a probe waited behind the attack";
  }
  std::printf("trickling attack: %zu connections, server RSS %ld kB before, %ld kB during; slowest probe %.1f ms\n",
              fds.size(), before, during, *std::max_element(probes.begin(), probes.end()));
  EXPECT_EQ(_server->Terminate(), 0);
}

// One GET /healthz from `from` on a new connection: the milliseconds until the whole 200 answer
// was read, or -1 when none came.
double HealthProbeMs(const char* from, int port) {
  const auto start = Clock::now();
  const int fd = ConnectFrom(from, port, false);
  if (fd < 0) return -1;
  const std::string request = "GET /healthz HTTP/1.1\r\nHost: q\r\nConnection: close\r\n\r\n";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    ::close(fd);
    return -1;
  }
  std::string answer;
  char buffer[1024];
  ssize_t n = 0;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (answer.rfind("HTTP/1.1 200", 0) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Idle connections that hold every slot and come straight back whenever the server closes one:
// the server must still make room for someone else at once.
TEST_F(ServerAttackTest, TenThousandReconnectingIdleConnectionsLeaveRoomForHealthProbes) {
  RaiseOwnDescriptorLimit();
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < 12000) GTEST_SKIP() << "needs 12,000 descriptors, has " << limit.rlim_cur;
  Start({"--max-connections", "10000"});
  const int port = _server->port();

  // Forty addresses, 250 connections each: every address under its own limit, all of them
  // together filling the server.
  constexpr int kAddresses = 40;
  constexpr int kEach = 250;
  const int poll = ::epoll_create1(0);
  ASSERT_GE(poll, 0);
  std::unordered_map<int, int> addressOf;  // fd → address number
  auto from = [](int a) { return "127.0.0." + std::to_string(a + 10); };
  auto open = [&](int a) {
    const int fd = ConnectFrom(from(a).c_str(), port, true);
    if (fd < 0) return false;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    ::epoll_ctl(poll, EPOLL_CTL_ADD, fd, &event);
    addressOf[fd] = a;
    return true;
  };
  for (int a = 0; a < kAddresses; ++a)
    for (int i = 0; i < kEach; ++i) open(a);
  ASSERT_GE(addressOf.size(), 9900u) << "the attack could not open its connections";

  // The attack: whatever the server closes is opened again at once, from the same address.
  std::atomic<bool> stop{false};
  std::atomic<long> reopened{0};
  std::thread attacker([&] {
    epoll_event events[256];
    while (!stop.load()) {
      const int n = ::epoll_wait(poll, events, 256, 20);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        const int a = addressOf[fd];
        addressOf.erase(fd);
        ::close(fd);
        if (open(a)) reopened.fetch_add(1);
      }
    }
  });

  std::vector<double> probes;
  const auto until = Clock::now() + std::chrono::seconds(4);
  while (Clock::now() < until) {
    probes.push_back(HealthProbeMs("127.0.0.200", port));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop.store(true);
  attacker.join();
  for (const auto& [fd, a] : addressOf) ::close(fd);
  ::close(poll);

  ASSERT_FALSE(probes.empty());
  int answered = 0;
  for (double ms : probes) {
    EXPECT_GE(ms, 0) << "a health probe was turned away";
    EXPECT_LE(ms, 100.0) << "a health probe waited behind the idle connections";
    if (ms >= 0) ++answered;
  }
  EXPECT_GT(reopened.load(), 0) << "the server never had to make room: the attack did not fill it";
  std::printf("reconnecting idle attack: %d of %zu health probes answered, slowest %.1f ms; %ld reconnections\n",
              answered, probes.size(), *std::max_element(probes.begin(), probes.end()), reopened.load());
  EXPECT_EQ(_server->Terminate(), 0);
}

}  // namespace
}  // namespace servertest
