// store_bench: direct merge rewards credited per second by the game service on a real SQLite
// file, below any HTTP. Four threads stand in for the network threads: each keeps its share of
// 64 requests in flight, hands them to GameService::Handle with a callback, and gets the answers
// back through a mailbox the store's answering thread fills, as an event loop would. Prints the writer's
// processor time per credit (the bound on throughput once the disk sync is shared) and, last,
// "store credits per second: N". Exits with 1 when the ledger does not hold exactly the credits
// that were acknowledged: a lost credit is a fault, however fast the store was.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/GameService.h"
#include "server/SqlConnection.h"
#include "server/SqliteStore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  int threads = 4;
  int inFlight = 64;  // over all threads
  int players = 1024;
  double seconds = 5;
  double warmup = 1;
  std::string folder = "/tmp";
  bool keys = false;  // an Idempotency-Key on every credit, as the game sends
};

// Answers for one network thread, filled from the store's thread.
struct Mailbox {
  struct Letter {
    int slot;
    bool credited;
  };
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<Letter> letters;

  // Notifies under the lock: the thread may end and take its mailbox along once it has the
  // last letter.
  void Post(Letter letter) {
    std::lock_guard lock(mutex);
    letters.push_back(letter);
    if (letters.size() == 1) wake.notify_one();
  }
};

struct Totals {
  long credits = 0;  // in the measured window
  long failures = 0;
  long acknowledged = 0;  // over the whole run, to check against the ledger
  std::vector<float> latencyMs;
};

std::vector<std::string> RegisterPlayers(server::GameService& service, int count) {
  std::vector<std::string> bodies;
  const std::string logon = R"({"app-uuid":"bench-device","prd-code":"7"})";
  for (int i = 0; i < count; ++i) {
    server::ServiceRequest request;
    request.op = server::wire::Operation::Logon;
    request.body = logon;
    request.signCount = "bench";
    const server::ServiceAnswer answer = service.Handle(request);
    const std::string uuid = nlohmann::json::parse(answer.body)["resData"]["userUuid"];
    bodies.push_back(R"({"prd-code":"7","app-uuid":")" + uuid + "\"}");
  }
  return bodies;
}

// One stand-in network thread: keeps `slots` requests in flight until `stopAt`.
void NetworkThread(server::GameService& service, const std::vector<std::string>& bodies, int first, int slots,
                   Clock::time_point countFrom, Clock::time_point stopAt, Totals& totals, bool keys) {
  Mailbox mailbox;
  long sent = 0;
  char key[64];
  std::vector<Clock::time_point> sentAt(static_cast<std::size_t>(slots));
  std::size_t next = static_cast<std::size_t>(first);
  auto send = [&](int slot) {
    server::ServiceRequest request;
    request.op = server::wire::Operation::MergeDirect;
    request.body = bodies[next++ % bodies.size()];
    request.signCount = "bench";
    if (keys) {
      // Like the game's keys: 19 characters in quotes, the time first.
      std::snprintf(key, sizeof key, "\"%011llx%d%07ld\"",
                    static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count()),
                    first % 10, sent++ % 10000000);
      request.idempotencyKey = std::string_view(key);
    }
    sentAt[static_cast<std::size_t>(slot)] = Clock::now();
    service.Handle(request, [&mailbox, slot](server::ServiceAnswer answer) {
      mailbox.Post({slot, answer.status == 200 && answer.resCode == server::wire::code::kSuccess});
    });
  };
  for (int slot = 0; slot < slots; ++slot) send(slot);
  int open = slots;
  std::vector<Mailbox::Letter> letters;
  while (open > 0) {
    {
      std::unique_lock lock(mailbox.mutex);
      mailbox.wake.wait(lock, [&] { return !mailbox.letters.empty(); });
      letters.swap(mailbox.letters);
    }
    const auto now = Clock::now();
    for (const Mailbox::Letter& letter : letters) {
      if (letter.credited) ++totals.acknowledged;
      if (now >= countFrom && now < stopAt) {
        letter.credited ? ++totals.credits : ++totals.failures;
        totals.latencyMs.push_back(
            std::chrono::duration<float, std::milli>(now - sentAt[static_cast<std::size_t>(letter.slot)]).count());
      }
      if (now < stopAt)
        send(letter.slot);
      else
        --open;
    }
    letters.clear();
  }
}

Settings ReadSettings(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    const std::string value = argv[i + 1];
    if (arg == "--threads") s.threads = std::max(1, std::atoi(value.c_str()));
    else if (arg == "--in-flight") s.inFlight = std::max(1, std::atoi(value.c_str()));
    else if (arg == "--players") s.players = std::max(1, std::atoi(value.c_str()));
    else if (arg == "--seconds") s.seconds = std::max(0.5, std::atof(value.c_str()));
    else if (arg == "--folder") s.folder = value;
    else if (arg == "--keys") s.keys = value != "0";
    else {
      std::fprintf(stderr, "usage: store_bench [--threads N] [--in-flight N] [--players N] [--seconds S] [--folder DIR] [--keys 0|1]\n");
      std::exit(2);
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const Settings s = ReadSettings(argc, argv);
  const std::filesystem::path dir =
      std::filesystem::path(s.folder) / ("quaro-store-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  double creditsPerSecond = 0;
  long mismatch = 0;  // acknowledged credits minus ledger rows
  {
    server::SqliteStore store((dir / "quaro.db").string());
    // The per-player limit stays on, raised so the load spread over the players is not refused.
    server::RateLimiter limiter(100000, 200000);
    const server::PayoutSealer sealer(server::PayoutSealer::Key{7, 7, 7});
    server::GameService service(store, server::DefaultEconomy(), limiter, sealer);
    const std::vector<std::string> bodies = RegisterPlayers(service, s.players);

    const auto start = Clock::now();
    const auto countFrom = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.warmup));
    const auto stopAt = countFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds));
    std::vector<Totals> totals(static_cast<std::size_t>(s.threads));
    std::vector<std::thread> threads;
    server::SqliteStore::WriterStats before;
    for (int t = 0; t < s.threads; ++t) {
      const int slots = s.inFlight / s.threads + (t < s.inFlight % s.threads ? 1 : 0);
      threads.emplace_back(NetworkThread, std::ref(service), std::cref(bodies), t * 257, slots, countFrom, stopAt,
                           std::ref(totals[static_cast<std::size_t>(t)]), s.keys);
    }
    std::this_thread::sleep_until(countFrom);
    before = store.Stats();
    std::this_thread::sleep_until(stopAt);
    const server::SqliteStore::WriterStats after = store.Stats();
    std::error_code noLog;
    const auto logBytes = std::filesystem::file_size(dir / "quaro.db-wal", noLog);
    for (std::thread& thread : threads) thread.join();

    Totals all;
    for (Totals& t : totals) {
      all.credits += t.credits;
      all.failures += t.failures;
      all.acknowledged += t.acknowledged;
      all.latencyMs.insert(all.latencyMs.end(), t.latencyMs.begin(), t.latencyMs.end());
    }
    std::sort(all.latencyMs.begin(), all.latencyMs.end());
    auto percentile = [&](double p) {
      if (all.latencyMs.empty()) return 0.0f;
      return all.latencyMs[std::min(all.latencyMs.size() - 1, static_cast<std::size_t>(p * all.latencyMs.size()))];
    };
    const double jobs = static_cast<double>(after.jobs - before.jobs);
    const double batches = static_cast<double>(after.batches - before.batches);
    creditsPerSecond = static_cast<double>(all.credits) / s.seconds;
    std::printf("threads %d, in flight %d, players %d, %.1f s on %s, keys %s\n", s.threads, s.inFlight, s.players,
                s.seconds, dir.c_str(), s.keys ? "on" : "off");
    std::int64_t ledgerRows = 0;
    store.Run([&](server::SqlConnection& conn) {
      ledgerRows = server::AsInt(conn.Query("SELECT COUNT(*) FROM ledger WHERE kind = 'mergeDirect'", {})[0][0]);
    });
    std::printf("credits %ld, failures %ld; ledger rows %lld for %ld acknowledged\n", all.credits, all.failures,
                static_cast<long long>(ledgerRows), all.acknowledged);
    mismatch = all.acknowledged - static_cast<long>(ledgerRows);
    std::printf("write-ahead log at the end: %.1f MB\n", noLog ? 0.0 : static_cast<double>(logBytes) / 1e6);
    std::printf("answer latency: p50 %.2f ms, p99 %.2f ms\n", percentile(0.50), percentile(0.99));
    if (jobs > 0 && batches > 0) {
      std::printf("batches %.0f, %.1f jobs each, commit %.3f ms per batch\n", batches, jobs / batches,
                  (after.commitSeconds - before.commitSeconds) * 1e3 / batches);
      std::printf("writer per credit: %.2f us of processor time, %.2f us running the request outside the commit\n",
                  (after.cpuSeconds - before.cpuSeconds) * 1e6 / jobs,
                  (after.workSeconds - before.workSeconds) * 1e6 / jobs);
    }
  }
  std::filesystem::remove_all(dir);
  if (mismatch > 0) std::printf("store_bench: %ld acknowledged credits are missing from the ledger\n", mismatch);
  if (mismatch < 0) std::printf("store_bench: the ledger holds %ld credits that were never acknowledged\n", -mismatch);
  std::printf("store credits per second: %.0f\n", creditsPerSecond);
  return mismatch == 0 ? 0 : 1;
}
