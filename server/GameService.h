#pragma once
// The eleven operations, independent of HTTP: a request (operation, body text, the two game
// headers) becomes an answer (HTTP status, body text, and what the access log may show). The
// answer comes back through a callback, once the store has made the change durable, so the
// network threads never wait for the disk.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/AmountDraws.h"
#include "server/Economy.h"
#include "server/KeysInFlight.h"
#include "server/PayoutSealer.h"
#include "server/RateLimiter.h"
#include "server/SqlPlayerOps.h"
#include "server/Store.h"
#include "server/Wire.h"

namespace server {

struct ServiceRequest {
  wire::Operation op = wire::Operation::Logon;
  std::string_view body;
  std::string_view signCount;  // "ref-sign-count"; empty when absent
  std::string_view prdtCode;   // "ref-prdt-code"
  std::string_view clientAddress;  // where the request came from, for the registration limit
  // Where the answer to a stored change is written: the caller's thread of choice (the
  // connection's event loop). Empty: on the store's own answering thread.
  std::function<void(std::function<void()>)> finishOn;
  // The request's own "now" (milliseconds since 1970), from a test clock; empty: the service's clock.
  std::optional<std::int64_t> nowMs;
  // The Idempotency-Key header's value; empty when the request carries none.
  std::optional<std::string_view> idempotencyKey;
};

struct ServiceAnswer {
  int status = 200;
  std::string body;
  std::string resCode;
  std::string playerUuid;  // the server's own id, for the access log; empty when none
};

struct ServiceClock {
  std::function<std::int64_t()> nowMs;         // wall clock, milliseconds since 1970
  std::function<double()> steadySeconds;       // for the rate limit
  static ServiceClock System();
};

using AnswerCallback = std::function<void(ServiceAnswer)>;

class GameService {
 public:
  // `drawSeed`: the amounts are drawn from an engine started from it (a server on its test clock
  // only); without it, from the system's random source.
  GameService(Store& store, Economy economy, RateLimiter& limiter, const PayoutSealer& sealer,
              ServiceClock clock = ServiceClock::System(), std::optional<std::uint64_t> drawSeed = std::nullopt);
  // Waits until every request handed in has been answered.
  ~GameService();
  GameService(const GameService&) = delete;
  GameService& operator=(const GameService&) = delete;

  // Answers `request` through `reply` exactly once: at once on the calling thread when no store
  // work is needed (a bad body, an unknown-player id that is not even an id, ...), otherwise
  // later on the store's thread once the change is durable. The views in `request` need to live
  // only for the length of this call. Safe to call from many threads at once.
  void Handle(const ServiceRequest& request, AnswerCallback reply);
  // Waits for the answer; for tests and tools. Never call it from a store thread.
  ServiceAnswer Handle(const ServiceRequest& request);
  const Economy& economy() const { return _economy; }
  // Told, on the store's answering thread, whether each request handed to the store committed;
  // cheap and never throwing. Set before the first request.
  void ObserveCommits(std::function<void(bool committed)> observer) { _observeCommits = std::move(observer); }

  // Claims refused by the checks against the merges counted, since the start, by check.
  struct ClaimRefusals {
    std::uint64_t spins = 0;     // a lucky-draw spin the counted merges cannot have earned
    std::uint64_t cars2048 = 0;  // a 2048 car with too few counted merges since the last
    std::uint64_t levels = 0;    // a withdrawal's level beyond the counted merges' experience
    std::uint64_t cash = 0;      // a credit past the day's cash per player
  };
  ClaimRefusals Refusals() const;

  // The calendar day (days since 1970) that `nowMs` falls on, with the economy's offset.
  std::int32_t DayOf(std::int64_t nowMs) const;
  static bool IsPlayerId(std::string_view text);

 private:
  struct Context;
  void Register(wire::RequestBody body, const ServiceRequest& request, std::int64_t nowMs, AnswerCallback reply);
  void Work(Context& ctx, SqlConnection& conn);
  void Finish(Context& ctx, std::exception_ptr error);
  void Started();
  void Answered();
  // Sends the answer of a request handed to the store and counts it answered.
  void Reply(AnswerCallback& reply, ServiceAnswer answer);
  void Apply(Context& ctx, PlayerTx& tx);
  void TierList(Context& ctx, PlayerTx& tx);
  void Withdraw(Context& ctx, PlayerTx& tx);
  void LuckyDraw(Context& ctx, PlayerTx& tx);
  void MergeOffer(Context& ctx, PlayerTx& tx);
  void MergeClaim(Context& ctx, PlayerTx& tx);
  void MergeDirect(Context& ctx, PlayerTx& tx);
  void NewPlayerReward(Context& ctx, PlayerTx& tx);
  void Car2048(Context& ctx, PlayerTx& tx);
  void Reset(Context& ctx, PlayerTx& tx);
  // Whether a credit of `amount` fits the player's cash of the day; refuses the request if not.
  bool CashFits(Context& ctx, PlayerRow& p, Cents amount);
  // The answer's text, from what the transaction decided.
  ServiceAnswer Compose(const Context& ctx, std::string playerUuid) const;
  // Now and then clears out the keys past their window, in a job of its own.
  void ForgetOldKeys();

  Store& _store;
  Economy _economy;
  RateLimiter& _limiter;
  const PayoutSealer& _sealer;
  ServiceClock _clock;
  AmountDraws _draws;  // seeded only for a server on its test clock
  std::function<void(bool)> _observeCommits;
  // Requests handed to the store and not yet answered; the service outlives all of them.
  std::atomic<std::size_t> _inFlight{0};
  std::mutex _inFlightMutex;
  std::condition_variable _allAnswered;
  // Keyed requests handed in and not yet answered: a repeat meanwhile gets 409.
  KeysInFlight _keysInFlight;
  // When the next clearing out of old keys is due (steady seconds); claimed by one thread.
  std::atomic<double> _nextForget{0};
  // Counted when the refusal is answered, so a request whose work ran twice counts once.
  std::atomic<std::uint64_t> _refusedSpins{0}, _refusedCars2048{0}, _refusedLevels{0}, _refusedCash{0};
  sql::KeySweep _keySweep;  // the job clearing out old keys is its only user
};

}  // namespace server
