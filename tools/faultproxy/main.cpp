// quaro-faultproxy: the fault-injecting loopback proxy the soak puts between the games and the
// game server. Prints "listening on 127.0.0.1:PORT", writes its counts as one JSON line to
// --stats FILE every second and once more when SIGTERM or SIGINT stops it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/faultproxy/FaultProxy.h"

namespace {
// The handler only sets this flag, as little else is allowed inside a signal handler; main polls
// it and does the stopping and the last write itself.
volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

// Writes beside the target and renames over it, so a reader polling the file finds a whole line,
// old or new. The unnamed stream is destroyed at the end of its statement, which flushes and
// closes it before the rename. An empty path, the default, means no file.
void WriteStats(const std::string& path, const faultproxy::ProxyStats& stats) {
  if (path.empty()) return;
  const std::string tmp = path + ".tmp";
  std::ofstream(tmp) << stats.ToJson() << "\n";
  std::rename(tmp.c_str(), path.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  int port = 0, upstream = 0;
  double each = 0.02, slow = 0.005, slowSeconds = 11;
  uint64_t seed = 1, passFirst = 0;
  bool forward = false;
  std::string stats;
  // --fault NAME=P: one kind at its own chance (the others keep --fault-rate, or 0 once any is named).
  std::vector<std::pair<faultproxy::Fault, double>> named;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the option's argument by advancing the loop's own `i`, so the next round starts after
    // it. Call it once per option: a second call would consume the next argument too.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quaro-faultproxy: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--port") port = std::atoi(value().c_str());
    else if (a == "--upstream-port") upstream = std::atoi(value().c_str());
    else if (a == "--fault-rate") each = std::atof(value().c_str());
    else if (a == "--slow-rate") slow = std::atof(value().c_str());
    else if (a == "--slow-seconds") slowSeconds = std::atof(value().c_str());
    else if (a == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--stats") stats = value();
    else if (a == "--pass-first") passFirst = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--forward-per-player") forward = true;
    else if (a == "--fault") {
      const std::string spec = value();
      const auto eq = spec.find('=');
      bool known = false;
      // Starts at 1 to leave out None. Without a '=' the loop never runs, so `known` stays false
      // and the usage error follows. For "garbage=0.05", eq is 7 and the number is read from index
      // 8.
      for (int k = 1; k < static_cast<int>(faultproxy::Fault::Count) && eq != std::string::npos; ++k) {
        const auto kind = static_cast<faultproxy::Fault>(k);
        if (spec.substr(0, eq) != faultproxy::FaultName(kind)) continue;
        named.emplace_back(kind, std::atof(spec.c_str() + eq + 1));
        known = true;
      }
      if (!known) {
        std::fprintf(stderr, "quaro-faultproxy: --fault wants NAME=P with a fault's name (http500_after, ...)\n");
        return 2;
      }
    }
    else {
      std::fprintf(stderr,
                   "usage: quaro-faultproxy --upstream-port N [--port N] [--fault-rate P] [--slow-rate P]\n"
                   "                        [--slow-seconds S] [--seed S] [--stats FILE] [--pass-first N]\n"
                   "                        [--forward-per-player] [--fault NAME=P ...]\n"
                   "  Each request draws one fate: with chance P each of http500 (before or after the server\n"
                   "  worked), garbage, truncated, dropped (before or after); with the slow rate an answer\n"
                   "  S seconds late; otherwise it passes. A server that cannot be reached gives 502.\n"
                   "  The first N requests pass untouched. --forward-per-player adds an X-Forwarded-For\n"
                   "  address made from each request's app-uuid, so each player counts as its own address.\n"
                   "  --fault NAME=P (slow, http500_before, http500_after, garbage, truncated, dropped_before,\n"
                   "  dropped_after) gives one kind its own chance; once any is named, the others are off.\n");
      return 2;
    }
  }
  // Six kinds share `each` and slow has its own rate: the defaults give 0.02 * 6 + 0.005 = 0.125,
  // so 0.875 of requests pass. A missing or non-numeric upstream port is 0 and stops here.
  if (upstream <= 0 || each < 0 || slow < 0 || each * 6 + slow >= 1) {
    std::fprintf(stderr, "quaro-faultproxy: needs --upstream-port, and rates that leave room for passing requests\n");
    return 2;
  }
  auto rates = faultproxy::FaultRates::Uniform(each, slow);
  if (!named.empty()) {
    // Starting from zero drops --slow-rate as well as --fault-rate. A kind named twice takes its
    // last chance, but both count towards the sum.
    rates = faultproxy::FaultRates::Uniform(0, 0);
    double sum = 0;
    for (const auto& [kind, chance] : named) {
      rates.chance[static_cast<std::size_t>(kind)] = chance;
      sum += chance;
    }
    if (sum >= 1) {
      std::fprintf(stderr, "quaro-faultproxy: the named faults' chances must leave room for passing requests\n");
      return 2;
    }
  }
  rates.slowSeconds = slowSeconds;
  rates.passFirst = passFirst;
  rates.forwardPerPlayer = forward;
  faultproxy::FaultProxy proxy("127.0.0.1", upstream, rates, seed);
  std::string error;
  if (!proxy.Start(port, &error)) {
    std::fprintf(stderr, "quaro-faultproxy: %s\n", error.c_str());
    return 1;
  }
  // Set before the port is printed, so a script that waits for that line can already stop the
  // proxy with a signal and still get the final counts.
  std::signal(SIGTERM, &OnStop);
  std::signal(SIGINT, &OnStop);
  std::printf("listening on 127.0.0.1:%d\n", proxy.port());
  // Stdout into a pipe is buffered in full; without the flush a waiting script would not see the
  // port while the proxy runs.
  std::fflush(stdout);
  while (!g_stop) {
    WriteStats(stats, proxy.stats());
    // Ten short sleeps make up the second between writes, so a stop is noticed within about 100
    // ms.
    for (int i = 0; i < 10 && !g_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  proxy.Stop();
  WriteStats(stats, proxy.stats());
  return 0;
}
