/*
 * Turns the command line into a ServerOptions, or into the one message that says why it cannot.
 * Parsing goes left to right and stops at the first error; checks and defaults that depend on
 * several options wait until all arguments are read, so their order on the command line does not
 * matter. The two key file defaults form a chain, from the database to the payout key to the log
 * key. The usage text is kept by hand beside the parser, so a changed default or range has to be
 * changed in both.
 */
#include "server/ServerOptions.h"

#include <charconv>

#include "protocol/Protocol.h"

namespace server {
namespace {

// Accepts a whole decimal number within min and max, and nothing around it. from_chars stops at
// the first character it cannot use, so the test that it reached the end is what refuses "80x"; a
// leading space or plus sign fails too, and a number too large for long long fails through ec.
// `out` may be changed even on false: "70000" for a port leaves 70000 there, so use it only after
// true.
bool ToInt(const std::string& text, long long min, long long max, long long& out) {
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && out >= min && out <= max;
}

}  // namespace

// The raw string is broken where a header name or the base path goes in, so those follow the
// protocol's constants. The numbers in it are plain text and do not follow ServerOptions.
std::string ServerUsage() {
  return R"(quaro-server: the Quaro game server

Usage: quaro-server [options]

  --port N            TCP port to listen on (default 8080; 0 picks a free port and prints it)
  --bind ADDR         address to listen on (default 127.0.0.1; put TLS in front, see server/README.md)
  --db URL            sqlite:PATH (default sqlite:quaro-server.db) or postgresql://user@host:port/dbname
  --db-connections N  PostgreSQL connections the server keeps open (default 16)
  --economy FILE      economy file (JSON); without it the built-in economy, equal to server/economy/default.json
  --threads N         HTTP event-loop threads (default 4); a request waiting for the database holds
                      none of them, so a few serve thousands of connections
  --keep-alive N      requests served on one connection before it is closed (default 0: no limit;
                      a connection idle for 5 s is closed)
  --max-connections N
                      connections open at once (default 10000); then a new one closes the one
                      idle the longest (never one with a request in progress), or is closed at
                      once when none is idle
  --connections-per-address N
                      connections open at once from one client address (default 256; 0: no limit);
                      behind a proxy on this host every client has the proxy's address
  --forwarded-for     behind a proxy on this host: take the client's address from the last entry
                      of )" + std::string(protocol::header::kForwardedFor) + R"( on requests from loopback (for the per-address limits)
  --metrics-from A,B  addresses that may read GET /metrics (default: loopback only)
  --rate-limit N      crediting requests per player and second, bursts up to 2N (default 4; 0 turns it off)
  --payout-key FILE   key that encrypts withdrawal account details; created when missing
                      (default: PATH.payout-key beside a SQLite file, else ./quaro-payout.key)
  --log-key FILE      key of the player tags in the access log; created when missing
                      (default: quaro-log.key in the payout key's folder)
  --access-log FILE   where the access log goes: '-' standard output (default), 'off', or a file
  --list-payouts      print the pending payouts with their account details as JSON lines, then exit
  --mark-paid ID      mark pending payout ID as paid, then exit
  --test-clock        for tests of a game on a virtual calendar: a request's )" + std::string(protocol::header::kTestTime) + R"( header
                      (unix seconds) is the server's "now" for it (login days, account age); loopback
                      --bind only; never for real players
  --seed N            with --test-clock only: the server's random amounts (merge rewards, offers,
                      lucky draws) are drawn from N, the player and its own count of merges or
                      spins, so a run against a fresh server repeats to the cent
  --bench-trivial     also answer POST )" + std::string(protocol::kBasePath) + R"(/bench/trivial without the store (for benchmarks)
  --help              print this text

The game's operations are POST )" + std::string(protocol::kBasePath) + R"(/pop/...; GET /healthz answers 200 while the store can
commit, 503 when it cannot; GET /metrics is for Prometheus (see server/README.md).
SIGTERM or SIGINT stops the server after the requests in progress.
)";
}

// Matches the prefix at position 0 only. "sqlite:/var/q.db" gives "/var/q.db.payout-key"; any
// other URL gives a name relative to the working directory, as there is no database file to put
// the key beside.
std::string DefaultPayoutKeyFile(const std::string& db) {
  if (db.rfind("sqlite:", 0) == 0) return db.substr(7) + ".payout-key";
  return "quaro-payout.key";
}

// Keeps the folder with its slash: "/var/q.db.payout-key" gives "/var/quaro-log.key". A name
// without a slash gives plain "quaro-log.key", in the working directory.
std::string DefaultLogKeyFile(const std::string& payoutKeyFile) {
  const auto slash = payoutKeyFile.rfind('/');
  return (slash == std::string::npos ? std::string() : payoutKeyFile.substr(0, slash + 1)) + "quaro-log.key";
}

// On success `options` is set and `error` stays empty; on failure it is the other way round, so
// callers test `options`. A single-valued option given twice keeps its last value.
OptionsParse ParseServerOptions(const std::vector<std::string>& args) {
  OptionsParse result;
  ServerOptions o;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument whatever it looks like, which lets "-" through as a value. It moves
    // the loop's own index, so the value is not read again as an option; false means the command
    // line ended.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    long long number = 0;
    // Parsing goes on after this, so a later mistake is still reported instead of the help.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--port") {
      if (!value(text) || !ToInt(text, 0, 65535, number)) return fail("--port needs a port number 0-65535");
      // The range just checked keeps the cast to int lossless, as it does for the other counts
      // below.
      o.http.port = static_cast<int>(number);
    } else if (arg == "--bind") {
      if (!value(o.http.bind) || o.http.bind.empty()) return fail("--bind needs an address");
    } else if (arg == "--db") {
      // Only the presence of a value is checked here; the URL itself goes to OpenStore as given.
      if (!value(o.db)) return fail("--db needs sqlite:PATH or postgresql://…");
    } else if (arg == "--db-connections") {
      if (!value(text) || !ToInt(text, 1, 1024, number)) return fail("--db-connections needs a number 1-1024");
      o.dbConnections = static_cast<int>(number);
    } else if (arg == "--economy") {
      if (!value(o.economyFile) || o.economyFile.empty()) return fail("--economy needs a file");
    } else if (arg == "--threads") {
      if (!value(text) || !ToInt(text, 1, 1024, number)) return fail("--threads needs a number 1-1024");
      o.http.threads = static_cast<int>(number);
    } else if (arg == "--keep-alive") {
      if (!value(text) || !ToInt(text, 0, 100000, number)) return fail("--keep-alive needs a number 0-100000");
      o.http.keepAliveMax = static_cast<int>(number);
    } else if (arg == "--max-connections") {
      if (!value(text) || !ToInt(text, 1, 1000000, number)) return fail("--max-connections needs a number 1-1000000");
      o.http.maxConnections = static_cast<int>(number);
    } else if (arg == "--connections-per-address") {
      if (!value(text) || !ToInt(text, 0, 1000000, number))
        return fail("--connections-per-address needs a number 0-1000000");
      o.http.maxPerAddress = static_cast<int>(number);
    } else if (arg == "--rate-limit") {
      if (!value(text) || !ToInt(text, 0, 1000000, number)) return fail("--rate-limit needs a number 0-1000000");
      o.rateLimit = static_cast<double>(number);
    } else if (arg == "--payout-key") {
      if (!value(o.payoutKeyFile) || o.payoutKeyFile.empty()) return fail("--payout-key needs a file");
    } else if (arg == "--log-key") {
      if (!value(o.logKeyFile) || o.logKeyFile.empty()) return fail("--log-key needs a file");
    } else if (arg == "--access-log") {
      // ServerMain gives "-" and "off" their meaning by exact match, so a file of that name needs
      // a path such as "./off".
      if (!value(o.accessLog) || o.accessLog.empty()) return fail("--access-log needs '-', 'off' or a file");
    } else if (arg == "--list-payouts") {
      o.listPayouts = true;
    } else if (arg == "--mark-paid") {
      if (!value(text) || !ToInt(text, 1, INT64_MAX, number)) return fail("--mark-paid needs a payout id");
      o.markPaid = number;
    } else if (arg == "--metrics-from") {
      if (!value(text) || text.empty()) return fail("--metrics-from needs addresses separated by commas");
      std::size_t start = 0;
      // Each round takes the text up to the next comma, or to the end when none is left, and skips
      // empty pieces: "A,,B" adds A and B. The last round sets start past the size, which ends the
      // loop. Repeating the option adds to the list.
      while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) o.http.metricsFrom.push_back(text.substr(start, comma - start));
        start = comma + 1;
      }
    } else if (arg == "--forwarded-for") {
      o.http.trustForwardedFor = true;
    } else if (arg == "--test-clock") {
      o.http.testClock = true;
    } else if (arg == "--seed") {
      // The upper limit is that of the signed type ToInt reads, though the seed is stored
      // unsigned.
      if (!value(text) || !ToInt(text, 0, INT64_MAX, number)) return fail("--seed needs a number 0-9223372036854775807");
      o.seed = static_cast<std::uint64_t>(number);
    } else if (arg == "--bench-trivial") {
      o.http.benchTrivial = true;
    } else {
      return fail("unknown option " + arg + " (see --help)");
    }
  }
  // Amounts a player could foretell are for tests alone, like the clock they come with.
  if (o.seed && !o.http.testClock) return fail("--seed is for a server on its test clock: add --test-clock");
  // Filled in after the loop because --db may come after other options. The payout key must be
  // settled first, since the log key's default takes its folder: --payout-key /k/p.key alone puts
  // the log key at /k/quaro-log.key.
  if (o.payoutKeyFile.empty()) o.payoutKeyFile = DefaultPayoutKeyFile(o.db);
  if (o.logKeyFile.empty()) o.logKeyFile = DefaultLogKeyFile(o.payoutKeyFile);
  result.options = std::move(o);
  return result;
}

}  // namespace server
