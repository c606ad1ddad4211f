/*
 * Turns request bodies into typed optional fields and typed answers into compact JSON text, and
 * checks text before it is used elsewhere. Parsing goes from the raw text through a JSON object to
 * one reader call per field, and the first reader that fails ends it with a message instead of an
 * exception. Each answer writer starts from the same envelope, adds its payload and serializes
 * through one helper, so invalid UTF-8 is handled alike in all of them. The rule checks split
 * configuration text into pieces and report the first bad one. Nothing here keeps state between
 * calls.
 */
#include "server/Wire.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace server::wire {
namespace {

using nlohmann::json;
namespace key = protocol::key;

// Longest text accepted in any body field; account details are far shorter in practice.
constexpr std::size_t kMaxFieldLength = 512;

// The game writes hyphenated keys; a client that kept the underscores is read the same way.
const json* FindKey(const json& object, std::string_view hyphenated) {
  // The hyphenated spelling wins when both are present, even if its value is null. The returned
  // pointer refers into `object`, so it is valid only while that object lives unchanged.
  auto it = object.find(std::string(hyphenated));
  if (it != object.end()) return &*it;
  std::string underscored(hyphenated);
  for (char& c : underscored)
    if (c == '-') c = '_';
  // A key without hyphens, such as "getChannel", has no second spelling, so a repeated lookup
  // could not find anything.
  if (underscored == hyphenated) return nullptr;
  it = object.find(underscored);
  return it != object.end() ? &*it : nullptr;
}

// True means the request may go on, not that a value was found: absent and null leave `out`
// untouched. False always comes with a message in `error`.
bool ReadText(const json& object, std::string_view key, std::optional<std::string>& out,
              std::string& error, bool numberAsText = false) {
  const json* value = FindKey(object, key);
  if (value == nullptr || value->is_null()) return true;
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    // The limit counts bytes, not characters: 512 bytes pass, 513 are refused, and a text of
    // multi-byte characters reaches it sooner.
    if (text.size() > kMaxFieldLength) {
      error = std::string(key) + " is too long";
      return false;
    }
    out = text;
    return true;
  }
  // A version code may arrive as a number; keep it as its decimal text.
  if (numberAsText && value->is_number_integer()) {
    // The number 105 becomes "105"; 1.5 is not an integer and falls through to the error below.
    out = value->dump();
    return true;
  }
  error = std::string(key) + " must be a string";
  return false;
}

// Follows the same contract as ReadText. Numbers written with a fraction or exponent are stored as
// floating point, so even 5.0 is refused.
bool ReadInt(const json& object, std::string_view key, std::optional<std::int32_t>& out,
             std::string& error) {
  const json* value = FindKey(object, key);
  if (value == nullptr || value->is_null()) return true;
  if (value->is_number_integer()) {
    const auto wide = value->get<std::int64_t>();
    // The JSON library keeps non-negative parsed integers as unsigned 64-bit. Converted to signed,
    // 18446744073709551615 would turn into -1 and pass the range check below, so large values must
    // be caught here in their unsigned form.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() >
                                           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      error = std::string(key) + " is out of range";
      return false;
    }
    // Still needed for negative values: -2147483648 passes, -2147483649 is refused.
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
      error = std::string(key) + " is out of range";
      return false;
    }
    out = static_cast<std::int32_t>(wide);
    return true;
  }
  error = std::string(key) + " must be an integer";
  return false;
}

json Envelope(const S2CBase& base) {
  json out = json::object();
  out[key::kResCode] = base.resCode;
  out[key::kResMsg] = base.resMsg;
  out[key::kTime] = base.Time;
  return out;
}

// Outside text may hold invalid UTF-8; replace rather than throw while writing an answer.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// Walks the text one character at a time: the lead byte fixes the length and narrows the range of
// the second byte, which is where overlong forms, surrogates and too-large values show. Empty text
// is valid.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall to the final else, as
    // does a continuation byte with no lead byte before it.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      // F0 90 starts at U+10000, the first value that needs four bytes; F4 8F ends at U+10FFFF.
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Must come before the reads below: a character cut off at the end of the text would otherwise
    // be read past its last byte.
    if (i + length > text.size()) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

bool IsCrediting(Operation op) {
  switch (op) {
    case Operation::Withdraw:
    case Operation::LuckyDraw:
    case Operation::MergeOffer:
    case Operation::MergeClaim:
    case Operation::MergeDirect:
    case Operation::NewPlayerReward:
    case Operation::Car2048:
      return true;
    // An operation added later counts as not crediting until it is listed above.
    default:
      return false;
  }
}

BodyParse ParseRequestBody(std::string_view text) {
  BodyParse result;
  // The last argument turns parse exceptions off; malformed text comes back as a discarded value
  // instead.
  const json parsed = json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) {
    result.error = "body is not valid JSON";
    return result;
  }
  if (!parsed.is_object()) {
    result.error = "body must be a JSON object";
    return result;
  }
  RequestBody body;
  std::string& error = result.error;
  // The && chain stops at the first field that fails, so `error` holds that field's message and
  // the order here decides which fault is reported. Keys not listed are ignored.
  const bool ok = ReadText(parsed, key::kPrdCode, body.prdCode, error, true) &&
                  ReadText(parsed, key::kAppUuid, body.appUuid, error) &&
                  ReadText(parsed, key::kCountry, body.country, error) &&
                  ReadInt(parsed, key::kReqVal, body.reqVal, error) &&
                  ReadInt(parsed, key::kGetChannel, body.getChannel, error) &&
                  ReadText(parsed, key::kUserName, body.userName, error) &&
                  ReadText(parsed, key::kUserEmail, body.userEmail, error) &&
                  ReadText(parsed, key::kCellPhoneNumber, body.cellPhoneNumber, error) &&
                  ReadText(parsed, key::kExtInfo, body.extInfo, error) &&
                  ReadInt(parsed, key::kRdmCount, body.rdmCount, error) &&
                  ReadInt(parsed, key::kActType, body.actType, error);
  // The body is handed over only when all fields were read, so a caller never sees a half-filled
  // one.
  if (ok) result.body = std::move(body);
  return result;
}

std::string WriteAnswer(const S2CBase& base) { return Dump(Envelope(base)); }

std::string WriteAnswer(const S2CBase& base, std::string_view stringData) {
  json out = Envelope(base);
  out[key::kResData] = std::string(stringData);
  return Dump(out);
}

std::string WriteAnswer(const S2CBase& base, const RegisterS2CData& data) {
  json out = Envelope(base);
  // The doubled braces matter: a list of pairs that each start with a string becomes a JSON
  // object, here {"userUuid": ...}.
  out[key::kResData] = {{"userUuid", data.userUuid}};
  return Dump(out);
}

std::string WriteAnswer(const S2CBase& base, const GoldRewardS2CData& data) {
  // Starting from an explicit array makes an empty tier list come out as [] rather than null.
  json com = json::array();
  for (const auto& tier : data.comList)
    com.push_back({{"idxVal", tier.idxVal}, {"target", tier.target}, {"s1Bal", tier.s1Bal},
                   {"s2Day", tier.s2Day}, {"dwCount", tier.dwCount}, {"tag", tier.tag},
                   {"s3Lvl", tier.s3Lvl}});
  json spg = json::array();
  for (const auto& tier : data.spgList)
    spg.push_back({{"idxVal", tier.idxVal}, {"target", tier.target}, {"s1Bal", tier.s1Bal},
                   {"s2Act", tier.s2Act}, {"dwCount", tier.dwCount}, {"s3Lvl", tier.s3Lvl}});
  json out = Envelope(base);
  out[key::kResData] = {{"lvCount", data.lvCount},   {"nowLvl", data.nowLvl},
                    {"spTodAct", data.spTodAct}, {"tdyGates", data.tdyGates},
                    {"daysCount", data.daysCount}, {"nowDays", data.nowDays},
                    {"spAllAct", data.spAllAct}, {"nowBal", data.nowBal},
                    {"comList", std::move(com)}, {"spgList", std::move(spg)}};
  return Dump(out);
}

std::string WriteAnswer(const S2CBase& base, const LuckyDrawQuaroS2CData& data) {
  json out = Envelope(base);
  out[key::kResData] = {{"amount", data.amount}, {"balance", data.balance}, {"rdmCount", data.rdmCount}};
  return Dump(out);
}

std::string WriteAnswer(const S2CBase& base, const MergeRewardQuaroS2CData& data) {
  json out = Envelope(base);
  out[key::kResData] = {{"amount", data.amount}};
  return Dump(out);
}

std::string WriteAnswer(const S2CBase& base, const MergeRewardGetQuaroS2CData& data) {
  json out = Envelope(base);
  out[key::kResData] = {{"amount", data.amount}, {"balance", data.balance}};
  return Dump(out);
}

std::string WriteAnswer(const S2CBase& base, const UploadQuaroS2CData& data) {
  json out = Envelope(base);
  out[key::kResData] = {{"allSpActs", data.allSpActs}, {"todSpActs", data.todSpActs}};
  return Dump(out);
}

std::string WriteAnswer(const S2CBase& base, const ConfigQuaroS2CData& c) {
  json out = Envelope(base);
  out["CoinInitCount"] = c.CoinInitCount;
  out["LDCfg"] = c.LDCfg;
  out["LBCoin"] = c.LBCoin;
  out["LBShowInterval"] = c.LBShowInterval;
  out["Merge1"] = c.Merge1;
  out["Merge2"] = c.Merge2;
  out["InterAD"] = c.InterAD;
  out["B1"] = c.B1;
  out["B2"] = c.B2;
  out["BID"] = c.BID;
  out["KS"] = c.KS;
  out["EDTimes"] = c.EDTimes;
  out["EDCoin"] = c.EDCoin;
  out["VInterval"] = c.VInterval;
  out["AdData"] = c.AdData;
  return Dump(out);
}

namespace {

// Always returns at least one piece: empty text gives one empty piece, and "a||b" gives "a", ""
// and "b". The pieces are views into `text` and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// from_chars takes a leading minus but no plus sign or spaces, and reports values beyond 32 bits.
// Comparing `ptr` with `end` refuses trailing characters: "5x" stops at the x.
bool IsInt(std::string_view text) {
  if (text.empty()) return false;
  std::int32_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// For "0_11|1_33" the pieces are "0_11" and "1_33", with keys 0 and 1. Empty text or a trailing
// '|' yields an empty piece and is refused. `why` may be null and is written only on failure.
bool IsValidLuckyDrawRule(std::string_view ldCfg, std::string* why) {
  std::vector<std::string_view> keys;
  for (auto piece : Split(ldCfg, '|')) {
    const auto parts = Split(piece, '_');
    if (parts.size() != 2 || !IsInt(parts[0]) || !IsInt(parts[1])) {
      if (why) *why = "LDCfg piece \"" + std::string(piece) + "\" is not key_weight";
      return false;
    }
    for (auto key : keys)
      if (key == parts[0]) {
        if (why) *why = "LDCfg repeats key " + std::string(key);
        return false;
      }
    keys.push_back(parts[0]);
  }
  return true;
}

bool IsValidAdRule(std::string_view adData, std::string* why) {
  std::vector<std::string_view> ranges;
  for (auto piece : Split(adData, '|')) {
    const auto parts = Split(piece, '_');
    // "151-*_3_3" splits into "151-*", "3" and "3", and its range into "151" and "*". Only the
    // upper bound may be "*". A negative bound adds another '-', gives more than two parts and is
    // refused.
    const auto range = parts.size() == 3 ? Split(parts[0], '-') : std::vector<std::string_view>{};
    const bool ok = parts.size() == 3 && range.size() == 2 && IsInt(range[0]) &&
                    (range[1] == "*" || IsInt(range[1])) && IsInt(parts[1]) && IsInt(parts[2]);
    if (!ok) {
      if (why) *why = "AdData piece \"" + std::string(piece) + "\" is not low-high_x_y";
      return false;
    }
    // Only identical range texts count as repeats; this loop does not compare the bounds as
    // numbers.
    for (auto range : ranges)
      if (range == parts[0]) {
        if (why) *why = "AdData repeats the range " + std::string(range);
        return false;
      }
    ranges.push_back(parts[0]);
  }
  return true;
}

}  // namespace server::wire
