#pragma once
// The eleven operations, independent of HTTP: a request (operation, body text, the two game
// headers) becomes an answer (HTTP status, body text, and what the access log may show).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/Economy.h"
#include "server/PayoutSealer.h"
#include "server/RateLimiter.h"
#include "server/Store.h"
#include "server/Wire.h"

namespace server {

struct ServiceRequest {
  wire::Operation op = wire::Operation::Logon;
  std::string_view body;
  std::string_view signCount;  // "ref-sign-count"; empty when absent
  std::string_view prdtCode;   // "ref-prdt-code"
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

class GameService {
 public:
  GameService(Store& store, Economy economy, RateLimiter& limiter, const PayoutSealer& sealer,
              ServiceClock clock = ServiceClock::System());

  ServiceAnswer Handle(const ServiceRequest& request);
  const Economy& economy() const { return _economy; }

  // The calendar day (days since 1970) that `nowMs` falls on, with the economy's offset.
  std::int32_t DayOf(std::int64_t nowMs) const;
  static bool IsPlayerId(std::string_view text);

 private:
  struct Context;
  ServiceAnswer Register(const wire::RequestBody& body, const ServiceRequest& request, std::int64_t nowMs);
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

  Store& _store;
  Economy _economy;
  RateLimiter& _limiter;
  const PayoutSealer& _sealer;
  ServiceClock _clock;
};

}  // namespace server
