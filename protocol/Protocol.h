#pragma once
// The game server's wire contract, shared by the game (game/net) and the server (server/): the
// operation paths, the request headers, the result codes and the keys of the bodies and answers.
// Header-only and without dependencies. tests/protocol checks both sides against it.
//
// Every request is a POST of a JSON object to base URL + path; the base URL's path ends in
// kBasePath. The body's keys are the game's field names with every '_' written as '-'. Every
// answer is a JSON object: the envelope (resCode, resMsg, Time) and, for most operations, the
// payload under resData; the configuration answer carries its keys at the top level instead.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace protocol {

// Every operation path sits under this prefix of the base URL.
inline constexpr std::string_view kBasePath = "/vendra";

enum class Operation {
  Logon,            // registration: a new player id
  InitData,         // the new account's data reset
  Config,           // the reward economy's configuration
  TierList,         // the cash-reward status and the withdrawal tiers
  Withdraw,         // a cash withdrawal
  LuckyDraw,        // a lucky-draw spin
  MergeOffer,       // the merge reward on offer
  MergeClaim,       // the merge reward claimed (plain or after an advertisement)
  MergeDirect,      // the merge reward credited at once
  NewPlayerReward,  // the new player's reward
  Car2048,          // a 2048 car made
};

struct OperationPath {
  Operation op;
  std::string_view path;  // appended to the base URL
};

inline constexpr OperationPath kOperations[] = {
    {Operation::Logon, "/pop/base/logon"},
    {Operation::InitData, "/pop/app/initData"},
    {Operation::Config, "/pop/app/cfg/v1"},
    {Operation::TierList, "/pop/cfg/tarList"},
    {Operation::Withdraw, "/pop/target/obj/trans"},
    {Operation::LuckyDraw, "/pop/rdm/draw"},
    {Operation::MergeOffer, "/pop/award/show"},
    {Operation::MergeClaim, "/pop/award/draw"},
    {Operation::MergeDirect, "/pop/award/action"},
    {Operation::NewPlayerReward, "/pop/newer/draw"},
    {Operation::Car2048, "/pop/sp/action"},
};

// Every operation, in the order of kOperations.
inline constexpr auto kAllOperations = [] {
  std::array<Operation, std::size(kOperations)> all{};
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = kOperations[i].op;
  return all;
}();

// The path of an operation, without the base prefix.
constexpr std::string_view PathOf(Operation op) {
  for (const auto& entry : kOperations)
    if (entry.op == op) return entry.path;
  return {};
}

// The operation of a path (without the base prefix); none for any other path.
constexpr std::optional<Operation> OperationForPath(std::string_view path) {
  for (const auto& entry : kOperations)
    if (entry.path == path) return entry.op;
  return std::nullopt;
}

// The request headers the game sets on every attempt.
namespace header {
inline constexpr const char* kSignCount = "ref-sign-count";   // the native group code
inline constexpr const char* kProductCode = "ref-prdt-code";  // the native marker code
inline constexpr const char* kContentType = "Content-Type";
inline constexpr const char* kJsonContentType = "application/json;charset=utf-8";
// Fast runs only: the game's own clock (unix seconds), which a server started with --test-clock
// takes as the request's "now", so days pass for the server as they do in the game.
inline constexpr const char* kTestTime = "X-Quaro-Test-Time";
// Set by a proxy in front of the server: the addresses the request came through, the client's
// as the proxy saw it last.
inline constexpr const char* kForwardedFor = "X-Forwarded-For";
// One key per logical request that changes the server's state (idempotency below), the same on
// each of that request's attempts, so the server does its work once however often it is asked.
inline constexpr const char* kIdempotencyKey = "Idempotency-Key";
}  // namespace header

// The rules of the Idempotency-Key header, after the IETF HTTP API draft of that name.
// - The game sends a fresh random key for each logical request of an operation that changes the
//   server's state (ChangesState) and repeats it on every attempt of that request. Its keys begin
//   with the time, so the server's table of keys grows at one end.
// - The value is the key as it stands (the game sends it as a quoted string): 1 to kMaxKeyLength
//   visible ASCII characters; anything else, or the header twice, is answered 400 and changes
//   nothing.
// - A key belongs to its player. A repeat of a key the server has answered gets the first answer
//   again, byte for byte, and changes nothing; a repeat with another body (or to another
//   operation) gets 422 code::kKeyReused; a repeat while the first is still being worked on gets
//   409 code::kKeyInProgress. Both change nothing; after a 409 the first answer can be had by
//   asking again.
// - The server forgets a key kKeyWindowHours after its first use; a request without the header
//   is served as it always was.
namespace idempotency {
inline constexpr std::size_t kMaxKeyLength = 255;
inline constexpr int kKeyWindowHours = 48;
inline constexpr int kInProgressStatus = 409;
inline constexpr int kOtherBodyStatus = 422;

constexpr bool IsValidKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  for (const char c : key)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

// Operations whose repeat would change something again: everything but the two reads.
constexpr bool ChangesState(Operation op) { return op != Operation::Config && op != Operation::TierList; }
}  // namespace idempotency

// The result codes of the envelope. The game treats exactly kSuccess as success.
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
inline constexpr std::string_view kAccountTooNew = "ACCOUNT-TOO-NEW";  // a withdrawal before the tier's account age
// The Idempotency-Key's answers (see idempotency above).
inline constexpr std::string_view kKeyInProgress = "KEY-IN-PROGRESS";  // 409: the first is still being worked on
inline constexpr std::string_view kKeyReused = "KEY-REUSED";            // 422: the key came with another body
// Claims the merges the server counted cannot have earned (a spin beyond them is kDrawRefused, a
// level beyond them a withdrawal refused with withdrawal::kLevelTooLow).
inline constexpr std::string_view kUploadUnearned = "UPLOAD-UNEARNED";  // a 2048 car the merges cannot have made
inline constexpr std::string_view kCashDayLimit = "CASH-DAY-LIMIT";     // the player's cash for the day is credited
// Every code above: a new one goes here too.
inline constexpr std::string_view kAll[] = {
    kSuccess, kBadRequest, kUnknownPlayer, kRateLimited, kNoOffer, kAlreadyClaimed, kDrawRefused,
    kWithdrawRefused, kTooLarge, kNotFound, kServerError, kRegistrationLimited, kUploadTooSoon, kUploadDayLimit,
    kAccountTooNew, kKeyInProgress, kKeyReused, kUploadUnearned, kCashDayLimit};
}  // namespace code

// What a withdrawal's answer carries as resData: kAccepted when the payout is booked, else the
// first requirement the player misses. The game takes exactly kAccepted as a withdrawal made,
// whatever the result code says, so a refusal never carries it.
namespace withdrawal {
inline constexpr std::string_view kAccepted = "0";
inline constexpr std::string_view kBalanceTooLow = "1";     // below the smallest payout or the tier's balance
inline constexpr std::string_view kTooFewLoginDays = "2";
inline constexpr std::string_view kLevelTooLow = "3";       // the player level the game reported
inline constexpr std::string_view kNoAccountDetails = "5";  // no contact or no payment channel
inline constexpr std::string_view kTierUsedUp = "6";
inline constexpr std::string_view kAccountTooNew = "7";     // with code::kAccountTooNew
}  // namespace withdrawal

// The keys on the wire.
namespace key {

// The answer envelope.
inline constexpr const char* kResCode = "resCode";
inline constexpr const char* kResMsg = "resMsg";
inline constexpr const char* kTime = "Time";  // server time, milliseconds since 1970
inline constexpr const char* kResData = "resData";
inline constexpr std::string_view kEnvelope[] = {kResCode, kResMsg, kTime};

// Request bodies: every body carries the first two, the others only their operation's.
inline constexpr const char* kPrdCode = "prd-code";   // the native version code
inline constexpr const char* kAppUuid = "app-uuid";   // the player's id
inline constexpr const char* kCountry = "country";    // InitData, Config: the region text
inline constexpr const char* kReqVal = "req-val";     // Withdraw: the board level
inline constexpr const char* kGetChannel = "getChannel";  // Withdraw: the payment channel
inline constexpr const char* kUserName = "userName";      // Withdraw: account details
inline constexpr const char* kUserEmail = "userEmail";
inline constexpr const char* kCellPhoneNumber = "cellPhoneNumber";
inline constexpr const char* kExtInfo = "extInfo";
inline constexpr const char* kRdmCount = "rdmCount";  // LuckyDraw: free spins taken
inline constexpr const char* kActType = "act-type";   // MergeClaim: 0 plain, 1 after an advertisement
inline constexpr std::string_view kRequest[] = {kPrdCode,  kAppUuid,   kCountry,         kReqVal,
                                                kGetChannel, kUserName, kUserEmail,      kCellPhoneNumber,
                                                kExtInfo,  kRdmCount,  kActType};
// The keys that carry the player's personal account details (never quoted in a log).
inline constexpr std::string_view kPersonal[] = {kUserName, kUserEmail, kCellPhoneNumber, kExtInfo};

// Payloads under resData, in the order the server writes them.
inline constexpr std::string_view kRegister[] = {"userUuid"};
inline constexpr std::string_view kTierStatus[] = {"lvCount", "nowLvl",  "spTodAct", "tdyGates", "daysCount",
                                                   "nowDays", "spAllAct", "nowBal",  "comList",  "spgList"};
inline constexpr std::string_view kComTier[] = {"idxVal", "target", "s1Bal", "s2Day", "dwCount", "tag", "s3Lvl"};
inline constexpr std::string_view kSpgTier[] = {"idxVal", "target", "s1Bal", "s2Act", "dwCount", "s3Lvl"};
inline constexpr std::string_view kLuckyDraw[] = {"amount", "balance", "rdmCount"};
inline constexpr std::string_view kMergeOffer[] = {"amount"};
// MergeClaim, MergeDirect and NewPlayerReward.
inline constexpr std::string_view kCredit[] = {"amount", "balance"};
inline constexpr std::string_view kCar2048[] = {"allSpActs", "todSpActs"};
// The configuration answer's keys, beside the envelope at the top level.
inline constexpr std::string_view kConfig[] = {"CoinInitCount", "LDCfg",  "LBCoin",  "LBShowInterval", "Merge1",
                                               "Merge2",        "InterAD", "B1",     "B2",             "BID",
                                               "KS",            "EDTimes", "EDCoin", "VInterval",      "AdData"};

}  // namespace key

}  // namespace protocol
