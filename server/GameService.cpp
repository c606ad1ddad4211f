#include "server/GameService.h"

#include <algorithm>
#include <charconv>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <type_traits>
#include <variant>

#include "server/Fnv.h"
#include "server/GameServiceContext.h"
#include "server/SqlPlayerOps.h"

namespace server {
namespace {

using wire::Operation;
namespace code = wire::code;
namespace withdrawal = wire::withdrawal;

constexpr std::size_t kMaxHeaderText = 128;

std::string NewPlayerId() {
  std::random_device device;
  unsigned char bytes[16];
  for (int i = 0; i < 16; i += 4) {
    const auto word = device();
    for (int j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// What a keyed request asked, so a repeat with another body is told apart: FNV-1a over the
// operation, the body and, for a registration, the two headers it keeps.
std::int64_t Fingerprint(Operation op, std::string_view body, std::string_view signCount = {},
                         std::string_view prdtCode = {}) {
  std::uint64_t hash = kFnvStart;
  // Each text ends with a separator no text byte equals in this position.
  auto add = [&](std::string_view text) { hash = Fnv1a("\xff", Fnv1a(text, hash)); };
  add(wire::PathOf(op));
  add(body);
  add(signCount);
  add(prdtCode);
  return static_cast<std::int64_t>(hash);
}

constexpr std::int64_t kKeyWindowMs = std::int64_t{protocol::idempotency::kKeyWindowHours} * 3600000;
// Keys cleared out per job, and how often a job runs: soon again while old keys remain.
constexpr std::int64_t kForgetBatch = 5000;
constexpr double kForgetEverySeconds = 30;
constexpr double kForgetBehindSeconds = 0.5;


}  // namespace

ServiceClock ServiceClock::System() {
  ServiceClock clock;
  clock.nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  clock.steadySeconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  return clock;
}

// The payload of a keyed request's answer in short, as it is kept with its key: a letter and its
// numbers in cents ("p74 1074"), or "s" and the text. Written out again by the same code, a
// repeat is the first answer byte for byte. The two reads (configuration, tiers) are never kept.
std::string ShortPayload(const Payload& payload) {
  return std::visit(
      [](const auto& data) -> std::string {
        using Data = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<Data, std::string>)
          return "s" + data;
        else if constexpr (std::is_same_v<Data, PaidAnswer>)
          return "p" + std::to_string(data.amount) + " " + std::to_string(data.balance);
        else if constexpr (std::is_same_v<Data, OfferAnswer>)
          return "o" + std::to_string(data.amount);
        else if constexpr (std::is_same_v<Data, DrawAnswer>)
          return "d" + std::to_string(data.amount) + " " + std::to_string(data.balance) + " " +
                 std::to_string(data.spin);
        else if constexpr (std::is_same_v<Data, wire::UploadQuaroS2CData>)
          return "u" + std::to_string(data.allSpActs) + " " + std::to_string(data.todSpActs);
        else
          return "";
      },
      payload);
}

std::optional<Payload> LongPayload(std::string_view text) {
  if (text.empty()) return Payload{std::monostate{}};
  const char kind = text.front();
  text.remove_prefix(1);
  if (kind == 's') return Payload{std::string(text)};
  std::int64_t n[3] = {0, 0, 0};
  std::size_t count = 0;
  while (!text.empty() && count < 3) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n[count]);
    if (ec != std::errc()) return std::nullopt;
    ++count;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
  if (kind == 'p' && count == 2) return Payload{PaidAnswer{n[0], n[1]}};
  if (kind == 'o' && count == 1) return Payload{OfferAnswer{n[0]}};
  if (kind == 'd' && count == 3) return Payload{DrawAnswer{n[0], n[1], i32(n[2])}};
  if (kind == 'u' && count == 2) return Payload{wire::UploadQuaroS2CData{i32(n[0]), i32(n[1])}};
  return std::nullopt;
}


namespace {

ServiceAnswer Failure(int status, std::string_view resCode, std::string message, std::int64_t nowMs,
                      std::string playerUuid = {}) {
  ServiceAnswer out;
  out.status = status;
  out.resCode = std::string(resCode);
  out.body = wire::WriteAnswer(wire::S2CBase{out.resCode, std::move(message), nowMs});
  out.playerUuid = std::move(playerUuid);
  return out;
}

// A refused configuration request still carries the configuration: the game stores whatever
// answer it gets as its configuration, and defaults would overwrite the operator's values.
ServiceAnswer UnknownPlayer(Operation op, const Economy& economy, std::int64_t nowMs, std::string playerUuid = {}) {
  if (op != Operation::Config) return Failure(200, code::kUnknownPlayer, "unknown player", nowMs, std::move(playerUuid));
  ServiceAnswer out;
  out.resCode = std::string(code::kUnknownPlayer);
  out.body = wire::WriteAnswer(wire::S2CBase{out.resCode, "unknown player", nowMs}, economy.config);
  out.playerUuid = std::move(playerUuid);
  return out;
}

ServiceAnswer KeyFailure(bool inProgress, std::int64_t nowMs, std::string playerUuid = {}) {
  if (inProgress)
    return Failure(protocol::idempotency::kInProgressStatus, code::kKeyInProgress,
                   "this request is still being worked on; ask again shortly", nowMs, std::move(playerUuid));
  return Failure(protocol::idempotency::kOtherBodyStatus, code::kKeyReused,
                 "this Idempotency-Key was used with another request", nowMs, std::move(playerUuid));
}

ServiceAnswer StoreFailure(Operation op, std::exception_ptr error, std::int64_t nowMs, std::string playerUuid = {}) {
  std::string why = "unknown failure";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    why = failure.what();
  } catch (...) {
  }
  std::fprintf(stderr, "quaro-server: %s failed: %s\n", std::string(wire::PathOf(op)).c_str(), why.c_str());
  return Failure(500, code::kServerError, "the server could not store this request; try again", nowMs,
                 std::move(playerUuid));
}

}  // namespace

GameService::GameService(Store& store, Economy economy, RateLimiter& limiter, const PayoutSealer& sealer,
                         ServiceClock clock, std::optional<std::uint64_t> drawSeed)
    : _store(store),
      _economy(std::move(economy)),
      _limiter(limiter),
      _sealer(sealer),
      _clock(std::move(clock)),
      _draws(drawSeed) {}

GameService::~GameService() {
  std::unique_lock lock(_inFlightMutex);
  _allAnswered.wait(lock, [&] { return _inFlight.load() == 0; });
}

std::int32_t GameService::DayOf(std::int64_t nowMs) const {
  const std::int64_t shifted = nowMs + static_cast<std::int64_t>(_economy.dayOffsetMinutes) * 60000;
  const std::int64_t day = shifted >= 0 ? shifted / 86400000 : (shifted - 86399999) / 86400000;
  return static_cast<std::int32_t>(day);
}

bool GameService::IsPlayerId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void GameService::Started() { _inFlight.fetch_add(1); }

void GameService::Answered() {
  // Under the lock, so the destructor cannot return between the count and the notification.
  std::lock_guard lock(_inFlightMutex);
  if (_inFlight.fetch_sub(1) == 1) _allAnswered.notify_all();
}

ServiceAnswer GameService::Handle(const ServiceRequest& request) {
  // The callback holds the promise too: this thread may return the moment the answer is set,
  // while the store's thread is still inside the callback.
  auto answered = std::make_shared<std::promise<ServiceAnswer>>();
  std::future<ServiceAnswer> answer = answered->get_future();
  Handle(request, [answered](ServiceAnswer out) { answered->set_value(std::move(out)); });
  return answer.get();
}

void GameService::Reply(AnswerCallback& reply, ServiceAnswer answer) {
  struct Count {
    GameService& service;
    ~Count() { service.Answered(); }
  } count{*this};
  reply(std::move(answer));
}

void GameService::Handle(const ServiceRequest& request, AnswerCallback reply) {
  std::int64_t nowMs = 0;
  std::optional<ServiceAnswer> atOnce;
  std::unique_ptr<Context> ctx;
  std::optional<wire::RequestBody> registration;
  try {
    nowMs = request.nowMs ? *request.nowMs : _clock.nowMs();
    wire::BodyParse parsed = wire::ParseRequestBody(request.body);
    const bool keyed = request.idempotencyKey && protocol::idempotency::ChangesState(request.op);
    if (request.idempotencyKey && !protocol::idempotency::IsValidKey(*request.idempotencyKey)) {
      atOnce = Failure(400, code::kBadRequest, "the Idempotency-Key must be 1 to 255 visible ASCII characters", nowMs);
    } else if (!parsed.body) {
      atOnce = Failure(400, code::kBadRequest, parsed.error, nowMs);
    } else if (!wire::IsUtf8(request.signCount) || !wire::IsUtf8(request.prdtCode)) {
      // The game sends these as text; PostgreSQL refuses bytes that are not, and a refusal by
      // the store would tell the game to try the same request again.
      atOnce = Failure(400, code::kBadRequest, "ref-sign-count and ref-prdt-code must be UTF-8 text", nowMs);
    } else if (request.op == Operation::Logon) {
      registration = std::move(parsed.body);
    } else if (!parsed.body->appUuid || !IsPlayerId(*parsed.body->appUuid)) {
      atOnce = UnknownPlayer(request.op, _economy, nowMs);
    } else if (request.op == Operation::MergeClaim && parsed.body->actType && *parsed.body->actType != 0 &&
               *parsed.body->actType != 1) {
      atOnce = Failure(400, code::kBadRequest, "act-type must be 0 or 1", nowMs, *parsed.body->appUuid);
    } else if (request.op == Operation::LuckyDraw && (!parsed.body->rdmCount || *parsed.body->rdmCount < 1)) {
      atOnce = Failure(400, code::kBadRequest, "rdmCount must be a spin count of 1 or more", nowMs,
                       *parsed.body->appUuid);
    } else {
      ctx = std::make_unique<Context>();
      ctx->op = request.op;
      ctx->body = std::move(*parsed.body);
      ctx->signCount = std::string(request.signCount);
      ctx->nowMs = nowMs;
      ctx->today = DayOf(nowMs);
      ctx->finishOn = request.finishOn;
      if (keyed) {
        ctx->key = std::string(*request.idempotencyKey);
        ctx->fingerprint = Fingerprint(request.op, request.body);
        ctx->keyTag = _keysInFlight.Tag(*ctx->body.appUuid, ctx->key);
        ctx->playerTag = sql::PlayerKeyTag(*ctx->body.appUuid);
      }
      ctx->reply = std::move(reply);
    }
  } catch (const std::exception&) {
    ctx.reset();
    registration.reset();
    atOnce = StoreFailure(request.op, std::current_exception(), nowMs);
  }
  // Keys are cleared out by the real clock: requests on a test clock carry times of their own.
  if (!request.nowMs) ForgetOldKeys();
  if (registration) return Register(std::move(*registration), request, nowMs, std::move(reply));
  if (!ctx) {
    // Outside the try: a throwing callback must not be answered a second time.
    if (atOnce) reply(std::move(*atOnce));
    return;
  }
  if (!ctx->key.empty() && !_keysInFlight.Start(ctx->keyTag))
    return ctx->reply(KeyFailure(true, nowMs, *ctx->body.appUuid));
  // From here the store owns the request: `done` runs exactly once and frees it.
  Started();
  Context* owned = ctx.release();
  _store.SubmitForPlayer(*owned->body.appUuid, [this, owned](SqlConnection& conn) { Work(*owned, conn); },
                         [this, owned](std::exception_ptr error) {
                           if (!owned->finishOn) return Finish(*owned, error);
                           // Writing the answer is left to the caller's thread; Finish frees the request.
                           const auto finishOn = owned->finishOn;
                           finishOn([this, owned, error] { Finish(*owned, error); });
                         });
}

void GameService::Work(Context& ctx, SqlConnection& conn) {
  ctx.signOk = true;
  ctx.limited = false;
  ctx.keyConflict = false;
  ctx.refused = Context::Refused::None;
  // The key is looked up in the same exchange as the player's row.
  if (!ctx.key.empty()) sql::ReadRequestKeyAhead(conn, ctx.key, ctx.playerTag);
  ctx.found = sql::RunOnPlayer(conn, *ctx.body.appUuid, ctx.nowMs, [this, &ctx, &conn](PlayerTx& tx) {
    // The caller names its player; the sign count captured at registration proves it.
    if (tx.Player().signCount != ctx.signCount) {
      ctx.signOk = false;
      return;
    }
    // A key answered before: the same answer again, or a refusal when it asked something else.
    // Either way nothing changes, and the rate limit does not count it.
    bool replaceKey = false;
    if (!ctx.key.empty()) {
      if (const auto kept = sql::FindRequestKey(conn, ctx.key, ctx.playerTag)) {
        if (kept->createdMs > ctx.nowMs - kKeyWindowMs) {
          if (!sql::SameFingerprint(kept->fingerprint, ctx.fingerprint)) {
            ctx.keyConflict = true;
            return;
          }
          std::optional<Payload> payload = LongPayload(kept->payload);
          if (!payload) throw StoreError("a kept answer cannot be read");
          ctx.base = wire::S2CBase{kept->resCode, kept->resMsg, kept->createdMs};
          ctx.payload = std::move(*payload);
          return;
        }
        replaceKey = true;  // past its window: a new request
      }
    }
    // Counted only for the real player, so nobody can use up another player's allowance; and
    // once, however often the store runs this work.
    if (!ctx.limitCounted) {
      ctx.limitCounted = true;
      ctx.limitRefused = wire::IsCrediting(ctx.op) && !_limiter.Allow(*ctx.body.appUuid, _clock.steadySeconds());
    }
    if (ctx.limitRefused) {
      ctx.limited = true;
      return;
    }
    ctx.base = wire::S2CBase{std::string(code::kSuccess), "", ctx.nowMs};
    ctx.payload = std::monostate{};
    Apply(ctx, tx);
    if (ctx.key.empty()) return;
    // The answer is kept with the work it answers, in one transaction.
    sql::KeepRequestKey(conn, ctx.key, ctx.playerTag,
                        sql::KeptAnswer{ctx.fingerprint, ctx.base.resCode, ctx.base.resMsg, ShortPayload(ctx.payload),
                                        ctx.nowMs},
                        replaceKey);
  });
}

GameService::ClaimRefusals GameService::Refusals() const {
  return ClaimRefusals{_refusedSpins.load(std::memory_order_relaxed), _refusedCars2048.load(std::memory_order_relaxed),
                       _refusedLevels.load(std::memory_order_relaxed), _refusedCash.load(std::memory_order_relaxed)};
}

void GameService::ForgetOldKeys() {
  const double now = _clock.steadySeconds();
  double due = _nextForget.load(std::memory_order_relaxed);
  if (now < due) return;
  // One thread takes the turn; the job sets the next one when it is done.
  if (!_nextForget.compare_exchange_strong(due, now + 3600)) return;
  const std::int64_t beforeMs = _clock.nowMs() - kKeyWindowMs;
  auto forgotten = std::make_shared<std::int64_t>(0);
  Started();
  // One job at a time, so the sweep is only ever touched by one.
  _store.Submit([this, beforeMs, forgotten](SqlConnection& conn) {
                  sql::KeySweep sweep = _keySweep;
                  *forgotten = sql::ForgetRequestKeys(conn, beforeMs, kForgetBatch, sweep);
                  _keySweep = std::move(sweep);  // kept only once the job has run to its end
                },
                [this, forgotten](std::exception_ptr error) {
                  const bool behind = !error && *forgotten >= kForgetBatch;
                  _nextForget.store(_clock.steadySeconds() + (behind ? kForgetBehindSeconds : kForgetEverySeconds));
                  Answered();
                });
}

ServiceAnswer GameService::Compose(const Context& ctx, std::string playerUuid) const {
  ServiceAnswer out;
  out.body = std::visit(
          [&](const auto& data) {
            using Data = std::decay_t<decltype(data)>;
            if constexpr (std::is_same_v<Data, std::monostate>)
              return wire::WriteAnswer(ctx.base);
            else if constexpr (std::is_same_v<Data, ConfigAnswer>)
              return wire::WriteAnswer(ctx.base, _economy.config);
            else if constexpr (std::is_same_v<Data, std::string>)
              return wire::WriteAnswer(ctx.base, std::string_view(data));
            else if constexpr (std::is_same_v<Data, PaidAnswer>)
              return wire::WriteAnswer(
                  ctx.base, wire::MergeRewardGetQuaroS2CData{FormatMoney(data.amount), FormatMoney(data.balance)});
            else if constexpr (std::is_same_v<Data, OfferAnswer>)
              return wire::WriteAnswer(ctx.base, wire::MergeRewardQuaroS2CData{FormatMoney(data.amount)});
            else if constexpr (std::is_same_v<Data, DrawAnswer>)
              return wire::WriteAnswer(
                  ctx.base, wire::LuckyDrawQuaroS2CData{FormatMoney(data.amount), FormatMoney(data.balance), data.spin});
            else
              return wire::WriteAnswer(ctx.base, data);
          },
          ctx.payload);
  out.resCode = ctx.base.resCode;
  out.playerUuid = std::move(playerUuid);
  return out;
}

void GameService::Finish(Context& ctx, std::exception_ptr error) {
  const std::unique_ptr<Context> owned(&ctx);
  // Answered either way: a repeat of the key from now on is served from the store.
  if (!ctx.key.empty()) _keysInFlight.End(ctx.keyTag);
  if (_observeCommits) _observeCommits(error == nullptr);
  std::optional<ServiceAnswer> out;
  try {
    std::string uuid = std::move(*ctx.body.appUuid);
    if (error) {
      out = StoreFailure(ctx.op, error, ctx.nowMs, std::move(uuid));
    } else if (!ctx.found || !ctx.signOk) {
      out = UnknownPlayer(ctx.op, _economy, ctx.nowMs, std::move(uuid));
    } else if (ctx.keyConflict) {
      out = KeyFailure(false, ctx.nowMs, std::move(uuid));
    } else if (ctx.limited) {
      out = Failure(200, code::kRateLimited, "too many requests, try again shortly", ctx.nowMs, std::move(uuid));
    } else {
      out = Compose(ctx, std::move(uuid));
      switch (ctx.refused) {
        case Context::Refused::None: break;
        case Context::Refused::Spin: _refusedSpins.fetch_add(1, std::memory_order_relaxed); break;
        case Context::Refused::Car2048: _refusedCars2048.fetch_add(1, std::memory_order_relaxed); break;
        case Context::Refused::Level: _refusedLevels.fetch_add(1, std::memory_order_relaxed); break;
        case Context::Refused::Cash: _refusedCash.fetch_add(1, std::memory_order_relaxed); break;
      }
    }
  } catch (const std::exception&) {
    out.emplace();
    out->status = 500;
    out->resCode = std::string(code::kServerError);
  }
  // The service may be gone once this returns: nothing of it is touched afterwards.
  Reply(ctx.reply, std::move(*out));
}

void GameService::Register(wire::RequestBody body, const ServiceRequest& request, std::int64_t nowMs,
                           AnswerCallback reply) {
  if (request.signCount.size() > kMaxHeaderText || request.prdtCode.size() > kMaxHeaderText ||
      (body.prdCode && body.prdCode->size() > kMaxHeaderText))
    return reply(Failure(400, code::kBadRequest, "a registration value is too long", nowMs));
  struct Registration {
    PlayerRow row;
    std::string address;
    std::int64_t nowMs = 0;
    bool limited = false;
    AnswerCallback reply;
    std::string key;  // the Idempotency-Key, when one came
    std::uint64_t keyTag = 0;
    std::int64_t fingerprint = 0;
    bool keyConflict = false;
    std::optional<sql::KeptAnswer> repeated;  // the first answer to the key
  };
  std::unique_ptr<Registration> registration;
  try {
    const std::int32_t today = DayOf(nowMs);
    registration = std::make_unique<Registration>();
    PlayerRow& row = registration->row;
    row.uuid = NewPlayerId();
    row.signCount = std::string(request.signCount);
    row.prdtCode = std::string(request.prdtCode);
    row.prdCode = body.prdCode.value_or("");
    row.createdMs = nowMs;
    row.loginDays = 1;
    row.lastDay = today;
    row.firstDay = today;
    row.mergeDay = today;
    row.cars2048Day = today;
    row.addressTag = std::string(request.clientAddress);
    registration->nowMs = nowMs;
    registration->address = std::string(request.clientAddress);
    if (request.idempotencyKey) {
      // A registration has no player yet; the device's headers are part of what it asked.
      registration->key = std::string(*request.idempotencyKey);
      registration->keyTag = _keysInFlight.Tag("", registration->key);
      registration->fingerprint = Fingerprint(Operation::Logon, request.body, request.signCount, request.prdtCode);
    }
  } catch (const std::exception&) {
    return reply(StoreFailure(Operation::Logon, std::current_exception(), nowMs));
  }
  if (!registration->key.empty() && !_keysInFlight.Start(registration->keyTag)) return reply(KeyFailure(true, nowMs));
  registration->reply = std::move(reply);
  Started();
  Registration* owned = registration.release();
  _store.Submit([this, owned](SqlConnection& conn) {
                  owned->limited = false;
                  owned->keyConflict = false;
                  owned->repeated.reset();
                  bool replaceKey = false;
                  if (!owned->key.empty()) {
                    if (const auto kept = sql::FindRequestKey(conn, owned->key, sql::PlayerKeyTag(""))) {
                      if (kept->createdMs > owned->nowMs - kKeyWindowMs) {
                        if (!sql::SameFingerprint(kept->fingerprint, owned->fingerprint))
                          owned->keyConflict = true;
                        else
                          owned->repeated = *kept;
                        return;
                      }
                      replaceKey = true;
                    }
                  }
                  // Counted in the database, so every server on it sees the same count.
                  const std::int32_t limit = _economy.limits.registrationsPerAddressPerHour;
                  if (limit > 0 && !owned->address.empty() &&
                      sql::CountRegistration(conn, owned->address, owned->nowMs / 3600000) > limit) {
                    owned->limited = true;
                    return;
                  }
                  sql::InsertPlayer(conn, owned->row);
                  if (owned->key.empty()) return;
                  sql::KeepRequestKey(
                      conn, owned->key, sql::PlayerKeyTag(""),
                      sql::KeptAnswer{owned->fingerprint, std::string(code::kSuccess), "", owned->row.uuid, owned->nowMs},
                      replaceKey);
                },
                [this, owned](std::exception_ptr error) {
                  const std::unique_ptr<Registration> done(owned);
                  if (!done->key.empty()) _keysInFlight.End(done->keyTag);
                  ServiceAnswer out;
                  if (error) {
                    out = StoreFailure(Operation::Logon, error, done->nowMs);
                  } else if (done->keyConflict) {
                    out = KeyFailure(false, done->nowMs);
                  } else if (done->repeated) {
                    // The uuid it gave, in the answer it gave.
                    out.resCode = done->repeated->resCode;
                    out.body = wire::WriteAnswer(
                        wire::S2CBase{done->repeated->resCode, done->repeated->resMsg, done->repeated->createdMs},
                        wire::RegisterS2CData{done->repeated->payload});
                  } else if (done->limited) {
                    out = Failure(200, code::kRegistrationLimited,
                                  "too many new players from this address; try again later", done->nowMs);
                  } else {
                    out.resCode = std::string(code::kSuccess);
                    out.playerUuid = done->row.uuid;
                    out.body = wire::WriteAnswer(wire::S2CBase{out.resCode, "", done->nowMs},
                                                 wire::RegisterS2CData{done->row.uuid});
                  }
                  Reply(done->reply, std::move(out));
                });
}

}  // namespace server
