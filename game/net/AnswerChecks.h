#pragma once
// What the game takes from the server is checked before anything of it is kept: the uuid becomes
// the player's credential and a file name's neighbour in the store, amounts become the balance
// the player sees and withdraws. An answer that fails is treated as no answer at all, so the
// caller takes its usual path for a server that did not answer.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/net/S2CRecords.h"
#include "game/records/ConfigQuaroS2CData.h"

namespace AnswerChecks {

// Far above anything an economy pays, holds or names as a tier (10,000,000.00), far below where
// cents stop being exact in a double.
inline constexpr int64_t kMaxCents = 1'000'000'000;

// 8-4-4-4-12 hexadecimal digits, the form the server issues.
bool IsPlayerUuid(std::string_view text);
// Money as the server writes it: digits, at most two decimals, 0 up to kMaxCents. An empty text
// is a value the answer did not carry, which the caller already treats as missing.
bool IsAmount(std::string_view text);

// Far above any count, coin grant or interval a configuration sets (defaults: tens to hundreds);
// a negative one is none the game can act on.
inline constexpr int32_t kMaxConfigNumber = 1'000'000;

// Why an answer cannot be taken; empty when it can. Answers without a payload to check pass.
std::string Problem(const RegisterS2C& answer);
std::string Problem(const GoldRewardQuaroS2C& answer);
std::string Problem(const LuckyDrawQuaroS2C& answer);
std::string Problem(const MergeRewardQuaroS2C& answer);
std::string Problem(const MergeRewardGetQuaroS2C& answer);
std::string Problem(const NewPeopleRewardGetS2C& answer);
std::string Problem(const UploadQuaroS2C& answer);
// The rule texts are read piece by piece by the configuration itself (a bad piece is skipped).
std::string Problem(const ConfigQuaroS2CData& answer);
template <class TAnswer>
std::string Problem(const TAnswer&) {
  return {};
}

}  // namespace AnswerChecks
