/*
 * Checks every text in the table against the fonts that would draw it. The JSON is parsed without
 * exceptions, then for each language column the base face and that language's faces are opened
 * through a shared cache, and each cell is decoded to code points and looked up in them. Problems
 * gather in one list, so a single run reports them all; only an unusable table or SDL_ttf failing
 * to start ends it early.
 */
#include "content/generator/TableTexts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "runtime/render/LanguageFonts.h"

namespace content {
namespace {

// Each entry is both a key in the table's rows and the argument to LanguageFaces.
constexpr const char* kColumns[] = {"zh", "en", "ja", "pt", "ko", "de", "fr", "id",
                                    "ru", "bn", "ne", "ar", "ur", "es", "hi", "fil"};

// A bad lead byte or a sequence cut off by the end becomes U+FFFD, and decoding resumes at the
// next byte.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: for E2 82 B9, extra is 2, the mask 0x0F, and the
    // result U+20B9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Marks that shape the text but draw nothing of their own.
bool Invisible(char32_t cp) { return cp < 0x20 || (cp >= 0x200B && cp <= 0x200F); }

// The face index keeps faces of one collection file apart as cache keys.
std::string Describe(const runtime::FontFace& face) {
  return std::string(face.file) + (face.face ? "#" + std::to_string(face.face) : "");
}

}  // namespace

std::vector<std::string> CheckTableTexts(const std::string& textTable, const std::vector<std::string>& fontFiles) {
  std::vector<std::string> problems;
  const nlohmann::json doc = nlohmann::json::parse(textTable, nullptr, false);
  if (!doc.is_object() || !doc.contains("list") || !doc["list"].is_array()) return {"the text table is not {\"list\": [...]}"};
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return {std::string("SDL_ttf cannot start: ") + TTF_GetError()};

  std::map<std::string, TTF_Font*> open;
  auto fontOf = [&](const runtime::FontFace& face) -> TTF_Font* {
    const std::string key = Describe(face);
    if (auto it = open.find(key); it != open.end()) return it->second;
    TTF_Font* font = nullptr;
    for (const std::string& file : fontFiles)
      if (std::filesystem::path(file).filename() == face.file) font = TTF_OpenFontIndex(file.c_str(), 24, face.face);
    if (!font) problems.push_back("the font face " + key + " is not shipped (content/CMakeLists.txt QUARO_FONTS)");
    // A null is cached too, so a face missing for several columns is reported once.
    open[key] = font;
    return font;
  };

  for (const char* column : kColumns) {
    std::vector<runtime::FontFace> faces{runtime::kBaseFace};
    for (const runtime::FontFace& f : runtime::LanguageFaces(column)) faces.push_back(f);
    std::vector<TTF_Font*> fonts;
    for (const auto& f : faces)
      if (TTF_Font* font = fontOf(f)) fonts.push_back(font);
    for (const nlohmann::json& row : doc["list"]) {
      // Rows without text in this column are skipped, not reported.
      if (!row.is_object() || !row.contains(column) || !row[column].is_string()) continue;
      std::string missing;
      for (char32_t cp : Decode(row[column].get<std::string>())) {
        if (Invisible(cp)) continue;
        bool found = false;
        for (TTF_Font* font : fonts) found = found || TTF_GlyphIsProvided32(font, cp) != 0;
        if (!found) {
          char code[16];
          std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
          missing += (missing.empty() ? "" : " ") + std::string(code);
        }
      }
      if (!missing.empty()) {
        std::string names;
        for (const auto& f : faces) names += (names.empty() ? "" : ", ") + Describe(f);
        problems.push_back("text table Index " + std::to_string(row.value("Index", 0)) + ", column " + column +
                           ": no glyph for " + missing + " in the faces of " + column + " (" + names + ")");
      }
    }
  }
  // Columns share open fonts, so closing waits until all are checked.
  for (auto& [key, font] : open)
    if (font) TTF_CloseFont(font);
  return problems;
}

}  // namespace content
