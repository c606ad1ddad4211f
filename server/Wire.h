#pragma once
// What the game sends and expects back: the operation paths, the body fields, the answer
// envelope and the payload records. Keys on the wire are hyphenated ("app-uuid"); the records
// below keep the game's own field names and are written by the functions at the bottom.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::wire {

// Every operation path sits under this prefix of the base URL.
inline constexpr std::string_view kBasePath = "/vendra";

enum class Operation {
  Logon,            // "/pop/base/logon"
  InitData,         // "/pop/app/initData"
  Config,           // "/pop/app/cfg/v1"
  TierList,         // "/pop/cfg/tarList"
  Withdraw,         // "/pop/target/obj/trans"
  LuckyDraw,        // "/pop/rdm/draw"
  MergeOffer,       // "/pop/award/show"
  MergeClaim,       // "/pop/award/draw"
  MergeDirect,      // "/pop/award/action"
  NewPlayerReward,  // "/pop/newer/draw"
  Car2048,          // "/pop/sp/action"
};

inline constexpr Operation kAllOperations[] = {
    Operation::Logon,     Operation::InitData,   Operation::Config,      Operation::TierList,
    Operation::Withdraw,  Operation::LuckyDraw,  Operation::MergeOffer,  Operation::MergeClaim,
    Operation::MergeDirect, Operation::NewPlayerReward, Operation::Car2048};

std::string_view PathOf(Operation op);  // without the base prefix
std::optional<Operation> OperationForPath(std::string_view path);  // path without the prefix
// Operations that change a balance or a counter the withdrawal tiers look at.
bool IsCrediting(Operation op);

// Request headers the game sets on every attempt.
inline constexpr const char* kHeaderSignCount = "ref-sign-count";
inline constexpr const char* kHeaderProductCode = "ref-prdt-code";

// Result codes. The game treats exactly "SUC-ERR" as success.
namespace code {
inline constexpr std::string_view kSuccess = "SUC-ERR";
inline constexpr std::string_view kBadRequest = "BAD-REQUEST";
inline constexpr std::string_view kUnknownPlayer = "UNKNOWN-PLAYER";
inline constexpr std::string_view kRateLimited = "RATE-LIMITED";
inline constexpr std::string_view kNoOffer = "NO-OFFER";
inline constexpr std::string_view kAlreadyClaimed = "ALREADY-CLAIMED";
inline constexpr std::string_view kDrawRefused = "DRAW-REFUSED";
inline constexpr std::string_view kWithdrawRefused = "WITHDRAW-REFUSED";
inline constexpr std::string_view kTooLarge = "TOO-LARGE";
inline constexpr std::string_view kNotFound = "NOT-FOUND";
inline constexpr std::string_view kServerError = "SERVER-ERR";
// Refusals of the abuse limits, each its own code.
inline constexpr std::string_view kRegistrationLimited = "REGISTER-LIMITED";  // too many new players from one address
inline constexpr std::string_view kUploadTooSoon = "UPLOAD-TOO-SOON";         // a 2048 car sooner than one can be built
inline constexpr std::string_view kUploadDayLimit = "UPLOAD-DAY-LIMIT";       // the day's 2048 cars are used up
inline constexpr std::string_view kAccountTooNew = "ACCOUNT-TOO-NEW";         // a withdrawal before the tier's account age
}  // namespace code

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
