#pragma once
// What GameService.cpp (taking requests, keys, answers) and GameOperations.cpp (the operations'
// work on a player's row) share: the data an answer carries out of its transaction, and one
// request's context. Private to the service.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "server/GameService.h"

namespace server {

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

using Payload = std::variant<std::monostate, std::string, ConfigAnswer, PaidAnswer, OfferAnswer, DrawAnswer,
                             wire::GoldRewardS2CData, wire::UploadQuaroS2CData>;


// What one request carries into its transaction and what it brings out. It lives from the
// hand-over to the store until its answer has been sent. The transaction decides the answer's
// data; the text is written afterwards, outside the store's work, so the one writer a SQLite
// store has spends its time on the database.
struct GameService::Context {
  wire::Operation op = wire::Operation::Logon;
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
  std::uint64_t keyTag = 0;  // in the service's keys in flight, while `key` is not empty
  std::int64_t playerTag = 0;  // the player's tag the key is kept under
  std::int64_t fingerprint = 0;
  bool keyConflict = false;  // the key was used with another body
  // Which claim check refused the request, counted once it is answered; none.
  enum class Refused { None, Spin, Car2048, Level, Cash } refused = Refused::None;
  wire::S2CBase base;
  Payload payload;  // resData, once decided; none for an answer of the envelope alone
};

// The text without the blanks around it; none stays none.
std::string Trimmed(const std::optional<std::string>& text);

}  // namespace server
