/*
 * Validates server answers field by field and reports the first problem as text, with an empty
 * string meaning none. The Problem overloads build on Amount and Count, which turn a single check
 * into a message, and First, which picks the message to return. Amounts are judged in whole cents,
 * so no floating-point rounding enters the comparison with the limit.
 */
#include "game/net/AnswerChecks.h"

#include <utility>

namespace AnswerChecks {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Amount(std::string_view name, std::string_view text) {
  return IsAmount(text) ? std::string() : std::string(name) + " is not an amount of money the game can hold";
}

std::string Count(std::string_view name, int32_t value) {
  return value >= 0 ? std::string() : std::string(name) + " is negative";
}

// The whole list is built before First runs, so every check in it is evaluated; the order decides
// only which message is returned.
std::string First(std::initializer_list<std::string> problems) {
  for (const std::string& p : problems)
    if (!p.empty()) return p;
  return {};
}

}  // namespace

bool IsPlayerUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The dashes that close the groups of 8, 4, 4 and 4 digits; 32 digits and 4 dashes make the 36
    // characters.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
  }
  return true;
}

bool IsAmount(std::string_view text) {
  if (text.empty()) return true;
  const std::size_t point = text.find('.');
  // Without a point, `point` is npos and substr takes the whole text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // At most 10 whole digits and 2 decimals keep `cents` below 10^12, so the sums below cannot
  // overflow. A text such as ".5" is refused here.
  if (whole.empty() || whole.size() > 10) return false;
  // A point needs one or two characters after it: "5." and "5.125" are refused.
  if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2)) return false;
  int64_t cents = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return false;
    cents = cents * 10 + (c - '0');
  }
  // Always adds two digits, filling missing decimals with '0': "12.5" goes from 12 to 125 to 1250
  // cents. A second point, as in "1.2.", fails the digit check.
  for (std::size_t i = 0; i < 2; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return false;
    cents = cents * 10 + (c - '0');
  }
  // The limit itself passes: "10000000" gives exactly 1,000,000,000 cents, while "10000000.01" is
  // one cent too many.
  return cents <= kMaxCents;
}

std::string Problem(const RegisterS2C& answer) {
  // An empty uuid passes as one the answer did not carry; only a text that is present must have
  // the right form.
  if (!answer.resData || answer.resData->userUuid.empty()) return {};
  return IsPlayerUuid(answer.resData->userUuid) ? std::string() : "the player's uuid is not a uuid";
}

std::string Problem(const GoldRewardQuaroS2C& answer) {
  if (!answer.resData) return {};
  const GoldRewardS2CData& d = *answer.resData;
  std::string problem = First({Amount("nowBal", d.nowBal), Count("nowDays", d.nowDays), Count("spAllAct", d.spAllAct),
                               Count("spTodAct", d.spTodAct), Count("lvCount", d.lvCount)});
  // Both tier loops test a tier only while `problem` is empty, so an earlier message is never
  // overwritten by a later one.
  for (const ComList& tier : d.comList)
    if (problem.empty()) problem = First({Amount("a cash tier's target", tier.target), Amount("a cash tier's s1Bal", tier.s1Bal)});
  for (const SpgList& tier : d.spgList)
    if (problem.empty()) problem = First({Amount("a car tier's target", tier.target), Amount("a car tier's s1Bal", tier.s1Bal)});
  return problem;
}

std::string Problem(const LuckyDrawQuaroS2C& answer) {
  if (!answer.resData) return {};
  return First({Amount("amount", answer.resData->amount), Amount("balance", answer.resData->balance),
                Count("rdmCount", answer.resData->rdmCount)});
}

std::string Problem(const MergeRewardQuaroS2C& answer) {
  return answer.resData ? Amount("amount", answer.resData->amount) : std::string();
}

std::string Problem(const MergeRewardGetQuaroS2C& answer) {
  if (!answer.resData) return {};
  return First({Amount("amount", answer.resData->amount), Amount("balance", answer.resData->balance)});
}

std::string Problem(const NewPeopleRewardGetS2C& answer) {
  if (!answer.resData) return {};
  return First({Amount("amount", answer.resData->amount), Amount("balance", answer.resData->balance)});
}

std::string Problem(const UploadQuaroS2C& answer) {
  if (!answer.resData) return {};
  return First({Count("allSpActs", answer.resData->allSpActs), Count("todSpActs", answer.resData->todSpActs)});
}

std::string Problem(const ConfigQuaroS2CData& answer) {
  // The configuration has no resData to test for, so its numbers are always checked. Each is
  // paired with its name for the message.
  const std::pair<const char*, int32_t> numbers[] = {
      {"CoinInitCount", answer.CoinInitCount}, {"LBCoin", answer.LBCoin},   {"LBShowInterval", answer.LBShowInterval},
      {"Merge1", answer.Merge1},               {"Merge2", answer.Merge2},   {"InterAD", answer.InterAD},
      {"B1", answer.B1},                       {"B2", answer.B2},           {"EDTimes", answer.EDTimes},
      {"EDCoin", answer.EDCoin},               {"VInterval", answer.VInterval}};
  // Both ends of the range are accepted: 0 and 1,000,000 pass, -1 and 1,000,001 do not.
  for (const auto& [name, value] : numbers)
    if (value < 0 || value > kMaxConfigNumber)
      return std::string(name) + " is " + std::to_string(value) + ", outside 0 to " + std::to_string(kMaxConfigNumber);
  return {};
}

}  // namespace AnswerChecks
