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

#include "server/SqlPlayerOps.h"

namespace server {
namespace {

using wire::Operation;
namespace code = wire::code;
namespace withdrawal = wire::withdrawal;

constexpr std::size_t kMaxHeaderText = 128;
constexpr std::size_t kMaxCountry = 32;
constexpr std::int32_t kChannels = 3;  // the most payment channels any country offers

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
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto add = [&](std::string_view text) {
    for (const char c : text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ull;
    }
    hash ^= 0xff;  // a separator no text byte equals in this position
    hash *= 0x100000001b3ull;
  };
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

std::string Trimmed(const std::optional<std::string>& text) {
  if (!text) return {};
  const auto first = text->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text->find_last_not_of(" \t\r\n");
  return text->substr(first, last - first + 1);
}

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

namespace {
// Answers whose text is written after the commit: the configuration, and amounts still in
// cents (formatting money is part of writing the answer).
struct ConfigAnswer {};
struct PaidAnswer {  // MergeRewardGetQuaroS2CData
  Cents amount;
  Cents balance;
};
struct OfferAnswer {  // MergeRewardQuaroS2CData
  Cents amount;
};
struct DrawAnswer {  // LuckyDrawQuaroS2CData
  Cents amount;
  Cents balance;
  std::int32_t spin;
};
}  // namespace

using Payload = std::variant<std::monostate, std::string, ConfigAnswer, PaidAnswer, OfferAnswer, DrawAnswer,
                             wire::GoldRewardS2CData, wire::UploadQuaroS2CData>;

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

// What one request carries into its transaction and what it brings out. It lives from the
// hand-over to the store until its answer has been sent. The transaction decides the answer's
// data; the text is written afterwards, outside the store's work, so the one writer a SQLite
// store has spends its time on the database.
struct GameService::Context {
  Operation op = Operation::Logon;
  wire::RequestBody body;
  std::string signCount;
  std::int64_t nowMs = 0;
  std::int32_t today = 0;
  AnswerCallback reply;
  std::function<void(std::function<void()>)> finishOn;
  bool found = false;
  bool signOk = true;
  bool limited = false;
  bool limitCounted = false;  // the rate limit has counted this request
  bool limitRefused = false;
  // The Idempotency-Key, when the request carries one and its operation changes state.
  std::string key;
  std::string keyEntry;  // in the service's keys in flight
  std::int64_t fingerprint = 0;
  bool keyConflict = false;  // the key was used with another body
  // Which claim check refused the request, counted once it is answered; none.
  enum class Refused { None, Spin, Car2048, Level, Cash } refused = Refused::None;
  wire::S2CBase base;
  Payload payload;  // resData, once decided; none for an answer of the envelope alone
};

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
        ctx->keyEntry = *ctx->body.appUuid + '\n' + ctx->key;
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
  if (!ctx->keyEntry.empty() && !StartKey(ctx->keyEntry))
    return ctx->reply(KeyFailure(true, nowMs, *ctx->body.appUuid));
  // From here the store owns the request: `done` runs exactly once and frees it.
  Started();
  Context* owned = ctx.release();
  _store.Submit([this, owned](SqlConnection& conn) { Work(*owned, conn); },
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
  if (!ctx.key.empty()) sql::ReadRequestKeyAhead(conn, ctx.key, *ctx.body.appUuid);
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
      if (const auto kept = sql::FindRequestKey(conn, ctx.key, *ctx.body.appUuid)) {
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
    sql::KeepRequestKey(conn, ctx.key, *ctx.body.appUuid,
                        sql::KeptAnswer{ctx.fingerprint, ctx.base.resCode, ctx.base.resMsg, ShortPayload(ctx.payload),
                                        ctx.nowMs},
                        replaceKey);
  });
}

GameService::ClaimRefusals GameService::Refusals() const {
  return ClaimRefusals{_refusedSpins.load(std::memory_order_relaxed), _refusedCars2048.load(std::memory_order_relaxed),
                       _refusedLevels.load(std::memory_order_relaxed), _refusedCash.load(std::memory_order_relaxed)};
}

bool GameService::StartKey(const std::string& entry) {
  std::lock_guard lock(_keysMutex);
  return _keysInFlight.insert(entry).second;
}

void GameService::EndKey(const std::string& entry) {
  std::lock_guard lock(_keysMutex);
  _keysInFlight.erase(entry);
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
  if (!ctx.keyEntry.empty()) EndKey(ctx.keyEntry);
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
    std::string keyEntry;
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
      registration->keyEntry = '\n' + registration->key;
      registration->fingerprint = Fingerprint(Operation::Logon, request.body, request.signCount, request.prdtCode);
    }
  } catch (const std::exception&) {
    return reply(StoreFailure(Operation::Logon, std::current_exception(), nowMs));
  }
  if (!registration->keyEntry.empty() && !StartKey(registration->keyEntry)) return reply(KeyFailure(true, nowMs));
  registration->reply = std::move(reply);
  Started();
  Registration* owned = registration.release();
  _store.Submit([this, owned](SqlConnection& conn) {
                  owned->limited = false;
                  owned->keyConflict = false;
                  owned->repeated.reset();
                  bool replaceKey = false;
                  if (!owned->key.empty()) {
                    if (const auto kept = sql::FindRequestKey(conn, owned->key, "")) {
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
                      conn, owned->key, "",
                      sql::KeptAnswer{owned->fingerprint, std::string(code::kSuccess), "", owned->row.uuid, owned->nowMs},
                      replaceKey);
                },
                [this, owned](std::exception_ptr error) {
                  const std::unique_ptr<Registration> done(owned);
                  if (!done->keyEntry.empty()) EndKey(done->keyEntry);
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

void GameService::Apply(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  // A login day is a calendar day with at least one request.
  if (ctx.today > p.lastDay) {
    ++p.loginDays;
    p.lastDay = ctx.today;
  }
  if (ctx.body.country && (ctx.op == Operation::InitData || ctx.op == Operation::Config))
    p.country = ctx.body.country->substr(0, kMaxCountry);
  switch (ctx.op) {
    case Operation::InitData: return Reset(ctx, tx);
    case Operation::Config: ctx.payload = ConfigAnswer{}; return;
    case Operation::TierList: return TierList(ctx, tx);
    case Operation::Withdraw: return Withdraw(ctx, tx);
    case Operation::LuckyDraw: return LuckyDraw(ctx, tx);
    case Operation::MergeOffer: return MergeOffer(ctx, tx);
    case Operation::MergeClaim: return MergeClaim(ctx, tx);
    case Operation::MergeDirect: return MergeDirect(ctx, tx);
    case Operation::NewPlayerReward: return NewPlayerReward(ctx, tx);
    case Operation::Car2048: return Car2048(ctx, tx);
    case Operation::Logon: return;  // handled before any transaction
  }
}

namespace {
// The claim checks: what the merges the server counted can have earned. Each also keeps how near
// the player came to its bound (in hundredths of the bound's unit), for the operator.
constexpr std::int64_t kFirstSpinPoints = 150;  // a new record's lucky-draw score
constexpr std::int64_t kPointsPerSpin = 400;

std::int32_t Hundredths(std::int64_t needed, std::int32_t merges) {
  const std::int64_t per = merges <= 0 ? std::int64_t{1} << 30 : (needed * 100 + merges - 1) / merges;
  return static_cast<std::int32_t>(std::min<std::int64_t>(per, std::int64_t{1} << 30));
}

std::int64_t SpinsEarned(const ClaimLimits& c, std::int32_t merges) {
  return (kFirstSpinPoints + std::int64_t{c.spinPointsPerMerge} * merges) / kPointsPerSpin;
}

bool SpinEarned(const ClaimLimits& c, PlayerRow& p, std::int32_t spin) {
  const std::int64_t points = std::max<std::int64_t>(0, kPointsPerSpin * spin - kFirstSpinPoints);
  p.peakSpinNeed = std::max(p.peakSpinNeed, Hundredths(points, p.merges));
  return c.spinPointsPerMerge == 0 || spin <= SpinsEarned(c, p.merges);
}

bool LevelEarned(const ClaimLimits& c, PlayerRow& p, std::int32_t level) {
  const std::int64_t exp = ExperienceFor(c, level);
  p.peakExpNeed = std::max(p.peakExpNeed, Hundredths(exp, p.merges));
  return c.expPerMerge == 0 || exp <= std::int64_t{c.expPerMerge} * p.merges;
}

void CountCash(PlayerRow& p, Cents amount) {
  p.cashToday += amount;
  p.peakCashDay = std::max(p.peakCashDay, p.cashToday);
}

}  // namespace

void GameService::Reset(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  // The ledger keeps every entry; the reset is one more entry that takes the balance to zero.
  // Pending payouts stay: that money is owed to the player. The new-player reward stays spent.
  if (p.balance > 0) tx.Post("reset", -p.balance, "");
  tx.ExpireOffers();
  p.loginDays = 1;
  p.lastDay = ctx.today;
  p.merges = 0;
  p.mergesToday = 0;
  p.mergeDay = ctx.today;
  p.cars2048 = 0;
  p.cars2048Today = 0;
  p.cars2048Day = ctx.today;
  p.drawCount = 0;
  p.lastDrawAmount = 0;
  p.lastDrawBalance = 0;
  p.mergesAtCar2048 = 0;
  p.wheelCars2048 = 0;
  ctx.payload = std::string("0");
}

void GameService::TierList(Context& ctx, PlayerTx& tx) {
  const PlayerRow& p = tx.Player();
  wire::GoldRewardS2CData data;
  data.lvCount = static_cast<std::int32_t>(_economy.cashTiers.size());
  data.spTodAct = p.cars2048Day == ctx.today ? p.cars2048Today : 0;
  data.tdyGates = p.mergeDay == ctx.today ? p.mergesToday : 0;
  data.daysCount = ctx.today - p.firstDay + 1;
  data.nowDays = p.loginDays;
  data.spAllAct = p.cars2048;
  data.nowBal = FormatMoney(p.balance);
  for (std::size_t i = 0; i < _economy.cashTiers.size(); ++i) {
    const CashTier& t = _economy.cashTiers[i];
    const auto index = static_cast<std::int32_t>(i);
    if (p.balance >= t.minBalance) data.nowLvl = index + 1;
    data.comList.push_back(wire::ComList{index, t.target, FormatMoney(t.minBalance), t.loginDays,
                                         tx.CountPayouts("cash", index), t.tag, t.level});
  }
  for (std::size_t i = 0; i < _economy.carTiers.size(); ++i) {
    const CarTier& t = _economy.carTiers[i];
    const auto index = static_cast<std::int32_t>(i);
    data.spgList.push_back(wire::SpgList{index, t.target, FormatMoney(t.shownBalance), t.cars2048,
                                         tx.CountPayouts("car", index), t.level});
  }
  ctx.payload = std::move(data);
}

void GameService::Withdraw(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  const wire::RequestBody& b = ctx.body;
  auto refuse = [&](std::string_view reason, std::string message, std::string_view resCode = code::kWithdrawRefused) {
    ctx.base.resCode = std::string(resCode);
    ctx.base.resMsg = std::move(message);
    // Never withdrawal::kAccepted: the game takes it as a withdrawal made whatever the result code.
    ctx.payload = std::string(reason);
  };

  const std::string name = Trimmed(b.userName);
  const std::string email = Trimmed(b.userEmail);
  const std::string phone = Trimmed(b.cellPhoneNumber);
  const std::string ext = Trimmed(b.extInfo);
  const std::int32_t channel = b.getChannel.value_or(-1);
  // The same lengths the game's account entry asks for.
  const bool hasContact = phone.size() >= 5 || email.size() >= 6 || ext.size() > 4;
  if (!hasContact || channel < 0 || channel >= kChannels)
    return refuse(withdrawal::kNoAccountDetails, "payment account details are missing");

  // A tier's level is the player level: the game reports it in `req-val` (the same level its
  // withdrawal screen measures the tier against); the server keeps no record of levels.
  const std::int32_t playerLevel = b.reqVal.value_or(0);
  if (!LevelEarned(_economy.claims, p, playerLevel)) {
    ++p.refusedLevels;
    ctx.refused = Context::Refused::Level;
    return refuse(protocol::withdrawal::kLevelTooLow, "the level reported is beyond what the merges counted give");
  }
  const Cents balance = p.balance;
  const std::int64_t ageMs = ctx.nowMs - p.createdMs;
  auto oldEnough = [&](std::int32_t hours) { return ageMs >= static_cast<std::int64_t>(hours) * 3600000; };
  if (balance <= 0 || balance < _economy.minPayout)
    return refuse(withdrawal::kBalanceTooLow, "the balance is below the smallest withdrawal of " + FormatMoney(_economy.minPayout));

  struct Choice {
    const char* kind;
    std::int32_t index;
    std::string target;
  };
  std::optional<Choice> chosen;
  for (std::size_t i = 0; i < _economy.cashTiers.size(); ++i) {
    const CashTier& t = _economy.cashTiers[i];
    const auto index = static_cast<std::int32_t>(i);
    if (balance >= t.minBalance && p.loginDays >= t.loginDays && oldEnough(t.minAccountHours) && playerLevel >= t.level &&
        (t.limit == 0 || tx.CountPayouts("cash", index) < t.limit))
      chosen = Choice{"cash", index, t.target};  // the last met tier is the best one
  }
  if (!chosen) {
    // A 2048-car payout spends its cars: the next one needs as many again, made since. Without
    // that, a tier with no limit would pay out the balance again and again for the same cars.
    std::int64_t spent = 0;
    for (std::size_t i = 0; i < _economy.carTiers.size(); ++i)
      spent += std::int64_t{tx.CountPayouts("car", static_cast<std::int32_t>(i))} * _economy.carTiers[i].cars2048;
    const std::int64_t unspent = std::int64_t{p.cars2048} - spent;
    for (std::size_t i = 0; i < _economy.carTiers.size(); ++i) {
      const CarTier& t = _economy.carTiers[i];
      const auto index = static_cast<std::int32_t>(i);
      if (unspent >= t.cars2048 && p.loginDays >= t.loginDays && oldEnough(t.minAccountHours) &&
          playerLevel >= t.level && (t.limit == 0 || tx.CountPayouts("car", index) < t.limit))
        chosen = Choice{"car", index, t.target};
    }
  }
  if (!chosen) {
    // Explain against the first cash tier, the one the withdrawal screen opens on.
    const CashTier& first = _economy.cashTiers.front();
    if (balance < first.minBalance) return refuse(withdrawal::kBalanceTooLow, "the balance is below " + FormatMoney(first.minBalance));
    if (p.loginDays < first.loginDays)
      return refuse(withdrawal::kTooFewLoginDays, "needs " + std::to_string(first.loginDays) + " login days");
    if (!oldEnough(first.minAccountHours))
      return refuse(withdrawal::kAccountTooNew, "the account must be " + std::to_string(first.minAccountHours) + " hours old",
                    code::kAccountTooNew);
    if (playerLevel < first.level) return refuse(withdrawal::kLevelTooLow, "needs player level " + std::to_string(first.level));
    return refuse(withdrawal::kTierUsedUp, "this withdrawal tier has been used up");
  }

  nlohmann::json details = {{"userName", name}, {"userEmail", email}, {"cellPhoneNumber", phone}, {"extInfo", ext}};
  PayoutRow payout;
  payout.playerUuid = p.uuid;
  payout.amount = balance;
  payout.tierKind = chosen->kind;
  payout.tierIndex = chosen->index;
  payout.target = chosen->target;
  payout.channel = channel;
  payout.reportedLevel = playerLevel;
  payout.sealedDetails =
      _sealer.Seal(details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), p.uuid);
  const std::int64_t id = tx.AddPayout(payout);
  // The whole balance moves into the payout: the game shows it as withdrawn and sets it to 0.
  tx.Post("payout", -balance, "payout:" + std::to_string(id));
  ctx.payload = std::string(withdrawal::kAccepted);
}


bool GameService::CashFits(Context& ctx, PlayerRow& p, Cents amount) {
  if (p.cashDay != ctx.today) {
    p.cashDay = ctx.today;
    p.cashToday = 0;
  }
  const Cents cap = _economy.claims.cashPerDay;
  if (cap == 0 || p.cashToday + amount <= cap) return true;
  ++p.refusedCash;
  ctx.refused = Context::Refused::Cash;
  ctx.base.resCode = std::string(code::kCashDayLimit);
  ctx.base.resMsg = "no more cash is credited today";
  ctx.payload = std::monostate{};
  return false;
}

void GameService::LuckyDraw(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  const std::int32_t spin = *ctx.body.rdmCount;
  if (spin == p.drawCount) {
    // The answer to this spin was lost on the way: repeat it, pay nothing more.
    ctx.payload = DrawAnswer{p.lastDrawAmount, p.lastDrawBalance, spin};
    return;
  }
  if (spin < p.drawCount) {
    ctx.base.resCode = std::string(code::kDrawRefused);
    ctx.base.resMsg = "this spin has already been paid";
    ctx.payload = std::monostate{};
    return;
  }
  if (!SpinEarned(_economy.claims, p, spin)) {
    ++p.refusedSpins;
    ctx.refused = Context::Refused::Spin;
    ctx.base.resCode = std::string(code::kDrawRefused);
    ctx.base.resMsg = "this spin is more than the merges counted can have earned";
    ctx.payload = std::monostate{};
    return;
  }
  const Cents amount = PickAmount(_economy.luckyDraw, p.balance, _draws.Next(p, "luckyDraw", spin));
  if (!CashFits(ctx, p, amount)) return;
  tx.Post("luckyDraw", amount, "spin:" + std::to_string(spin));
  CountCash(p, amount);
  p.drawCount = spin;
  p.lastDrawAmount = amount;
  p.lastDrawBalance = p.balance;
  ctx.payload = DrawAnswer{amount, p.balance, spin};
}

namespace {
void CountMerge(PlayerRow& p, std::int32_t today) {
  if (p.mergeDay != today) {
    p.mergeDay = today;
    p.mergesToday = 0;
  }
  ++p.merges;
  ++p.mergesToday;
}
}  // namespace

void GameService::MergeOffer(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  CountMerge(p, ctx.today);
  const Cents amount = PickAmount(_economy.mergeOffer, p.balance, _draws.Next(p, "merge", p.merges));
  tx.OpenOffer(amount);
  ctx.payload = OfferAnswer{amount};
}

void GameService::MergeClaim(Context& ctx, PlayerTx& tx) {
  std::optional<OfferRow> offer = tx.LatestOffer();
  if (!offer || offer->state == OfferState::Expired) {
    ctx.base.resCode = std::string(code::kNoOffer);
    ctx.base.resMsg = "no merge reward is on offer";
    ctx.payload = std::monostate{};
    return;
  }
  if (offer->state == OfferState::Claimed) {
    // A claim is paid once; asking again gets the same answer.
    ctx.payload = PaidAnswer{offer->paid, offer->balanceAfter};
    return;
  }
  const std::int32_t actType = ctx.body.actType.value_or(0);
  const Cents paid = offer->amount * (actType == 1 ? _economy.offerAdMultiplier : 1);
  if (!CashFits(ctx, tx.Player(), paid)) return;  // the offer stays open
  tx.Post("mergeClaim", paid, "offer:" + std::to_string(offer->id));
  CountCash(tx.Player(), paid);
  offer->state = OfferState::Claimed;
  offer->paid = paid;
  offer->balanceAfter = tx.Player().balance;
  offer->actType = actType;
  tx.UpdateOffer(*offer);
  ctx.payload = PaidAnswer{paid, offer->balanceAfter};
}

void GameService::MergeDirect(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  CountMerge(p, ctx.today);
  const Cents amount = PickAmount(_economy.mergeDirect, p.balance, _draws.Next(p, "merge", p.merges));
  if (!CashFits(ctx, p, amount)) return;  // the merge still counts: it was made
  tx.Post("mergeDirect", amount, "");
  CountCash(p, amount);
  ctx.payload = PaidAnswer{amount, p.balance};
}

void GameService::NewPlayerReward(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  if (p.newPlayerClaimed) {
    ctx.base.resCode = std::string(code::kAlreadyClaimed);
    ctx.base.resMsg = "the new-player reward has been paid";
    ctx.payload = std::monostate{};
    return;
  }
  if (!CashFits(ctx, p, _economy.newPlayerReward)) return;
  p.newPlayerClaimed = true;
  tx.Post("newPlayer", _economy.newPlayerReward, "");
  CountCash(p, _economy.newPlayerReward);
  ctx.payload = PaidAnswer{_economy.newPlayerReward, p.balance};
}

void GameService::Car2048(Context& ctx, PlayerTx& tx) {
  PlayerRow& p = tx.Player();
  if (p.cars2048Day != ctx.today) {
    p.cars2048Day = ctx.today;
    p.cars2048Today = 0;
  }
  // The count is the client's word; how often it may be given is the server's.
  const AbuseLimits& limits = _economy.limits;
  if (limits.car2048PerDay > 0 && p.cars2048Today >= limits.car2048PerDay) {
    ctx.base.resCode = std::string(code::kUploadDayLimit);
    ctx.base.resMsg = "no more 2048 cars are counted today";
    ctx.payload = wire::UploadQuaroS2CData{p.cars2048, p.cars2048Today};
    return;
  }
  // One car per interval over time, with a few allowed together: the stored time is when the next
  // car is due, and a report is refused while that lies more than (burst - 1) intervals ahead.
  const std::int64_t intervalMs = static_cast<std::int64_t>(limits.car2048MinIntervalSeconds) * 1000;
  if (intervalMs > 0) {
    const std::int64_t due = std::max(p.lastCar2048Ms, ctx.nowMs);
    const std::int64_t allowedAhead = static_cast<std::int64_t>(std::max(limits.car2048Burst, 1) - 1) * intervalMs;
    if (due - ctx.nowMs > allowedAhead) {
      ctx.base.resCode = std::string(code::kUploadTooSoon);
      ctx.base.resMsg = "a 2048 car cannot be built this soon after the last ones";
      ctx.payload = wire::UploadQuaroS2CData{p.cars2048, p.cars2048Today};
      return;
    }
  }
  // And whether the merges counted can have made it: enough since the last merged one, or else
  // a lucky-draw prize while the spins those merges allow have not all brought one.
  const ClaimLimits& claims = _economy.claims;
  const std::int32_t gap = p.merges - p.mergesAtCar2048;
  p.leastCar2048Gap = p.leastCar2048Gap < 0 ? gap : std::min(p.leastCar2048Gap, gap);
  if (claims.mergesPer2048 == 0 || gap >= claims.mergesPer2048) {
    p.mergesAtCar2048 = p.merges;
  } else if (claims.spinPointsPerMerge == 0 || p.wheelCars2048 < SpinsEarned(claims, p.merges)) {
    ++p.wheelCars2048;
  } else {
    ++p.refusedCars2048;
    ctx.refused = Context::Refused::Car2048;
    ctx.base.resCode = std::string(code::kUploadUnearned);
    ctx.base.resMsg = "the merges counted cannot have made this 2048 car";
    ctx.payload = wire::UploadQuaroS2CData{p.cars2048, p.cars2048Today};
    return;
  }
  if (intervalMs > 0)
    p.lastCar2048Ms = std::max(p.lastCar2048Ms, ctx.nowMs) + intervalMs;
  else
    p.lastCar2048Ms = ctx.nowMs;
  ++p.cars2048;
  ++p.cars2048Today;
  ctx.payload = wire::UploadQuaroS2CData{p.cars2048, p.cars2048Today};
}

}  // namespace server
