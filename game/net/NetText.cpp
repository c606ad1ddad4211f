/*
 * Makes server texts readable and fit for the logs. DecodeUtf8 repairs raw bytes so that the JSON
 * reader can take them, while ForLog hides personal values and then shortens the result. Hiding
 * prefers the parsed tree and falls back to a plain scan when the text does not parse. The
 * functions share no state beyond the constant key list.
 */
#include "game/net/NetText.h"

#include <cstdint>

#include "runtime/services/Json.h"

namespace NetText {
namespace {

using runtime::json::Json;

// The match is exact and case-sensitive, over the whole key.
bool IsPersonalKey(std::string_view key) {
  for (std::string_view k : kPersonalKeys)
    if (k == key) return true;
  return false;
}

// Replaces personal values anywhere in the tree; true when something was replaced.
bool RedactTree(Json& node) {
  bool changed = false;
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (IsPersonalKey(it.key())) {
        if (!it.value().is_null()) {
          // The whole value goes, even an object or array, so there is no need to walk into it.
          it.value() = "***";
          changed = true;
        }
      } else {
        // The recursive call stands first on purpose: with `changed ||` in front, the walk would
        // stop at the first replacement and leave later values readable. The array loop below
        // relies on the same order.
        changed = RedactTree(it.value()) || changed;
      }
    }
  } else if (node.is_array()) {
    for (auto& item : node) changed = RedactTree(item) || changed;
  }
  return changed;
}

void SkipSpaces(std::string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
}

// For text that is not JSON: finds `"key"` `:` value and writes "***" for the value.
std::string RedactScan(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Everything before `copied` is already in the output; `at` is where the next search starts.
  // With a key k and the text "k":12,"x" the value starts at 4 and ends at 6, so "k":"***" is
  // written and copying resumes at the comma.
  std::size_t copied = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t found = std::string_view::npos;
    std::string_view foundKey;
    // Takes the key that occurs earliest, whatever its place in the list, so that the output is
    // built from left to right.
    for (std::string_view key : kPersonalKeys) {
      const std::string quoted = "\"" + std::string(key) + "\"";
      const std::size_t pos = text.find(quoted, at);
      if (pos != std::string_view::npos && pos < found) {
        found = pos;
        foundKey = key;
      }
    }
    if (found == std::string_view::npos) break;
    std::size_t cursor = found + foundKey.size() + 2;
    SkipSpaces(text, cursor);
    if (cursor >= text.size() || text[cursor] != ':') {
      // A quoted key without a colon is a value or plain text; the search goes on just behind its
      // opening quote.
      at = found + 1;
      continue;
    }
    ++cursor;
    SkipSpaces(text, cursor);
    const std::size_t valueStart = cursor;
    if (text.substr(cursor, 4) == "null") {
      // `copied` stays where it is, so the null is carried over with the next stretch of text.
      at = cursor + 4;
      continue;
    }
    if (cursor < text.size() && text[cursor] == '"') {
      ++cursor;
      while (cursor < text.size() && text[cursor] != '"') cursor += text[cursor] == '\\' ? 2 : 1;
      // A backslash as the last byte moves the cursor past the end. It is pulled back to the size,
      // because substr throws on a start beyond it.
      cursor = cursor < text.size() ? cursor + 1 : text.size();
    } else {
      while (cursor < text.size() && text[cursor] != ',' && text[cursor] != '}' && text[cursor] != ']') ++cursor;
    }
    out.append(text.substr(copied, valueStart - copied));
    out.append("\"***\"");
    copied = cursor;
    at = cursor;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string DecodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t length = 0;
    uint32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) { length = 2; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { length = 3; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { length = 4; min = 0x10000; }
    // The length is checked before the following bytes are read, so a sequence cut off at the end
    // never reads past the buffer. Lead bytes that cannot start a sequence keep length 0 and fail
    // here too.
    bool valid = length > 0 && i + length <= n;
    uint32_t code = 0;
    if (valid) {
      // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
      // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      code = c & (0xFF >> (length + 1));
      for (std::size_t k = 1; k < length; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        code = (code << 6) | (p[i + k] & 0x3F);
      }
      // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
      valid = valid && code >= min && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }
    if (valid) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out.append("\xEF\xBF\xBD");
      // Only one byte is skipped, so a valid character right after a bad byte is still found. A
      // text ending in E2 82 yields two replacement characters.
      ++i;
    }
  }
  return out;
}

std::string RedactPersonal(std::string_view text) {
  bool mentionsKey = false;
  for (std::string_view key : kPersonalKeys) mentionsKey = mentionsKey || text.find(key) != std::string_view::npos;
  Json parsed;
  if (runtime::json::ParseText(text, parsed)) {
    // Escaped key spellings only show up after reading, so the tree is walked whenever it parses.
    if (!RedactTree(parsed)) return std::string(text);
    // Only a changed text is written anew; otherwise the original is returned with its own
    // spacing.
    return runtime::json::DumpText(parsed);
  }
  return mentionsKey ? RedactScan(text) : std::string(text);
}

std::string Clip(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // Cut at a character boundary so the line stays valid UTF-8.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // The note comes on top of the limit and counts from the real cut. With limit 4, three letters
  // and a 3-byte character are cut at 3, giving "...(3 more bytes)".
  return std::string(text.substr(0, cut)) + "...(" + std::to_string(text.size() - cut) + " more bytes)";
}

// Clipping first would break the JSON and leave only the plain scan, which misses escaped key
// spellings.
std::string ForLog(std::string_view text) { return Clip(RedactPersonal(text)); }

}  // namespace NetText
