#pragma once
// What the game sends and expects back: the operation paths, the body fields, the answer
// envelope and the payload records. Keys on the wire are hyphenated ("app-uuid"); the records
// below keep the game's own field names and are written by the functions at the bottom.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Protocol.h"

namespace server::wire {

// The operation paths, headers and result codes are the wire contract's (protocol/Protocol.h).
inline constexpr std::string_view kBasePath = protocol::kBasePath;

using protocol::Operation;
using protocol::kAllOperations;
using protocol::PathOf;            // without the base prefix
using protocol::OperationForPath;  // path without the prefix
// Operations that change a balance or a counter the withdrawal tiers look at.
// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view text);
bool IsCrediting(Operation op);

// Request headers the game sets on every attempt.
inline constexpr const char* kHeaderSignCount = protocol::header::kSignCount;
inline constexpr const char* kHeaderProductCode = protocol::header::kProductCode;
inline constexpr const char* kHeaderIdempotencyKey = protocol::header::kIdempotencyKey;

// Result codes. The game treats exactly code::kSuccess as success.
namespace code = protocol::code;
// What a withdrawal answers in resData.
namespace withdrawal = protocol::withdrawal;

// The union of the fields any request body carries (`QuaroC2SBase` and its derived bodies).
// Absent and null both read as "not given".
struct RequestBody {
  std::optional<std::string> prdCode;          // "prd-code"
  std::optional<std::string> appUuid;          // "app-uuid"
  std::optional<std::string> country;          // "country"
  std::optional<std::int32_t> reqVal;          // "req-val"
  std::optional<std::int32_t> getChannel;      // "getChannel"
  std::optional<std::string> userName;         // "userName"
  std::optional<std::string> userEmail;        // "userEmail"
  std::optional<std::string> cellPhoneNumber;  // "cellPhoneNumber"
  std::optional<std::string> extInfo;          // "extInfo"
  std::optional<std::int32_t> rdmCount;        // "rdmCount"
  std::optional<std::int32_t> actType;         // "act-type"
};

struct BodyParse {
  std::optional<RequestBody> body;
  std::string error;  // why the body was refused, for resMsg
};

// Reads outside input defensively: not an object, a wrong type, an over-long text or a
// non-integral number is refused with a message, never thrown.
BodyParse ParseRequestBody(std::string_view text);

// `S2CBase`: the envelope of every answer.
struct S2CBase {
  std::string resCode;
  std::string resMsg;
  std::int64_t Time = 0;  // server time, milliseconds since 1970
};

struct RegisterS2CData { std::string userUuid; };

struct ComList {
  std::int32_t idxVal = 0;
  std::string target;
  std::string s1Bal;
  std::int32_t s2Day = 0;
  std::int32_t dwCount = 0;
  std::int32_t tag = 0;
  std::int32_t s3Lvl = 0;
};

struct SpgList {
  std::int32_t idxVal = 0;
  std::string target;
  std::string s1Bal;
  std::int32_t s2Act = 0;
  std::int32_t dwCount = 0;
  std::int32_t s3Lvl = 0;
};

struct GoldRewardS2CData {
  std::int32_t lvCount = 0;
  std::int32_t nowLvl = 0;
  std::int32_t spTodAct = 0;
  std::int32_t tdyGates = 0;
  std::int32_t daysCount = 0;
  std::int32_t nowDays = 0;
  std::int32_t spAllAct = 0;
  std::string nowBal;
  std::vector<ComList> comList;
  std::vector<SpgList> spgList;
};

struct LuckyDrawQuaroS2CData {
  std::string amount;
  std::string balance;
  std::int32_t rdmCount = 0;
};

struct MergeRewardQuaroS2CData { std::string amount; };

// Also the shape of `NewPeopleRewardGetS2CData`.
struct MergeRewardGetQuaroS2CData {
  std::string amount;
  std::string balance;
};

struct UploadQuaroS2CData {
  std::int32_t allSpActs = 0;
  std::int32_t todSpActs = 0;
};

// The configuration answer: these keys sit at the top level of the body, beside the envelope.
struct ConfigQuaroS2CData {
  std::int32_t CoinInitCount = 50;
  std::string LDCfg = "0_11|1_33|2_33|4_22";
  std::int32_t LBCoin = 200;
  std::int32_t LBShowInterval = 120;
  std::int32_t Merge1 = 5;
  std::int32_t Merge2 = 3;
  std::int32_t InterAD = 5;
  std::int32_t B1 = 7;
  std::int32_t B2 = 4;
  std::string BID = "1";
  std::string KS;
  std::int32_t EDTimes = 10;
  std::int32_t EDCoin = 100;
  std::int32_t VInterval = 5;
  std::string AdData = "0-20_5_5|21-60_5_4|61-150_4_3|151-*_3_3";

  bool operator==(const ConfigQuaroS2CData&) const = default;
};

// Answer writers: compact JSON text. A failure carries no `resData` unless given.
std::string WriteAnswer(const S2CBase& base);
std::string WriteAnswer(const S2CBase& base, std::string_view stringData);  // resData as a string
std::string WriteAnswer(const S2CBase& base, const RegisterS2CData& data);
std::string WriteAnswer(const S2CBase& base, const GoldRewardS2CData& data);
std::string WriteAnswer(const S2CBase& base, const LuckyDrawQuaroS2CData& data);
std::string WriteAnswer(const S2CBase& base, const MergeRewardQuaroS2CData& data);
std::string WriteAnswer(const S2CBase& base, const MergeRewardGetQuaroS2CData& data);
std::string WriteAnswer(const S2CBase& base, const UploadQuaroS2CData& data);
std::string WriteAnswer(const S2CBase& base, const ConfigQuaroS2CData& config);

// Checks the two text rules of the configuration ("0_11|1_33", "0-20_5_5|151-*_3_3"); the
// game cannot recover a sensible rule from a malformed one, so the server never sends one.
bool IsValidLuckyDrawRule(std::string_view ldCfg, std::string* why);
bool IsValidAdRule(std::string_view adData, std::string* why);

}  // namespace server::wire
