#pragma once
// The order a line of mixed-direction text is shown in (GNU FriBidi): Arabic and Urdu read from
// the right, while numbers, amounts and Latin words inside them still read from the left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Whether a paragraph reads right to left: its first strong letter decides (ICU starts an Arabic
// amount with a right-to-left mark). One with none (a phone number, digits) reads left to right in
// every language.
bool ParagraphIsRightToLeft(std::u32string_view paragraph);

// The embedding level of each character of one line (odd: right to left), for a paragraph of the
// given direction.
std::vector<uint8_t> BidiLevels(std::u32string_view line, bool rightToLeft);

// The order in which to show runs of the given levels, left to right on the screen (the last
// reordering step of the bidirectional algorithm: each run of level k or more, from the highest
// level down to the lowest odd one, is reversed).
std::vector<size_t> VisualOrder(const std::vector<uint8_t>& runLevels);

// One stretch of a line with one level, as code point indices [begin, end).
struct BidiRun {
  size_t begin = 0, end = 0;
  uint8_t level = 0;
  bool rightToLeft() const { return (level & 1) != 0; }
};
// The line cut at every change of level, in visual order (left to right).
std::vector<BidiRun> VisualRuns(std::u32string_view line, bool rightToLeft);

std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view text);

}  // namespace runtime
