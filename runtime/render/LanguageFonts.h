#pragma once
// Which font faces draw which language. Every language draws Latin, digits and punctuation with the
// base face; a language whose script the base face lacks adds the faces of its script, in order.
// Faces no language names serve as the last fallback (a player's name in another script), opened
// only when a text needs them. The content builder checks every text of the table against the
// faces of its language, and the game ships the files named here.
#include <array>
#include <span>
#include <string_view>

namespace runtime {

struct FontFace {
  std::string_view file;  // file name under the content's "Fonts/"
  int face = 0;           // the face inside a collection (.ttc)
};

inline constexpr FontFace kBaseFace{"NotoSans-Regular.ttf"};

namespace fonts {
inline constexpr std::string_view kCjk = "NotoSansCJK-Regular.ttc";
inline constexpr FontFace kCjkJapanese{kCjk, 0};
inline constexpr FontFace kCjkKorean{kCjk, 1};
inline constexpr FontFace kCjkSimplified{kCjk, 2};
inline constexpr FontFace kArabic{"NotoSansArabic-Regular.ttf"};
inline constexpr FontFace kNaskh{"NotoNaskhArabic-Regular.ttf"};
inline constexpr FontFace kNastaliq{"NotoNastaliqUrdu-Regular.ttf"};
inline constexpr FontFace kBengali{"NotoSansBengali-Regular.ttf"};
inline constexpr FontFace kDevanagari{"NotoSansDevanagari-Regular.ttf"};
inline constexpr FontFace kDroid{"DroidSansFallback.ttf"};
inline constexpr FontFace kDejaVu{"DejaVuSans.ttf"};

struct LanguageFaces {
  std::string_view language;
  std::array<FontFace, 2> faces;
  int count;
};
// Chinese is Simplified; Urdu reads in Nastaliq, with Naskh for what Nastaliq lacks.
inline constexpr LanguageFaces kByLanguage[] = {
    {"zh", {kCjkSimplified}, 1}, {"ja", {kCjkJapanese}, 1}, {"ko", {kCjkKorean}, 1},
    {"ar", {kArabic}, 1},        {"ur", {kNastaliq, kNaskh}, 2}, {"bn", {kBengali}, 1},
    {"hi", {kDevanagari}, 1},    {"ne", {kDevanagari}, 1},
};
inline constexpr FontFace kFallbacks[] = {kArabic, kDevanagari, kBengali, kDroid, kDejaVu};
}  // namespace fonts

// The faces of a language after the base face (none for languages the base face writes).
inline std::span<const FontFace> LanguageFaces(std::string_view language) {
  for (const auto& l : fonts::kByLanguage)
    if (l.language == language) return {l.faces.data(), static_cast<size_t>(l.count)};
  return {};
}

// Whether the language reads right to left.
inline bool IsRightToLeftLanguage(std::string_view language) { return language == "ar" || language == "ur"; }

}  // namespace runtime
