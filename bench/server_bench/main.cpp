// server_bench: how many direct merge rewards ("/pop/award/action") the server credits per
// second with SQLite, each one durable before its answer, compared with the same server
// answering a trivial handler (the front end's own ceiling), and with cpp-httplib answering the
// same trivial work on as many threads (the ceiling of the HTTP library the server was first
// built on). 4 server threads, 64 connections, 10 s, on 127.0.0.1 only. The last line is
// "credits per second: N".
#include <curl/curl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
#include <vector>

#include "server/Wire.h"

namespace {

struct Settings {
  int serverThreads = 4;
  int connections = 64;
  int seconds = 10;
  int players = 1024;
  int keepAlive = 0;  // 0: the server's default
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

function setup(thread)
  thread:set("offset", #threads * 257)
  table.insert(threads, thread)
end

function init(args)
  path = args[2]
  for line in io.lines(args[1]) do
    local uuid, sign = line:match("^(%S+) (%S+)$")
    if uuid then players[#players + 1] = {uuid = uuid, sign = sign} end
  end
  counter = offset or 0
end

function request()
  counter = counter + 1
  local p = players[(counter % #players) + 1]
  local body = '{"prd-code":"7","app-uuid":"' .. p.uuid .. '"}'
  return wrk.format("POST", path, {["Content-Type"] = "application/json;charset=utf-8",
                                   ["ref-sign-count"] = p.sign, ["ref-prdt-code"] = "bench"}, body)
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

Run RunWrk(const Settings& s, int port, const std::string& dir, const std::string& path) {
  const std::string out = dir + "/wrk.out";
  const std::string command = "wrk -t4 -c" + std::to_string(s.connections) + " -d" + std::to_string(s.seconds) +
                              "s -s " + dir + "/bench.lua http://127.0.0.1:" + std::to_string(port) + " -- " + dir +
                              "/players.txt " + path + " > " + out + " 2>&1";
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
                                   "--rate-limit", "100000", "--bench-trivial", "--economy", dir + "/economy.json"};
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
  }
  players.close();

  std::printf("server_bench: %d server threads, %d connections, %d s per run, 127.0.0.1, SQLite (WAL, each commit's log synced before its answers), %d players\n",
              s.serverThreads, s.connections, s.seconds, s.players);
  const Run trivial = RunWrk(s, port, dir, "/vendra/bench/trivial");
  const Run credits = RunWrk(s, port, dir, "/vendra/pop/award/action");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const Run library = LibraryCeiling(s, dir);
  const long long rows = LedgerRows(dir + "/bench.db");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (!trivial.valid || !credits.valid || !library.valid) return 1;

  std::printf("trivial handler: %.0f requests/s, p50 %.2f ms, p99 %.2f ms, %lld refused, %lld socket errors\n",
              trivial.PerSecond(), trivial.p50Us / 1000.0, trivial.p99Us / 1000.0, trivial.failed, trivial.errors);
  std::printf("credited direct merge rewards: %.0f credits/s, p50 %.2f ms, p99 %.2f ms, %lld refused, %lld socket errors\n",
              credits.PerSecond(), credits.p50Us / 1000.0, credits.p99Us / 1000.0, credits.failed, credits.errors);
  std::printf("cpp-httplib trivial handler: %.0f requests/s, p50 %.2f ms, p99 %.2f ms\n", library.PerSecond(),
              library.p50Us / 1000.0, library.p99Us / 1000.0);
  std::printf("ledger rows written: %lld (acknowledged: %lld)\n", rows, credits.ok);
  const double ratio = credits.PerSecond() / std::max(1.0, trivial.PerSecond());
  std::printf("ratio to the trivial handler: %.2f\n", ratio);
  std::printf("ratio to the cpp-httplib trivial handler: %.2f\n", credits.PerSecond() / std::max(1.0, library.PerSecond()));
  std::printf("goals: >= 5000 credits/s %s; >= 0.5 of the ceiling %s; p99 <= 20 ms %s\n",
              credits.PerSecond() >= 5000 ? "met" : "NOT met", ratio >= 0.5 ? "met" : "NOT met",
              credits.p99Us <= 20000 ? "met" : "NOT met");
  std::printf("credits per second: %.0f\n", credits.PerSecond());
  return rows >= credits.ok ? 0 : 1;
}
