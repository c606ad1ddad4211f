#pragma once
// The server's answers: the common envelope (S2CBase) and each operation's answer class with its
// payload under "resData". Missing keys keep the defaults below; the JSON layout is in
// S2CRecordsJson.h.
//
// Amounts and balances are decimal texts with '.' as the decimal point. A payload the answer does
// not carry (or carries in the wrong shape) is absent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Protocol.h"

// Result codes of the answer envelope (the wire contract's, protocol/Protocol.h).
struct RequestCode {
  static constexpr std::string_view SUCCESS = protocol::code::kSuccess;
};

class S2CBase {
public:
  virtual ~S2CBase() = default;

  std::string resMsg;   // a message from the server
  std::string resCode;  // "SUC-ERR" on success; anything else (or nothing) is a failure
  int64_t Time = 0;

  // Runs on every answer right after it has been read.
  virtual void Init() {}
  bool IsSuccess() const { return resCode == RequestCode::SUCCESS; }
};

struct RegisterS2CData {
  std::string userUuid;
};

// One cash-withdrawal tier.
struct ComList {
  int32_t idxVal = 0;
  std::string target;  // the amount offered
  std::string s1Bal;   // the gold balance required
  int32_t s2Day = 0;   // login days required
  int32_t dwCount = 0;
  int32_t tag = 0;
  int32_t s3Lvl = 0;  // player level required

  // s1Bal as a number; a requirement that cannot be read is never met (+infinity).
  float S1Bal() const;
};

// One withdrawal tier unlocked by 2048 cars.
struct SpgList {
  int32_t idxVal = 0;
  std::string target;  // the amount offered
  std::string s1Bal;
  int32_t s2Act = 0;  // 2048 cars required
  int32_t dwCount = 0;
  int32_t s3Lvl = 0;  // player level required

  float S1Bal() const;
};

struct GoldRewardS2CData {
  int32_t lvCount = 0;
  int32_t nowLvl = 0;
  int32_t spTodAct = 0;
  int32_t tdyGates = 0;
  int32_t daysCount = 0;
  int32_t nowDays = 0;   // login days
  int32_t spAllAct = 0;  // 2048 cars made in total
  std::string nowBal;    // the gold balance
  std::vector<ComList> comList;
  std::vector<SpgList> spgList;

  // Whether the answer really carried the two counters the record mirrors (not JSON keys): a
  // counter that is missing or not a whole number is not copied into the record.
  bool hasNowDays = false;
  bool hasSpAllAct = false;
};

struct LuckyDrawQuaroS2CData {
  std::string amount;   // gold won
  std::string balance;  // the new gold balance
  int32_t rdmCount = 0;
};

struct MergeRewardQuaroS2CData {
  std::string amount;  // gold offered
};

struct MergeRewardGetQuaroS2CData {
  std::string amount;   // gold credited
  std::string balance;  // the new gold balance
};

struct NewPeopleRewardGetS2CData {
  std::string amount;
  std::string balance;
};

struct UploadQuaroS2CData {
  int32_t allSpActs = 0;  // 2048 cars made in total
  int32_t todSpActs = 0;

  bool hasAllSpActs = false;  // not a JSON key: the answer carried a whole number
};

class RegisterS2C : public S2CBase {
public:
  std::optional<RegisterS2CData> resData;
};

class ClearQuaroS2C : public S2CBase {
public:
  std::optional<std::string> resData;
};

class GoldRewardQuaroS2C : public S2CBase {
public:
  std::optional<GoldRewardS2CData> resData;
};

class GoldGetQuaroS2C : public S2CBase {
public:
  // protocol::withdrawal: accepted, or the requirement the player misses.
  std::optional<std::string> resData;

  // The withdrawal was made, whatever the result code says.
  bool Accepted() const { return resData && *resData == protocol::withdrawal::kAccepted; }
};

class LuckyDrawQuaroS2C : public S2CBase {
public:
  std::optional<LuckyDrawQuaroS2CData> resData;
};

class MergeRewardQuaroS2C : public S2CBase {
public:
  std::optional<MergeRewardQuaroS2CData> resData;
};

class MergeRewardGetQuaroS2C : public S2CBase {
public:
  std::optional<MergeRewardGetQuaroS2CData> resData;
};

class NewPeopleRewardGetS2C : public S2CBase {
public:
  std::optional<NewPeopleRewardGetS2CData> resData;
};

class UploadQuaroS2C : public S2CBase {
public:
  std::optional<UploadQuaroS2CData> resData;
};
