#include "game/records/ConfigQuaroS2CData.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "game/base/TableNumbers.h"
#include "runtime/core/Log.h"
#include "runtime/services/Random.h"

namespace {

constexpr int32_t kNoUpperBound = std::numeric_limits<int32_t>::max();

void Malformed(const char* field, std::string_view piece, const char* why) {
  runtime::Log::Error(std::string("ConfigQuaroS2CData.") + field + ": piece \"" + std::string(piece) + "\" " + why +
                      "; skipped");
}

// The pieces of a rule text; an empty text is an empty rule, not a malformed one.
std::vector<std::string_view> Pieces(std::string_view text) {
  if (text.empty()) return {};
  return TableNumbers::Split(text, '|');
}

}  // namespace

void ConfigQuaroS2CData::Init() {
  InitLuckyDraw();
  InitAdConfig();
}

void ConfigQuaroS2CData::InitLuckyDraw() {
  _luckyDrawInfos.clear();
  int64_t sum = 0;
  for (std::string_view piece : Pieces(LDCfg)) {
    const auto parts = TableNumbers::Split(piece, '_');
    int32_t key = 0;
    int32_t weight = 0;
    if (parts.size() != 2 || !TableNumbers::ParseInt32(parts[0], key) || !TableNumbers::ParseInt32(parts[1], weight)) {
      Malformed("LDCfg", piece, "is not a prize key and a weight (key_weight)");
      continue;
    }
    if (weight < 0) {
      Malformed("LDCfg", piece, "has a negative weight");
      continue;
    }
    const bool seen = std::any_of(_luckyDrawInfos.begin(), _luckyDrawInfos.end(),
                                  [&](const auto& entry) { return entry.first == key; });
    if (seen) {
      Malformed("LDCfg", piece, "repeats a prize key; the first one counts");
      continue;
    }
    // The draw takes a number from 0 to the sum, both included, so the sum stays below the top
    // of the 32-bit range.
    if (sum + weight >= kNoUpperBound) {
      Malformed("LDCfg", piece, "makes the weights add up past the largest draw");
      continue;
    }
    sum += weight;
    _luckyDrawInfos.emplace_back(key, weight);
  }
}

void ConfigQuaroS2CData::InitAdConfig() {
  _adShowConfigDic.clear();
  for (std::string_view piece : Pieces(AdData)) {
    const auto parts = TableNumbers::Split(piece, '_');
    if (parts.size() != 3) {
      Malformed("AdData", piece, "is not a range, x and y (lower-upper_x_y)");
      continue;
    }
    const auto bounds = TableNumbers::Split(parts[0], '-');
    int32_t lower = 0;
    int32_t upper = 0;
    int32_t x = 0;
    int32_t y = 0;
    const bool upperOk = bounds.size() == 2 &&
                         (bounds[1] == "*" ? (upper = kNoUpperBound, true) : TableNumbers::ParseInt32(bounds[1], upper));
    if (bounds.size() != 2 || !TableNumbers::ParseInt32(bounds[0], lower) || !upperOk ||
        !TableNumbers::ParseInt32(parts[1], x) || !TableNumbers::ParseInt32(parts[2], y)) {
      Malformed("AdData", piece, "is not a range, x and y of whole numbers (lower-upper_x_y)");
      continue;
    }
    const std::pair<int32_t, int32_t> range{lower, upper};
    const bool seen = std::any_of(_adShowConfigDic.begin(), _adShowConfigDic.end(),
                                  [&](const AdShowEntry& entry) { return entry.range == range; });
    if (seen) {
      Malformed("AdData", piece, "repeats a range; the first one counts");
      continue;
    }
    _adShowConfigDic.push_back(AdShowEntry{range, {x, y}});
  }
}

int ConfigQuaroS2CData::GetLuckyDrawIndex() const { return GetLuckyDrawIndex(runtime::Random::Global()); }

int ConfigQuaroS2CData::GetLuckyDrawIndex(runtime::Random& random) const {
  int64_t sum = 0;
  for (const auto& entry : _luckyDrawInfos) sum += entry.second;
  // sum + 1 possible values: the top one falls through to prize 0.
  const int64_t r = random.Range(0, static_cast<int>(sum + 1));
  int64_t running = 0;
  for (const auto& [key, weight] : _luckyDrawInfos) {
    running += weight;
    if (r < running) return key;
  }
  return 0;
}

bool ConfigQuaroS2CData::IsPlayAd(int32_t t) const {
  // The upper bounds (not the lengths of the ranges) are taken off as the walk goes on, so the
  // count can run negative in the later ranges; the remainder keeps the count's sign.
  int64_t a = t;
  for (const AdShowEntry& entry : _adShowConfigDic) {
    const int64_t upper = entry.range.second;
    if (upper >= t) {
      const int64_t x = entry.xy.first;
      const int64_t d = x + entry.xy.second;
      const int64_t r = d == 0 ? a : a % d;
      return r == x || r == 0;
    }
    a -= upper;
  }
  return false;
}
