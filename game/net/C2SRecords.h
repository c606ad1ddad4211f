#pragma once
// The request bodies. Every body carries the player's id and the build's version code; the
// others add their fields. On the wire every underscore of a key is a hyphen ("app-uuid"); the
// values go out as they are. The JSON layout is in C2SRecordsJson.h.
#include <cstdint>
#include <optional>
#include <string>

struct QuaroC2SBase {
  std::optional<std::string> prd_code;  // the native version code
  std::optional<std::string> app_uuid;  // the record's UUId
};

struct ClearQuaroQuaroC2S : QuaroC2SBase {
  std::optional<std::string> country;  // the area text
};

struct ConfigQuaroQuaroC2S : QuaroC2SBase {
  std::optional<std::string> country;
};

// The cash withdrawal: the player level and the account details the player entered.
struct GoldGetQuaroQuaroC2S : QuaroC2SBase {
  int32_t req_val = 0;     // the player level (Level), which a withdrawal tier asks for
  int32_t getChannel = 0;  // the payment channel
  std::optional<std::string> userName;
  std::optional<std::string> userEmail;
  std::optional<std::string> cellPhoneNumber;
  std::optional<std::string> extInfo;
};

struct LuckyDrawQuaroQuaroC2SData : QuaroC2SBase {
  int32_t rdmCount = 0;  // free spins taken
};

struct MergeRewardGetQuaroQuaroC2SData : QuaroC2SBase {
  int32_t act_type = 0;  // 0: plain collection, 1: after an advertisement
};
