// What the services cost next to the libraries they wrap:
// - a durable 50 KB SetString against raw SQLite doing the same transaction (goal: at most 1.1x);
// - an HTTP exchange through HttpClient against curl's easy interface, both to the same loopback
//   server (goal: at most 1.2x);
// - one cached CurrencyFormat call (goal: at most 5 us).
// Google Benchmark shows each side on its own; the ratios come from paired runs that time the two
// sides call by call in turn and compare medians. The last line is "store overhead ratio: X.XX".
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "runtime/services/CurrencyFormat.h"
#include "runtime/services/HttpClient.h"
#include "runtime/services/SqliteKeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// Two different 50 KB records, written in turn: SQLite skips pages whose bytes did not change,
// so writing one value over and over would measure no write at all.
const std::string& Value50KB(int which) {
  // The lambda runs once, on the first call, so filling the strings stays out of later timings.
  // One string is all lower case and the other all upper case, so the two differ at every byte and
  // each write changes every page of the value.
  static const std::array<std::string, 2> values = [] {
    std::string a(50 * 1024, ' ');
    std::string b(50 * 1024, ' ');
    for (size_t i = 0; i < a.size(); ++i) {
      // 7919 leaves 15 when divided by 26, so the letters run a, p, e, t and so on through the
      // whole alphabet; 104729 leaves 1, so the other string runs A, B, C.
      a[i] = static_cast<char>('a' + (i * 7919) % 26);
      b[i] = static_cast<char>('A' + (i * 104729) % 26);
    }
    return std::array<std::string, 2>{a, b};
  }();
  // Only the low bit counts, so callers can pass a running counter: 0, 2, 4 give the first value
  // and 1, 3, 5 the second.
  return values[which & 1];
}

// The folder is made on the first call and every later call gets the same path. mkdtemp writes the
// chosen name over the X's, which is why the pattern is a mutable string. main removes the folder
// once both paired writers are closed.
fs::path BenchDir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "quaro-services-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

// The two sides of the store comparison, each on its own file in the same folder.
class QuaroStoreWriter {
public:
  QuaroStoreWriter() : _store(runtime::SqliteKeyValueStore::Open((BenchDir() / "quaro.db").string())) {}
  // If opening gave no store, this returns false instead of dereferencing null, and the caller
  // reports a failed write.
  bool Write() { return _store && _store->SetString("UserData", Value50KB(_turn++)); }

private:
  std::unique_ptr<runtime::SqliteKeyValueStore> _store;
  int _turn = 0;
};

class RawSqliteWriter {
public:
  RawSqliteWriter() {
    const std::string path = (BenchDir() / "raw.db").string();
    sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // In WAL mode synchronous=FULL syncs the log at every commit. With NORMAL a commit could
    // return before it is on disk, and the baseline would no longer be a durable write.
    sqlite3_exec(_db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)",
                 nullptr, nullptr, nullptr);
    // Prepared once and reused, so parsing the SQL is not part of a write. The first run inserts
    // the row and later ones replace its value, so the table stays at one row.
    sqlite3_prepare_v3(_db,
                       "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr);
  }
  ~RawSqliteWriter() {
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(_stmt);
    sqlite3_close(_db);
  }
  bool Write() {
    const std::string& value = Value50KB(_turn++);
    // SQLITE_STATIC makes SQLite read the caller's memory without copying it. That holds here
    // because the key is a literal and the value lives in a function-local static; a temporary
    // string would dangle.
    sqlite3_bind_text(_stmt, 1, "UserData", 8, SQLITE_STATIC);
    sqlite3_bind_blob(_stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    // No transaction is open, so this one step also commits, and its time includes the sync.
    const bool ok = sqlite3_step(_stmt) == SQLITE_DONE;
    // Without the reset, the next call's binds would be rejected because the statement has already
    // been stepped.
    sqlite3_reset(_stmt);
    return ok;
  }

private:
  sqlite3* _db = nullptr;
  sqlite3_stmt* _stmt = nullptr;
  int _turn = 0;
};

void BM_StoreSetString50KB_Quaro(benchmark::State& state) {
  // Built outside the loop, so opening the file and creating the table are not timed.
  QuaroStoreWriter writer;
  for (auto _ : state)
    if (!writer.Write()) state.SkipWithError("write failed");
}

void BM_StoreSetString50KB_RawSqlite(benchmark::State& state) {
  RawSqliteWriter writer;
  for (auto _ : state)
    if (!writer.Write()) state.SkipWithError("write failed");
}

// A loopback server in this process, answering like the game server does (a small JSON body).
class LoopbackServer {
public:
  LoopbackServer() {
    _server.set_tcp_nodelay(true);
    // The library closes a connection after this many requests. A small limit would mix reconnects
    // into the exchange times.
    _server.set_keep_alive_max_count(1000000);
    _server.Post("/vendra/pop/config", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(R"({"resCode":"SUC-ERR","resMsg":"","resData":{"amount":"1.50"}})", "application/json");
    });
    // Binding happens before the thread starts, so the port chosen by the system is known by the
    // time Url() can be called. The constructor then waits until the server is running, so the
    // first exchange finds it listening.
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // stop() makes the listening call return; only then can join() finish.
    _server.stop();
    _thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/vendra/pop/config"; }

private:
  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
};

// Started by the first exchanger built and shared by both sides, so they talk to the same server
// over the same loopback path.
LoopbackServer& Server() {
  static LoopbackServer server;
  return server;
}

constexpr const char* kRequestBody = R"({"UUId":"bench-player","SignCount":"g1"})";

class HttpClientExchanger {
public:
  HttpClientExchanger() : _client(runtime::HttpClient::CreateCurl()) {
    _request.method = "POST";
    _request.url = Server().Url();
    _request.body = kRequestBody;
    _request.headers = {{"Content-Type", "application/json;charset=utf-8"}, {"ref-sign-count", "g1"}};
  }
  bool Exchange() {
    bool ok = false;
    // The callback writes to a local variable by reference, so the loop below must drain the
    // request before this function returns.
    _client->Send(_request, [&](const runtime::HttpResult& r) { ok = r.IsOk(); });
    while (_client->HasPending()) {
      _client->WaitForActivity(1.0);
      _client->Poll();
    }
    return ok;
  }

private:
  std::unique_ptr<runtime::HttpClient> _client;
  runtime::HttpRequest _request;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // curl treats any other count as a write error and aborts the transfer.
  return size * count;
}

// Keeps one easy handle for all exchanges, so curl can reuse the open connection and the headers
// are built only once.
class CurlEasyExchanger {
public:
  CurlEasyExchanger() : _url(Server().Url()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _easy = curl_easy_init();
    _headers = curl_slist_append(_headers, "Content-Type: application/json;charset=utf-8");
    _headers = curl_slist_append(_headers, "ref-sign-count: g1");
    _headers = curl_slist_append(_headers, "Expect:");
    curl_easy_setopt(_easy, CURLOPT_URL, _url.c_str());
    curl_easy_setopt(_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(_easy, CURLOPT_HTTPHEADER, _headers);
    // curl keeps this pointer and does not copy the body, so it must outlive each transfer; the
    // constant does.
    curl_easy_setopt(_easy, CURLOPT_POSTFIELDS, kRequestBody);
    curl_easy_setopt(_easy, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(_easy, CURLOPT_WRITEDATA, &_body);
  }
  ~CurlEasyExchanger() {
    curl_slist_free_all(_headers);
    curl_easy_cleanup(_easy);
  }
  bool Exchange() {
    // CollectBody appends, so without this the bodies of all earlier exchanges would pile up.
    _body.clear();
    long status = 0;
    if (curl_easy_perform(_easy) != CURLE_OK) return false;
    curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
    return status == 200;
  }

private:
  std::string _url;
  CURL* _easy = nullptr;
  curl_slist* _headers = nullptr;
  std::string _body;
};

void BM_HttpExchange_HttpClient(benchmark::State& state) {
  HttpClientExchanger exchanger;
  for (auto _ : state)
    if (!exchanger.Exchange()) state.SkipWithError("exchange failed");
}

void BM_HttpExchange_CurlEasy(benchmark::State& state) {
  CurlEasyExchanger exchanger;
  for (auto _ : state)
    if (!exchanger.Exchange()) state.SkipWithError("exchange failed");
}

void BM_CurrencyFormat_Cached(benchmark::State& state) {
  // This first call does any one-time setup for the locale before the timed loop, and reports a
  // locale that cannot be formatted.
  if (!runtime::CurrencyFormat::Format(1, "pt-BR")) state.SkipWithError("no formatter");
  double amount = 1234.5;
  for (auto _ : state) {
    auto text = runtime::CurrencyFormat::Format(amount, "pt-BR");
    benchmark::DoNotOptimize(text);
    // The amount moves on by a cent each time, so successive calls do not format the same number.
    amount += 0.01;
  }
}

BENCHMARK(BM_StoreSetString50KB_Quaro)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_StoreSetString50KB_RawSqlite)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_HttpExchange_HttpClient)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(BM_HttpExchange_CurlEasy)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(BM_CurrencyFormat_Cached)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// Takes a copy, so sorting leaves the caller's samples in order. An even count averages the middle
// two: 1, 2, 3, 10 gives 2.5, and the outlier 10 has no pull.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Paired {
  double ours = 0;  // median microseconds
  double bare = 0;
  double Ratio() const { return bare > 0 ? ours / bare : 0; }
};

// Times the two sides one call each in turn, so that whatever the machine does meanwhile (other
// builds, the disk flushing) falls on both alike; compares the medians.
template <class Ours, class Bare>
Paired MeasurePaired(int pairs, Ours&& ours, Bare&& bare) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> a;
  std::vector<double> b;
  a.reserve(static_cast<size_t>(pairs));
  b.reserve(static_cast<size_t>(pairs));
  for (int i = 0; i < pairs; ++i) {
    // The side that goes first alternates, so neither always runs in the other's wake. In pair 0
    // ours runs first; in pair 1 oursFirst is false, so side 0 picks bare and side 1 ours.
    const bool oursFirst = i % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      const bool runOurs = (side == 0) == oursFirst;
      const auto start = Clock::now();
      const bool ok = runOurs ? ours() : bare();
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      // A failed call may return early and look fast, so the run ends here rather than let it into
      // the median.
      if (!ok) {
        std::fprintf(stderr, "a measured call failed\n");
        std::exit(1);
      }
      (runOurs ? a : b).push_back(us);
    }
  }
  return {Median(a), Median(b)};
}

}  // namespace

int main(int argc, char** argv) {
  // A copy of the pointers, so a default flag can be added. The string behind that flag is
  // declared in main and therefore outlives Initialize.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=3";
  bool userRepetitions = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) userRepetitions = true;
  // Added only when the command line has no repetitions flag, so the user's choice stands.
  if (!userRepetitions) args.push_back(repetitions.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The goals are judged on paired runs.
  Paired store;
  {
    QuaroStoreWriter ours;
    RawSqliteWriter bare;
    for (int i = 0; i < 50; ++i) ours.Write(), bare.Write();  // warm up both files
    store = MeasurePaired(1500, [&] { return ours.Write(); }, [&] { return bare.Write(); });
  }
  Paired http;
  {
    HttpClientExchanger ours;
    CurlEasyExchanger bare;
    // The first exchanges open the connections; doing them here keeps that cost out of the pairs.
    for (int i = 0; i < 50; ++i) ours.Exchange(), bare.Exchange();
    http = MeasurePaired(3000, [&] { return ours.Exchange(); }, [&] { return bare.Exchange(); });
  }
  std::vector<double> currencyRuns;
  {
    using Clock = std::chrono::steady_clock;
    double amount = 1234.5;
    // One call is short next to reading the clock, so each sample times 20000 calls and divides.
    // The median of the 15 samples ignores a slow first batch.
    for (int run = 0; run < 15; ++run) {
      const auto start = Clock::now();
      for (int i = 0; i < 20000; ++i) {
        auto text = runtime::CurrencyFormat::Format(amount, "pt-BR");
        benchmark::DoNotOptimize(text);
        amount += 0.01;
      }
      currencyRuns.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 20000);
    }
  }

  std::error_code ec;
  // The writers went out of scope with their block, so the databases are closed by now. The error
  // code keeps a failed removal from throwing and losing the results.
  fs::remove_all(BenchDir(), ec);

  std::printf("store: %.1f us per durable 50 KB SetString, raw SQLite %.1f us (median of 1500 pairs)\n", store.ours,
              store.bare);
  std::printf("http: %.1f us per exchange through HttpClient, curl easy %.1f us (median of 3000 pairs)\n", http.ours,
              http.bare);
  std::printf("http overhead ratio: %.2f (goal <= 1.20)\n", http.Ratio());
  std::printf("currency format: %.2f us per cached call (goal <= 5.00)\n", Median(currencyRuns));
  std::printf("store overhead ratio: %.2f\n", store.Ratio());
  // The goals are only printed: missing one does not change the exit status, while a failed call
  // in a paired run has already exited with 1.
  return 0;
}
