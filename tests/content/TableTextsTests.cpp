// The content tool's check that the text table can be drawn: every column with the faces its own
// language draws with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/generator/TableTexts.h"

namespace {

const std::vector<std::string> kFonts = {
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"};

TEST(TableTexts, EachColumnMustBeDrawnByTheFacesOfItsLanguage) {
  // Korean in its own column draws; the same word in the Arabic column does not (the Arabic
  // faces have no Hangul), nor does a Tibetan letter anywhere.
  const std::string table = R"({"list": [
      {"Index": 7, "en": "Cars", "ko": "자동차", "ar": "السيارات", "ur": "گاڑیاں", "bn": "গাড়ি", "zh": "车辆"},
      {"Index": 8, "en": "Scenes", "ar": "자동차", "fil": "Mga \u0F40"}]})";
  const std::vector<std::string> problems = content::CheckTableTexts(table, kFonts);
  ASSERT_EQ(problems.size(), 2u) << (problems.empty() ? "" : problems[0]);
  EXPECT_NE(problems[0].find("Index 8, column ar: no glyph for U+C790 U+B3D9 U+CC28"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("Index 8, column fil: no glyph for U+0F40"), std::string::npos) << problems[1];
}

TEST(TableTexts, AFaceTheBuildDoesNotShipIsAProblem) {
  const std::string table = R"({"list": [{"Index": 7, "en": "Cars", "ko": "자동차"}]})";
  const std::vector<std::string> problems = content::CheckTableTexts(table, {kFonts[0]});
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].find("is not shipped"), std::string::npos) << problems[0];
}

}  // namespace
