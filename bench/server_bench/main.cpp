// server_bench: how many direct merge rewards ("/pop/award/action") the server credits per
// second with SQLite, each one durable before its answer, in a closed loop (wrk, 512 connections),
// compared with the same server answering a trivial handler on the same front end (its own
// ceiling) and with cpp-httplib doing the same trivial work; then the latency of credits offered
// at a fixed rate (10,000 a second) in an open loop, each counted from the moment it was due.
// Every credit run is made twice, side by side: without an Idempotency-Key and with a fresh one
// on every credit (keys that begin with the time, as the game's do).
// 4 server threads, 10 s per run, on 127.0.0.1 only. The last line is "credits per second: N".
// --open-seconds N runs the open loop longer (past half a million ledger rows, where a stall
// would show), --closed-loops 0 leaves the closed loops out.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "server/Wire.h"

namespace {

struct Settings {
  int serverThreads = 4;
  int connections = 512;
  int seconds = 10;
  int players = 1024;
  int keepAlive = 0;  // 0: the server's default
  double rate = 10000;  // credits offered a second in the open loop
  int openConnections = 512;
  int openSeconds = 0;  // 0: as long as --seconds
  bool closedLoops = true;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

std::string Post(int port, const std::string& path, const std::string& body, const std::string& sign) {
  std::string reply;
  CURL* curl = curl_easy_init();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/json;charset=utf-8");
  headers = curl_slist_append(headers, ("ref-sign-count: " + sign).c_str());
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

// The wrk script: each request is one player's direct merge reward (or the trivial handler),
// walking through the registered players; an answer counts only when it says "SUC-ERR".
const char* kScript = R"lua(
local players = {}
local counter = 0
ok = 0
failed = 0
local threads = {}
local path = "/vendra/pop/award/action"
local keyed = false

function setup(thread)
  thread:set("offset", #threads * 257)
  table.insert(threads, thread)
end

function init(args)
  path = args[2]
  keyed = args[3] == "keys"
  for line in io.lines(args[1]) do
    local uuid, sign = line:match("^(%S+) (%S+)$")
    if uuid then players[#players + 1] = {uuid = uuid, sign = sign} end
  end
  counter = offset or 0
  run = tonumber(args[4]) or 0
end

function request()
  counter = counter + 1
  local p = players[(counter % #players) + 1]
  local body = '{"prd-code":"7","app-uuid":"' .. p.uuid .. '"}'
  local headers = {["Content-Type"] = "application/json;charset=utf-8", ["ref-sign-count"] = p.sign,
                   ["ref-prdt-code"] = "bench"}
  -- Like the game's keys: growing, then unique to the thread.
  if keyed then headers["Idempotency-Key"] = string.format('"%02d%08x%01d%08d"', run % 100, os.time(), (offset or 0) % 10, counter % 100000000) end
  return wrk.format("POST", path, headers, body)
end

function response(status, headers, body)
  if status == 200 and body:find('"resCode":"SUC-ERR"', 1, true) then ok = ok + 1 else failed = failed + 1 end
end

function done(summary, latency, requests)
  local good, bad = 0, 0
  for _, t in ipairs(threads) do
    good = good + t:get("ok")
    bad = bad + t:get("failed")
  end
  local e = summary.errors
  io.write(string.format("bench ok %d failed %d duration_us %d p50_us %d p99_us %d errors %d\n",
    good, bad, summary.duration, latency:percentile(50.0), latency:percentile(99.0),
    e.connect + e.read + e.write + e.status + e.timeout))
end
)lua";

struct Run {
  long long ok = 0;
  long long failed = 0;
  long long durationUs = 1;
  long long p50Us = 0;
  long long p99Us = 0;
  long long errors = 0;
  bool valid = false;
  double PerSecond() const { return ok * 1e6 / static_cast<double>(durationUs); }
};

Run RunWrk(const Settings& s, int port, const std::string& dir, const std::string& path, bool keys = false) {
  static int runs = 0;  // keys of one run never meet those of another
  const std::string out = dir + "/wrk.out";
  const std::string command = "wrk -t4 -c" + std::to_string(s.connections) + " -d" + std::to_string(s.seconds) +
                              "s -s " + dir + "/bench.lua http://127.0.0.1:" + std::to_string(port) + " -- " + dir +
                              "/players.txt " + path + (keys ? " keys " : " plain ") + std::to_string(++runs) + " > " + out + " 2>&1";
  Run run;
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "server_bench: wrk failed:\n%s\n", ReadAll(out).c_str());
    return run;
  }
  const std::regex line(R"(bench ok (\d+) failed (\d+) duration_us (\d+) p50_us (\d+) p99_us (\d+) errors (\d+))");
  std::smatch m;
  const std::string text = ReadAll(out);
  if (!std::regex_search(text, m, line)) {
    std::fprintf(stderr, "server_bench: no result from wrk:\n%s\n", text.c_str());
    return run;
  }
  run.ok = std::stoll(m[1]);
  run.failed = std::stoll(m[2]);
  run.durationUs = std::max(1LL, std::stoll(m[3]));
  run.p50Us = std::stoll(m[4]);
  run.p99Us = std::stoll(m[5]);
  run.errors = std::stoll(m[6]);
  run.valid = true;
  return run;
}

constexpr int kSlices = 5;

// Adds one run to a total: counts and time add up; the latency figures kept are the worst of the
// runs, never better than any of them.
void Merge(Run& total, const Run& run) {
  total.valid = total.valid && run.valid;
  total.ok += run.ok;
  total.failed += run.failed;
  total.errors += run.errors;
  total.durationUs += run.durationUs;
  total.p50Us = std::max(total.p50Us, run.p50Us);
  total.p99Us = std::max(total.p99Us, run.p99Us);
}

// cpp-httplib on `threads` threads doing the trivial handler's work, as the server ran it: one
// request per connection (each open connection holds a thread) and a full listen backlog.
Run LibraryCeiling(const Settings& s, const std::string& dir) {
  httplib::Server http;
  const auto threads = static_cast<std::size_t>(s.serverThreads);
  http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(1);
  int listenFd = -1;
  http.set_socket_options([&](int fd) {
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenFd = fd;
  });
  http.Post("/vendra/bench/trivial", [](const httplib::Request& req, httplib::Response& res) {
    const server::wire::BodyParse parsed = server::wire::ParseRequestBody(req.body);
    const std::string code = parsed.body ? "SUC-ERR" : "BAD-REQUEST";
    res.status = parsed.body ? 200 : 400;
    res.set_content(server::wire::WriteAnswer(server::wire::S2CBase{code, "", 0},
                                              server::wire::MergeRewardGetQuaroS2CData{"0.01", "1.00"}),
                    "application/json;charset=utf-8");
  });
  const int port = http.bind_to_any_port("127.0.0.1");
  if (listenFd >= 0) ::listen(listenFd, SOMAXCONN);
  std::thread serving([&] { http.listen_after_bind(); });
  const Run run = RunWrk(s, port, dir, "/vendra/bench/trivial");
  http.stop();
  serving.join();
  return run;
}

// Open loop: requests go out on a fixed schedule whatever the server does, and each one's
// latency is counted from the time it was due, so a stall shows as the delay of every request
// that waited behind it rather than as fewer requests sent. Each thread keeps its connections
// with one request in flight on each; a request due while all are busy waits for the first free.
struct OpenLoopResult {
  long long sent = 0;
  long long ok = 0;
  long long failed = 0;
  long long errors = 0;
  double seconds = 0;
  std::vector<double> latenciesMs;
  std::vector<double> worstMsBySecond;  // the slowest request due in each second of the run
  double Percentile(double p) const {
    if (latenciesMs.empty()) return 0;
    std::vector<double> sorted = latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1));
    return sorted[at];
  }
};

OpenLoopResult OpenLoop(int port, const std::vector<std::pair<std::string, std::string>>& players, double rate,
                        int seconds, int connectionsPerThread, int threads, bool keys) {
  using Clock = std::chrono::steady_clock;
  std::vector<OpenLoopResult> parts(static_cast<std::size_t>(threads));
  const auto start = Clock::now() + std::chrono::milliseconds(200);
  const auto end = start + std::chrono::seconds(seconds);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      OpenLoopResult& out = parts[static_cast<std::size_t>(t)];
      struct Conn {
        int fd = -1;
        bool busy = false;
        bool dead = false;
        Clock::time_point due;
        std::string in;
        std::string out;
        std::size_t sent = 0;
      };
      std::vector<Conn> conns(static_cast<std::size_t>(connectionsPerThread));
      const int ep = epoll_create1(0);
      for (std::size_t i = 0; i < conns.size(); ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
          ++out.errors;
          close(fd);
          continue;
        }
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        conns[i].fd = fd;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
      }
      std::deque<Clock::time_point> waiting;  // due times of requests no connection was free for
      const auto interval = std::chrono::duration<double>(threads / rate);
      long long next = 0;
      std::size_t player = static_cast<std::size_t>(t) * 257;
      auto sendOn = [&](Conn& c, Clock::time_point due) {
        const auto& p = players[player++ % players.size()];
        const std::string body = R"({"prd-code":"7","app-uuid":")" + p.first + "\"}";
        std::string key;
        if (keys) {
          char text[64];
          std::snprintf(text, sizeof text, "Idempotency-Key: \"%011llx%d%07lld\"\r\n",
                        static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::system_clock::now().time_since_epoch())
                                                            .count()),
                        t % 10, out.sent % 10000000);
          key = text;
        }
        c.out = "POST /vendra/pop/award/action HTTP/1.1\r\nHost: b\r\nContent-Type: application/json;charset=utf-8\r\n"
                "ref-sign-count: " + p.second + "\r\nref-prdt-code: bench\r\n" + key + "Content-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
        c.sent = 0;
        c.busy = true;
        c.due = due;
        ++out.sent;
        while (c.sent < c.out.size()) {
          const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
          if (n <= 0) break;  // a request is far smaller than the socket's buffer
          c.sent += static_cast<std::size_t>(n);
        }
      };
      std::size_t dead = 0;
      // Taken round, oldest first, so no connection sits idle long enough for the server's idle
      // timeout to close it.
      std::deque<std::size_t> idle;
      for (std::size_t i = 0; i < conns.size(); ++i)
        if (conns[i].fd >= 0) idle.push_back(i);
      epoll_event events[256];
      while (true) {
        const auto now = Clock::now();
        // Every request due by now goes out, or waits for a connection, with its due time.
        while (true) {
          const auto due = start + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(next));
          if (due > now || due >= end) break;
          ++next;
          if (!idle.empty()) {
            const std::size_t i = idle.front();
            idle.pop_front();
            sendOn(conns[i], due);
          } else {
            waiting.push_back(due);
          }
        }
        const bool scheduleDone =
            start + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(next)) >= end;
        if (scheduleDone && waiting.empty() && idle.size() + dead >= conns.size()) break;
        if (dead >= conns.size()) break;
        if (now > end + std::chrono::seconds(10)) break;  // what is still out counts as lost
        const auto nextDue = start + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(next));
        int timeoutMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(nextDue - now).count());
        timeoutMs = std::clamp(timeoutMs, 0, 50);
        const int n = epoll_wait(ep, events, 256, timeoutMs);
        for (int e = 0; e < n; ++e) {
          Conn& c = conns[events[e].data.u64];
          char buffer[8192];
          while (true) {
            const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
              c.in.append(buffer, static_cast<std::size_t>(got));
              continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
              // Closed by the server: what it carried is lost, the connection is not used again.
              ++out.errors;
              c.dead = true;
              epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
            }
            break;
          }
          if (c.dead) {
            ++dead;
            continue;
          }
          const std::size_t head = c.in.find("\r\n\r\n");
          if (head == std::string::npos) continue;
          const std::size_t at = c.in.find("Content-Length: ");
          if (at == std::string::npos || at > head) continue;
          const std::size_t length = std::stoul(c.in.substr(at + 16));
          if (c.in.size() < head + 4 + length) continue;
          const auto done = Clock::now();
          const std::string_view answer(c.in.data(), head + 4 + length);
          if (answer.find(R"("resCode":"SUC-ERR")") != std::string_view::npos) ++out.ok;
          else ++out.failed;
          const double ms = std::chrono::duration<double, std::milli>(done - c.due).count();
          out.latenciesMs.push_back(ms);
          const auto second = static_cast<std::size_t>(std::max<long long>(
              0, std::chrono::duration_cast<std::chrono::seconds>(c.due - start).count()));
          if (out.worstMsBySecond.size() <= second) out.worstMsBySecond.resize(second + 1, 0.0);
          out.worstMsBySecond[second] = std::max(out.worstMsBySecond[second], ms);
          c.in.erase(0, head + 4 + length);
          c.busy = false;
          const std::size_t index = static_cast<std::size_t>(&c - conns.data());
          if (!waiting.empty()) {
            const auto due = waiting.front();
            waiting.pop_front();
            sendOn(c, due);
          } else {
            idle.push_back(index);
          }
        }
      }
      out.sent -= static_cast<long long>(waiting.size());
      for (Conn& c : conns)
        if (c.fd >= 0) close(c.fd);
      close(ep);
    });
  for (auto& w : workers) w.join();
  OpenLoopResult all;
  all.seconds = seconds;
  for (auto& p : parts) {
    all.sent += p.sent;
    all.ok += p.ok;
    all.failed += p.failed;
    all.errors += p.errors;
    all.latenciesMs.insert(all.latenciesMs.end(), p.latenciesMs.begin(), p.latenciesMs.end());
    if (all.worstMsBySecond.size() < p.worstMsBySecond.size()) all.worstMsBySecond.resize(p.worstMsBySecond.size(), 0.0);
    for (std::size_t i = 0; i < p.worstMsBySecond.size(); ++i)
      all.worstMsBySecond[i] = std::max(all.worstMsBySecond[i], p.worstMsBySecond[i]);
  }
  return all;
}

// Adds one open loop's figures to another's (the seconds of the second follow the first's).
void Append(OpenLoopResult& all, const OpenLoopResult& part) {
  all.sent += part.sent;
  all.ok += part.ok;
  all.failed += part.failed;
  all.errors += part.errors;
  all.seconds += part.seconds;
  all.latenciesMs.insert(all.latenciesMs.end(), part.latenciesMs.begin(), part.latenciesMs.end());
  all.worstMsBySecond.insert(all.worstMsBySecond.end(), part.worstMsBySecond.begin(), part.worstMsBySecond.end());
}

// The machine's load average over the last minute: the figures mean little on a busy machine.
std::string LoadAverage() {
  std::string text = ReadAll("/proc/loadavg");
  return text.substr(0, text.find(' '));
}

// The server's processor time so far, by thread: the writer ("quaro-store"), the thread that
// syncs the log and hands out answers ("quaro-answers"), and the rest (the network threads).
struct ServerTimes {
  double writer = 0;
  double answers = 0;
  double network = 0;
};

ServerTimes ReadServerTimes(pid_t pid) {
  ServerTimes times;
  const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const std::string stat = ReadAll(task.path().string() + "/stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string name = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double user = 0;
    double system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) user = std::stod(field);
      if (i == 15) system = std::stod(field);
    }
    const double seconds = (user + system) * tick;
    if (name == "quaro-store")
      times.writer += seconds;
    else if (name == "quaro-answers")
      times.answers += seconds;
    else if (name != "quaro-checkpoint")
      times.network += seconds;
  }
  return times;
}

void AddTimes(ServerTimes& total, const ServerTimes& before, const ServerTimes& after) {
  total.writer += after.writer - before.writer;
  total.answers += after.answers - before.answers;
  total.network += after.network - before.network;
}

long long LedgerRows(const std::string& db) {
  sqlite3* conn = nullptr;
  long long rows = -1;
  if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT COUNT(*) FROM ledger WHERE kind = 'mergeDirect'", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      rows = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(conn);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (arg == "--seconds") s.seconds = value;
    else if (arg == "--connections") s.connections = value;
    else if (arg == "--server-threads") s.serverThreads = value;
    else if (arg == "--players") s.players = value;
    else if (arg == "--keep-alive") s.keepAlive = value;
    else if (arg == "--rate") s.rate = value;
    else if (arg == "--open-connections") s.openConnections = value;
    else if (arg == "--open-seconds") s.openSeconds = value;
    else if (arg == "--closed-loops") s.closedLoops = value != 0;
  }
  if (std::system("command -v wrk > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "server_bench: wrk is not installed (Debian package wrk)\n");
    return 1;
  }
  char pattern[] = "/tmp/quaro-server-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  std::ofstream(dir + "/bench.lua") << kScript;
  // Every bench player registers from 127.0.0.1.
  std::ofstream(dir + "/economy.json") << R"({"limits": {"registrationsPerAddressPerHour": 0}})";

  // The per-player limit stays on, raised so the load spread over the bench's players is not refused.
  std::vector<std::string> args = {QUARO_SERVER_BINARY, "--port", "0", "--bind", "127.0.0.1", "--threads",
                                   std::to_string(s.serverThreads), "--db", "sqlite:" + dir + "/bench.db",
                                   "--payout-key", dir + "/payout.key", "--access-log", dir + "/access.log",
                                   "--rate-limit", "100000", "--bench-trivial", "--economy", dir + "/economy.json",
                                   // every connection comes from 127.0.0.1
                                   "--connections-per-address", "0"};
  if (s.keepAlive > 0) {
    args.push_back("--keep-alive");
    args.push_back(std::to_string(s.keepAlive));
  }
  int outPipe[2];
  if (pipe(outPipe) != 0) return 1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], STDOUT_FILENO);
    close(outPipe[0]);
    std::vector<char*> argvChild;
    for (auto& a : args) argvChild.push_back(a.data());
    argvChild.push_back(nullptr);
    execv(argvChild[0], argvChild.data());
    _exit(127);
  }
  close(outPipe[1]);
  std::string banner;
  char c = 0;
  while (read(outPipe[0], &c, 1) == 1 && c != '\n') banner += c;
  std::smatch m;
  if (!std::regex_search(banner, m, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) {
    std::fprintf(stderr, "server_bench: the server did not start: %s\n", banner.c_str());
    return 1;
  }
  const int port = std::stoi(m[1]);

  std::vector<std::pair<std::string, std::string>> registered;
  std::ofstream players(dir + "/players.txt");
  for (int i = 0; i < s.players; ++i) {
    const std::string sign = "g" + std::to_string(i);
    const auto reply = nlohmann::json::parse(
        Post(port, "/vendra/pop/base/logon", R"({"prd-code":"7","app-uuid":"bench-device"})", sign), nullptr, false);
    if (!reply.is_object() || reply.value("resCode", "") != "SUC-ERR") {
      std::fprintf(stderr, "server_bench: registration failed\n");
      kill(pid, SIGTERM);
      return 1;
    }
    players << reply["resData"]["userUuid"].get<std::string>() << ' ' << sign << '\n';
    registered.emplace_back(reply["resData"]["userUuid"].get<std::string>(), sign);
  }
  players.close();

  std::printf("server_bench: %d server threads, %d connections, %d s per run, 127.0.0.1, SQLite (WAL, each commit's log synced before its answers), %d players; load average %s on %u processors\n",
              s.serverThreads, s.connections, s.seconds, s.players, LoadAverage().c_str(),
              std::thread::hardware_concurrency());
  // The two closed loops take turns in short runs, so a change in the machine's load (other
  // work on it) falls on both alike and the ratio stays fair.
  Run trivial;
  Run credits;
  Run keyed;
  ServerTimes creditTimes;
  ServerTimes keyedTimes;
  {
    Settings slice = s;
    slice.seconds = std::max(1, s.seconds / kSlices);
    trivial.durationUs = credits.durationUs = keyed.durationUs = 0;
    trivial.valid = credits.valid = keyed.valid = true;
    for (int i = 0; i < kSlices && s.closedLoops; ++i) {
      Merge(trivial, RunWrk(slice, port, dir, "/vendra/bench/trivial"));
      ServerTimes before = ReadServerTimes(pid);
      Merge(credits, RunWrk(slice, port, dir, "/vendra/pop/award/action"));
      ServerTimes after = ReadServerTimes(pid);
      AddTimes(creditTimes, before, after);
      Merge(keyed, RunWrk(slice, port, dir, "/vendra/pop/award/action", true));
      AddTimes(keyedTimes, after, ReadServerTimes(pid));
    }
  }
  // The open loops take turns too, keys off and on, two turns each.
  const int openSeconds = s.openSeconds > 0 ? s.openSeconds : s.seconds;
  OpenLoopResult open;
  OpenLoopResult openKeyed;
  for (int turn = 0; turn < 2; ++turn) {
    const int seconds = std::max(1, openSeconds / 2);
    Append(open, OpenLoop(port, registered, s.rate, seconds, s.openConnections / 2, 2, false));
    Append(openKeyed, OpenLoop(port, registered, s.rate, seconds, s.openConnections / 2, 2, true));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  Run library;
  library.valid = true;
  if (s.closedLoops) library = LibraryCeiling(s, dir);
  const long long rows = LedgerRows(dir + "/bench.db");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (!trivial.valid || !credits.valid || !keyed.valid || !library.valid) return 1;

  if (s.closedLoops) {
    std::printf("closed loops in %d turns each; p50 and p99 are the worst turn's\n", kSlices);
    std::printf("trivial handler: %.0f requests/s, p50 %.2f ms, p99 %.2f ms, %lld refused, %lld socket errors\n",
                trivial.PerSecond(), trivial.p50Us / 1000.0, trivial.p99Us / 1000.0, trivial.failed, trivial.errors);
    for (const auto& [name, run] : {std::pair<const char*, const Run&>{"keys off", credits}, {"keys on ", keyed}})
      std::printf("credited direct merge rewards, %s: %.0f credits/s, p50 %.2f ms, p99 %.2f ms, %lld refused, %lld "
                  "socket errors\n",
                  name, run.PerSecond(), run.p50Us / 1000.0, run.p99Us / 1000.0, run.failed, run.errors);
    // What bounds a closed loop: a thread near 100 % busy is the limit, and the processor time
    // each part spends on one credit is what a change there saves.
    for (const auto& [name, run, times] :
         {std::tuple<const char*, const Run&, const ServerTimes&>{"keys off", credits, creditTimes},
          {"keys on ", keyed, keyedTimes}}) {
      const double seconds = static_cast<double>(run.durationUs) * 1e-6;
      const double perCredit = 1e6 / std::max(1.0, static_cast<double>(run.ok));
      std::printf("server processor time, %s: writer %.0f %% busy, %.2f us a credit; answers %.0f %%, %.2f us; %d "
                  "network threads %.0f %% each, %.2f us\n",
                  name, 100 * times.writer / seconds, times.writer * perCredit, 100 * times.answers / seconds,
                  times.answers * perCredit, s.serverThreads, 100 * times.network / seconds / s.serverThreads,
                  times.network * perCredit);
    }
    std::printf("cpp-httplib trivial handler: %.0f requests/s, p50 %.2f ms, p99 %.2f ms\n", library.PerSecond(),
                library.p50Us / 1000.0, library.p99Us / 1000.0);
  }
  for (const auto& [name, loop] : {std::pair<const char*, const OpenLoopResult&>{"keys off", open}, {"keys on ", openKeyed}}) {
    std::printf("open loop, %s, at %.0f credits/s offered for %.0f s: %lld sent, %lld credited, %lld refused, %lld "
                "socket errors; latency from the due time p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms\n",
                name, s.rate, loop.seconds, loop.sent, loop.ok, loop.failed, loop.errors, loop.Percentile(50),
                loop.Percentile(99), loop.Percentile(99.9), loop.Percentile(100));
    // Where the slow requests fell: a stall shows as a few slow seconds in a row, a loaded
    // machine as many scattered ones.
    std::string slowSeconds;
    for (std::size_t i = 0; i < loop.worstMsBySecond.size(); ++i)
      if (loop.worstMsBySecond[i] > 10.0)
        slowSeconds += " " + std::to_string(i) + "s:" +
                       std::to_string(static_cast<long long>(loop.worstMsBySecond[i])) + "ms";
    std::printf("open-loop seconds with a request over 10 ms, %s:%s\n", name,
                slowSeconds.empty() ? " none" : slowSeconds.c_str());
  }
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  const long long acknowledged = credits.ok + keyed.ok + open.ok + openKeyed.ok;
  std::printf("ledger rows written: %lld (acknowledged: %lld)\n", rows, acknowledged);
  const bool openKept = open.sent > 0 && open.ok == open.sent && openKeyed.sent > 0 && openKeyed.ok == openKeyed.sent;
  const double openP99 = open.Percentile(99);
  const double keyedP99 = openKeyed.Percentile(99);
  if (s.closedLoops) {
    const double ratio = credits.PerSecond() / std::max(1.0, trivial.PerSecond());
    const double keyRatio = keyed.PerSecond() / std::max(1.0, credits.PerSecond());
    std::printf("ratio to the trivial handler: %.2f\n", ratio);
    std::printf("ratio to the cpp-httplib trivial handler: %.2f\n",
                credits.PerSecond() / std::max(1.0, library.PerSecond()));
    std::printf("ratio of keyed to unkeyed credits: %.2f\n", keyRatio);
    std::printf("goals: >= 20000 credits/s %s; >= 0.5 of the trivial handler %s; open-loop p99 <= 10 ms at %.0f/s %s; "
                "keyed credits within 10%% %s; keyed open-loop p99 <= 5 ms %s\n",
                credits.PerSecond() >= 20000 ? "met" : "NOT met", ratio >= 0.5 ? "met" : "NOT met", s.rate,
                openKept && openP99 <= 10.0 ? "met" : "NOT met", keyRatio >= 0.9 ? "met" : "NOT met",
                openKept && keyedP99 <= 5.0 ? "met" : "NOT met");
    std::printf("credits per second: %.0f\n", credits.PerSecond());
  } else {
    std::printf("goal: open-loop p99 <= 10 ms at %.0f/s %s; keyed open-loop p99 <= 5 ms %s\n", s.rate,
                openKept && openP99 <= 10.0 ? "met" : "NOT met", openKept && keyedP99 <= 5.0 ? "met" : "NOT met");
    std::printf("credits per second: %.0f\n", static_cast<double>(open.ok + openKeyed.ok) / std::max(1, openSeconds));
  }
  return rows >= acknowledged ? 0 : 1;
}
