/*
 * Runs the server program from its command line to its exit code. It parses the options, blocks
 * the stop signals, loads the economy and opens the store with the payout key; listing or marking
 * payouts ends there. To serve, it goes on to load the log key, open the access log, connect the
 * rate limiter, service and HTTP frontend, and wait in the frontend's Run until the signal thread
 * stops it. Teardown goes the other way, so the store and the log descriptor outlive the objects
 * that were given them.
 */
#include "server/ServerMain.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "protocol/Protocol.h"
#include "server/AccessLog.h"
#include "server/GameService.h"
#include "server/HttpFrontend.h"
#include "server/PayoutEvidence.h"
#include "server/SqlConnection.h"
#include "server/ServerOptions.h"

namespace server {
namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Prints one JSON object per line and payout, so a script can read the list line by line. A payout
// whose details do not open is still listed, with null details and an error, and the result stays
// 0.
int ListPayouts(Store& store, const PayoutSealer& sealer, const Economy& economy) {
  for (const PayoutRow& p : store.PendingPayouts()) {
    PayoutReview review;
    store.Run([&](SqlConnection& conn) { review = ReviewPayout(conn, p, economy); });
    nlohmann::json line = {{"id", p.id},           {"player", p.playerUuid},   {"amount", FormatMoney(p.amount)},
                           {"tier", p.tierKind},   {"tierIndex", p.tierIndex}, {"target", p.target},
                           {"channel", p.channel}, {"reportedLevel", p.reportedLevel},
                           {"createdMs", p.createdMs}};
    const auto details = sealer.Open(p.sealedDetails, p.playerUuid);
    if (details) {
      line["details"] = nlohmann::json::parse(*details, nullptr, false);
    } else {
      line["details"] = nullptr;
      line["error"] = "account details cannot be decrypted with this payout key";
    }
    const PayoutEvidence& e = review.evidence;
    nlohmann::json credits = nlohmann::json::object();
    for (const auto& [kind, cents] : e.creditsByKind) credits[kind] = FormatMoney(cents);
    // The two per-merge peaks are held in hundredths: 250 prints as 2.5.
    line["evidence"] = {
        {"accountAgeHours", e.accountAgeHours},
        {"loginDays", e.loginDays},
        {"countedMerges", e.countedMerges},
        {"cars2048", e.cars2048},
        {"creditsByKind", credits},
        {"debits", FormatMoney(e.debits)},
        {"ledgerMatchesBalance", e.ledgerMatchesBalance},
        {"refusals",
         {{"spins", e.refusedSpins}, {"cars2048", e.refusedCars2048}, {"levels", e.refusedLevels}, {"cash", e.refusedCash}}},
        {"nearestToBounds",
         {{"spinPointsPerMerge", e.peakSpinNeed / 100.0},
          {"expPerMerge", e.peakExpNeed / 100.0},
          {"fewestMergesBetween2048", e.leastCar2048Gap},
          {"mostCashInADay", FormatMoney(e.peakCashDay)}}},
        {"sameAddress", e.sameAddress},
        {"sameDevice", e.sameDevice}};
    line["doubtful"] = review.doubtful;
    // The replace handler puts a replacement character where text is not valid UTF-8; the default
    // one would throw and cut the list short at that payout.
    std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  return 0;
}

}  // namespace

// Returns 2 for bad options, 1 when the start or a payout mark fails, 0 otherwise.
int ServerMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const OptionsParse parsed = ParseServerOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "quaro-server: %s\n", parsed.error.c_str());
    return 2;
  }
  const ServerOptions& o = *parsed.options;
  // Reached only when the whole command line parses: `--help --port x` ends above with code 2.
  if (o.help) {
    std::fputs(ServerUsage().c_str(), stdout);
    return 0;
  }

  // Stop signals go to one waiting thread only; every thread made later inherits this mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Must come before OpenStore, since the PostgreSQL store starts worker threads. In a thread with
  // these signals unblocked, SIGTERM would take its default action and end the process without the
  // orderly stop below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  Economy economy = DefaultEconomy();
  if (!o.economyFile.empty()) {
    EconomyLoad load = LoadEconomyFile(o.economyFile);
    if (!load.economy) {
      std::fprintf(stderr, "quaro-server: %s\n", load.error.c_str());
      return 1;
    }
    economy = std::move(*load.economy);
  }

  std::unique_ptr<Store> store;
  std::optional<PayoutSealer> sealer;
  try {
    store = OpenStore(StoreOptions{o.db, o.dbConnections});
    // A new key cannot read the details of payouts sealed with a lost one: make one only for a
    // server that owes nothing yet, and never just to list or mark payouts.
    const bool canCreate = !o.listPayouts && !o.markPaid && store->PendingPayouts().empty();
    bool created = false;
    sealer.emplace(PayoutSealer::FromKeyFile(o.payoutKeyFile, &created, canCreate));
    if (created) std::fprintf(stderr, "quaro-server: created payout key %s; keep it safe and out of backups of the database\n", o.payoutKeyFile.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quaro-server: %s\n", error.what());
    return 1;
  }

  // With both payout options given, the listing wins and nothing is marked.
  if (o.listPayouts) return ListPayouts(*store, *sealer, economy);
  if (o.markPaid) {
    if (!store->MarkPayoutPaid(*o.markPaid, NowMs())) {
      std::fprintf(stderr, "quaro-server: no pending payout %lld\n", static_cast<long long>(*o.markPaid));
      return 1;
    }
    std::printf("payout %lld marked paid\n", static_cast<long long>(*o.markPaid));
    return 0;
  }

  AccessLog::Key logKey{};
  try {
    bool created = false;
    logKey = PayoutSealer::KeyFromFile(o.logKeyFile, "log key", &created);
    if (created) std::fprintf(stderr, "quaro-server: created log key %s\n", o.logKeyFile.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quaro-server: %s\n", error.what());
    return 1;
  }

  // -1 stands for a log turned off. ownLogFd marks a descriptor opened here, so standard output is
  // not closed at the end.
  int logFd = -1;
  bool ownLogFd = false;
  if (o.accessLog == "-") {
    logFd = STDOUT_FILENO;
  } else if (o.accessLog != "off") {
    logFd = ::open(o.accessLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (logFd < 0) {
      std::fprintf(stderr, "quaro-server: cannot open access log %s\n", o.accessLog.c_str());
      return 1;
    }
    ownLogFd = true;
  }

  int exitCode = 0;
  {
    // This block sets the lifetimes: frontend, service, limiter and log are destroyed at its end,
    // in that order, before the store is closed and the log descriptor released.
    AccessLog log(logFd, logKey);
    // The burst is twice the rate: at 4 a second a player may send 8 at once.
    RateLimiter limiter(o.rateLimit, o.rateLimit * 2);
    GameService service(*store, std::move(economy), limiter, *sealer, ServiceClock::System(), o.seed);
    HttpFrontend frontend(service, *store, log, o.http);
    int port = 0;
    try {
      port = frontend.Bind();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "quaro-server: %s%s\n", o.http.testClock ? "--test-clock: " : "", error.what());
      return 1;
    }
    if (o.http.testClock)
      std::fprintf(stderr,
                   "quaro-server: warning: --test-clock is on: a request's %s sets the server's time for it; not "
                   "for real players\n",
                   protocol::header::kTestTime);
    if (o.seed)
      std::fprintf(stderr, "quaro-server: amounts are drawn from seed %llu\n", static_cast<unsigned long long>(*o.seed));
    std::fprintf(stderr, "quaro-server: store %s, economy %s, %d threads, rate limit %g/s\n",
                 std::string(store->Kind()).c_str(), o.economyFile.empty() ? "built-in" : o.economyFile.c_str(),
                 o.http.threads, o.rateLimit);
    std::printf("listening on %s:%d\n", o.http.bind.c_str(), port);
    // Standard output into a pipe or file is buffered, so without the flush a script waiting for
    // the port would not see this line while the server runs.
    std::fflush(stdout);

    std::atomic<bool> finished{false};
    std::thread signalWaiter([&] {
      int received = 0;
      // The signals are blocked, so one sent during the start stays pending and is taken here as
      // soon as this thread waits.
      sigwait(&stopSignals, &received);
      // A stop that lands before the listener has started would be lost; repeat it until done.
      while (!finished.load()) {
        frontend.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    frontend.Run();
    // Set before the signal below, so a waiter woken by it skips the loop. A waiter already past
    // sigwait has SIGTERM blocked, so the extra signal does no harm.
    finished.store(true);
    // When the server stopped on its own, wake the waiter so it can finish.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    // The thread uses frontend and finished by reference, so it must end before they do.
    signalWaiter.join();
  }
  store.reset();  // drains and closes the database
  if (ownLogFd) ::close(logFd);
  std::printf("stopped\n");
  std::fflush(stdout);
  return exitCode;
}

}  // namespace server
