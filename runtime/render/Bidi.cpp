/*
 * Works out how a line of mixed-direction text is shown, with FriBidi giving the levels and the
 * code here the order. VisualRuns chains the steps: BidiLevels gives each character a level, equal
 * neighbours merge into runs, and VisualOrder arranges the runs. Characters inside a run keep
 * their logical order. The functions share no state, and indices count code points, not the bytes
 * of UTF-8 text.
 */
#include "runtime/render/Bidi.h"

#include <fribidi.h>

#include <algorithm>

#include "runtime/render/TextEngine.h"

namespace runtime {
namespace {
std::vector<FriBidiChar> Chars(std::u32string_view text) { return {text.begin(), text.end()}; }
}  // namespace

bool ParagraphIsRightToLeft(std::u32string_view paragraph) {
  const std::vector<FriBidiChar> chars = Chars(paragraph);
  std::vector<FriBidiCharType> types(chars.size());
  fribidi_get_bidi_types(chars.data(), static_cast<FriBidiStrIndex>(chars.size()), types.data());
  const FriBidiParType found = fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()));
  // A paragraph without a strong letter gets a neutral answer from FriBidi, which fails this test
  // just as a left-to-right one does.
  return found == FRIBIDI_PAR_RTL;
}

std::vector<uint8_t> BidiLevels(std::u32string_view line, bool rightToLeft) {
  const std::vector<FriBidiChar> chars = Chars(line);
  const auto n = static_cast<FriBidiStrIndex>(chars.size());
  std::vector<FriBidiCharType> types(chars.size());
  std::vector<FriBidiBracketType> brackets(chars.size());
  std::vector<FriBidiLevel> levels(chars.size());
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  // Filled with the paragraph's own level up front, so the early return below already holds a
  // usable answer for empty input or failure.
  std::vector<uint8_t> out(chars.size(), rightToLeft ? 1 : 0);
  // FriBidi returns the highest level plus one, so zero can only mean failure.
  if (n == 0 || fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0)
    return out;  // FriBidi refused (out of memory): the whole line in the paragraph's direction
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(levels[i]);
  // Spaces at the end of the line take the paragraph's level (rule L1), so they never end up
  // between the runs.
  for (size_t i = out.size(); i > 0 && (line[i - 1] == U' ' || line[i - 1] == U'\t'); --i) out[i - 1] = rightToLeft ? 1 : 0;
  return out;
}

std::vector<size_t> VisualOrder(const std::vector<uint8_t>& runLevels) {
  std::vector<size_t> order(runLevels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (runLevels.empty()) return order;
  const uint8_t highest = *std::max_element(runLevels.begin(), runLevels.end());
  uint8_t lowestOdd = 255;
  for (uint8_t l : runLevels)
    if (l & 1) lowestOdd = std::min(lowestOdd, l);
  if (lowestOdd == 255) return order;  // all left to right
  // With levels 0, 1, 2, 1 the pass for level 2 reverses a single run and changes nothing; the
  // pass for level 1 reverses the last three, giving 0, 3, 2, 1.
  for (int level = highest; level >= lowestOdd; --level) {
    size_t i = 0;
    while (i < order.size()) {
      // Levels are looked up through order, since earlier passes may have moved the runs.
      if (runLevels[order[i]] < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && runLevels[order[j]] >= level) ++j;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return order;
}

std::vector<BidiRun> VisualRuns(std::u32string_view line, bool rightToLeft) {
  const std::vector<uint8_t> levels = BidiLevels(line, rightToLeft);
  std::vector<BidiRun> runs;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (runs.empty() || runs.back().level != levels[i]) runs.push_back({i, i, levels[i]});
    runs.back().end = i + 1;
  }
  std::vector<uint8_t> runLevels;
  for (const BidiRun& r : runs) runLevels.push_back(r.level);
  std::vector<BidiRun> visual;
  for (size_t i : VisualOrder(runLevels)) visual.push_back(runs[i]);
  return visual;
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
  std::u32string out;
  // Utf8Next moves i past the character it reads; the loop has no step of its own.
  for (size_t i = 0; i < utf8.size();) out.push_back(Utf8Next(utf8, i));
  return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example, U+0627 gives 0xD8 (0xC0 | 0x18), then 0xA7 (0x80 | 0x27).
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace runtime
