/*
 * Tests the generator's drawing, text and car mesh code in memory, then the files the build made.
 * Picture tests read single pixels or use CountNear to count pixels close to a colour, so softened
 * edges do not upset them. The fonts and the list of text problems are shared state, so the Fonts
 * fixture sets both up, and each test on it ends by checking that no problem is left.
 * GeneratedContent does the same for resource roots and caches, pointing lookups at the build's
 * output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <glm/geometric.hpp>

#include "content/generator/Cars.h"
#include "content/generator/Output.h"
#include "content/generator/Picture.h"
#include "content/generator/Shapes.h"
#include "content/generator/Sprites.h"
#include "content/generator/TextPaint.h"
#include "runtime/assets/Resources.h"
#include "runtime/render/ImageIO.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"

using content::Hex;
using content::Picture;
using content::Rgba;

namespace {

// Pixels of `p` inside the rectangle whose colour is near `c` (alpha above one half).
int CountNear(const Picture& p, Rgba c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  // A negative end means the full width or height, so CountNear(p, c) scans the whole picture. The
  // ends are exclusive: x from 0 to 6 covers six columns.
  if (x1 < 0) x1 = p.width();
  if (y1 < 0) y1 = p.height();
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Rgba q = p.At(x, y);
      // The alpha test comes first because a clear pixel still has colour channels, which could
      // match `c` by chance.
      if (q.a > 0.5f && glm::length(glm::vec3(q) - glm::vec3(c)) < 0.15f) ++n;
    }
  return n;
}

struct Fonts : ::testing::Test {
  void SetUp() override {
    // Text problems pile up until they are taken, so whatever an earlier test left is thrown away
    // here. Otherwise the final empty check of the next test would report it.
    content::SetFontFiles({QUARO_TEST_FONT_BOLD, QUARO_TEST_FONT_ARABIC, QUARO_TEST_FONT_FALLBACK});
    content::TakeTextProblems();
  }
  void TearDown() override { content::SetFontFiles({}); }
};

struct GeneratedContent : ::testing::Test {
  void SetUp() override {
    // The caches are emptied along with the roots, so that nothing an earlier test loaded from
    // another root can answer a lookup here.
    runtime::Resources::ClearRoots();
    runtime::Resources::AddRoot(QUARO_GENERATED_CONTENT_DIR);
    runtime::Texture::ClearCache();
    runtime::Sprite::ClearCache();
    runtime::Mesh::ClearCache();
  }
  void TearDown() override {
    runtime::Resources::ClearRoots();
    runtime::Mesh::ClearCache();
  }
};
}  // namespace

TEST(Picture, CompositesOverWhatIsThereAndClipsAtTheEdges) {
  struct Case {
    Rgba below, paint;
    float coverage;
    Rgba expect;
  };
  // Colours are not premultiplied, which the fourth case shows. Half red over half blue gives
  // alpha 0.5 + 0.5 * 0.5 = 0.75; red is 0.5 / 0.75 = 2/3 and blue is 0.25 / 0.75 = 1/3. Coverage
  // scales the paint's alpha, so a quarter of opaque red leaves three quarters of the blue.
  const Case cases[] = {
      {Rgba(0), Rgba(1, 0, 0, 1), 1.0f, Rgba(1, 0, 0, 1)},            // onto nothing
      {Rgba(0, 0, 1, 1), Rgba(1, 0, 0, 0.5f), 1.0f, Rgba(0.5f, 0, 0.5f, 1)},
      {Rgba(0, 0, 1, 1), Rgba(1, 0, 0, 1), 0.25f, Rgba(0.25f, 0, 0.75f, 1)},
      {Rgba(0, 0, 1, 0.5f), Rgba(1, 0, 0, 0.5f), 1.0f, Rgba(2 / 3.0f, 0, 1 / 3.0f, 0.75f)},  // both see-through
      {Rgba(0, 1, 0, 1), Rgba(1, 0, 0, 1), 0.0f, Rgba(0, 1, 0, 1)},   // no coverage: untouched
  };
  for (const Case& c : cases) {
    Picture p(1, 1, c.below);
    p.Blend(0, 0, c.paint, c.coverage);
    Rgba got = p.At(0, 0);
    // Channels are stored as bytes, so the tolerance allows one and a half byte steps of rounding.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expect[k], 1.5f / 255) << "channel " << k;
  }
  // Painting outside the picture is dropped, and reading outside gives clear. The count afterwards
  // shows that neither stray write landed on one of the four real pixels.
  Picture p(2, 2);
  p.Blend(-1, 0, Rgba(1));
  p.Blend(2, 2, Rgba(1));
  EXPECT_EQ(p.At(5, 5), Rgba(0));
  EXPECT_EQ(CountNear(p, Rgba(1)), 0);
}

TEST(Picture, ShapesCoverTheirInsideWithOneSoftPixelAtTheEdge) {
  Picture p(40, 20);
  p.FillShape(content::RoundedRect({0, 0}, {40, 20}, 8), Rgba(1));
  EXPECT_EQ(p.At(20, 10).a, 1.0f);
  EXPECT_EQ(p.At(0, 0).a, 0.0f);              // the corner is rounded away
  EXPECT_EQ(p.At(20, 0).a, 1.0f);             // the straight edge reaches the border
  // The corner's arc has its centre at (8, 8) and radius 8. The middle of this pixel, (2.5, 2.5),
  // lies about 7.78 from it, within half a pixel of the edge, so it is neither full nor empty.
  // Pixel (0, 0) lies about 10.6 away and stays clear.
  float edge = p.At(2, 2).a;                  // on the corner's arc: partly covered
  EXPECT_GT(edge, 0.0f);
  EXPECT_LT(edge, 1.0f);

  // The outer radius is 30 and the inner one 12. The point at (32, 60) is 28 below the centre, so
  // it would be filled if the shape were a disc; it is clear only because it falls in the notch
  // between two tips.
  Picture star(64, 64);
  star.FillShape(content::Star({32, 32}, 30, 12), Rgba(1));
  EXPECT_EQ(star.At(32, 32).a, 1.0f);         // centre
  EXPECT_GT(star.At(31, 8).a, 0.5f);          // the top tip
  EXPECT_EQ(star.At(32, 60).a, 0.0f);         // between the two lower tips
  EXPECT_EQ(star.At(2, 2).a, 0.0f);
}

TEST(Picture, PngBytesDecodeToTheSamePixels) {
  Picture p(3, 2, Rgba(0));
  p.Set(0, 0, Rgba(1, 0, 0, 1));
  p.Set(2, 1, Rgba(0, 0, 1, 0.5f));
  std::string png = content::EncodePng(p.width(), p.height(), p.pixels().data());
  runtime::ImageRgba img;
  ASSERT_TRUE(runtime::DecodeImage(std::vector<uint8_t>(png.begin(), png.end()), img));
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  // The comparison can be exact: Set has already rounded the half alpha to a byte, and PNG keeps
  // bytes without loss.
  EXPECT_EQ(img.pixels, p.pixels());
}

TEST_F(Fonts, NumberPlatesCarryTheirNumberAsLargeAsFits) {
  content::PlateStyle style;
  style.text = Hex(0xff0000);  // apart from the rim
  // The empty plate is the control: it shows that the rim and background add no text-coloured
  // pixels to the window, so the counts below are digits alone.
  Picture blank = content::NumberPlate(128, 64, "", style);
  int ink4 = CountNear(content::NumberPlate(128, 64, 4LL, style), style.text, 10, 10, 118, 54);
  int ink2048 = CountNear(content::NumberPlate(128, 64, 2048LL, style), style.text, 10, 10, 118, 54);
  EXPECT_EQ(CountNear(blank, style.text, 10, 10, 118, 54), 0);
  EXPECT_GT(ink4, 100);
  EXPECT_GT(ink2048, ink4);
  // A long number shrinks to stay inside the rim instead of running off the plate.
  Picture wide = content::NumberPlate(128, 64, 1234567890LL, style);
  EXPECT_EQ(CountNear(wide, style.text, 0, 8, 6, 56), 0);
  EXPECT_EQ(CountNear(wide, style.text, 122, 8, 128, 56), 0);
  // Clear side strips alone would also pass if the number were not drawn at all, so the middle
  // must hold ink too.
  EXPECT_GT(CountNear(wide, style.text, 6, 8, 122, 56), 50);
  EXPECT_TRUE(content::TakeTextProblems().empty());
}

TEST_F(Fonts, EveryCountrysCurrencySymbolCanBeDrawn) {
  for (const std::string& cc : content::KnownCountries()) {
    std::string symbol = content::CurrencySymbol(cc);
    EXPECT_GT(content::MeasureText(symbol, {}).x, 0.0f) << cc << " " << symbol;
  }
  // One check after the loop covers every country, since problems stay on the list until they are
  // taken.
  EXPECT_TRUE(content::TakeTextProblems().empty());
}

TEST_F(Fonts, ArabicLettersAreJoinedAsTheyAreWritten) {
  // Joined, the letters of a word take less room than each one standing alone.
  const char* word = "\u0633\u0644\u0627\u0645";  // salaam
  const char* letters[] = {"\u0633", "\u0644", "\u0627", "\u0645"};
  float alone = 0;
  // Each letter is measured in a call of its own, so it has no neighbour to join and keeps its
  // standalone form.
  for (const char* l : letters) alone += content::MeasureText(l, {}).x;
  float joined = content::MeasureText(word, {}).x;
  EXPECT_GT(joined, 0.0f);
  // The five percent margin keeps a tiny difference in spacing from passing as joined letters.
  EXPECT_LT(joined, alone * 0.95f);
  EXPECT_TRUE(content::TakeTextProblems().empty());
}

TEST_F(Fonts, TextPicturesFitTheirTextWithTheInkInTheMiddle) {
  content::TextStyle style;
  style.size = 40;
  style.color = Hex(0xff0000);
  Picture shortWord = content::TextPicture("Go", style, 6);
  Picture longWord = content::TextPicture("Continue", style, 6);
  EXPECT_GT(longWord.width(), shortWord.width() * 2);
  EXPECT_EQ(longWord.height(), shortWord.height());
  // The padding stays clear; the ink's box sits in the middle.
  int minX = longWord.width(), maxX = -1, minY = longWord.height(), maxY = -1;
  for (int y = 0; y < longWord.height(); ++y)
    for (int x = 0; x < longWord.width(); ++x)
      if (longWord.At(x, y).a > 0.5f) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  // maxX starts at -1 and changes only when an ink pixel is found, so this stops the test on a
  // blank picture before the box is used.
  ASSERT_GE(maxX, 0);
  EXPECT_GE(minX, 6);
  EXPECT_LT(maxX, longWord.width() - 6);
  EXPECT_NEAR((minX + maxX) * 0.5f, longWord.width() * 0.5f, 3.0f);
  // The vertical tolerance is wider, 40 * 0.25 = 10 pixels against 3, because letters do not fill
  // the height of their line evenly above and below.
  EXPECT_NEAR((minY + maxY) * 0.5f, longWord.height() * 0.5f, style.size * 0.25f);
  EXPECT_TRUE(content::TakeTextProblems().empty());
}

TEST_F(Fonts, TextNoFontDrawsIsAProblemNotABlankPicture) {
  // This replaces the fonts that SetUp chose, so no font is left to draw either text below.
  content::SetFontFiles({});
  Picture p(64, 64);
  EXPECT_FALSE(content::PaintText(p, "42", {32, 32}, {}));
  EXPECT_EQ(content::TextPicture("43", {}).width(), 1);
  auto problems = content::TakeTextProblems();
  // Each failed call adds one problem quoting its text, in call order. The last check shows that
  // taking the problems empties the list.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("42"), std::string::npos);
  EXPECT_NE(problems[1].find("43"), std::string::npos);
  EXPECT_TRUE(content::TakeTextProblems().empty());
}

TEST(CarMesh, StandsOnTheGroundFacesForwardAndEveryFaceLooksOutward) {
  content::MeshData car = content::CarMesh();
  glm::vec3 lo = car.boundsMin(), hi = car.boundsMax();
  EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
  EXPECT_NEAR(lo.x, -hi.x, 1e-4f);   // centred on x
  EXPECT_GT(hi.z - lo.z, hi.x - lo.x);  // longer than wide
  EXPECT_NEAR(hi.x - lo.x, 1.2f, 0.05f);
  EXPECT_NEAR(hi.y, 0.87f, 0.02f);
  EXPECT_NEAR(hi.z - lo.z, 1.86f, 0.05f);
  // Winding agrees with the normal on every triangle (what the game culls by).
  ASSERT_EQ(car.triangles.size() % 3, 0u);
  for (size_t i = 0; i < car.triangles.size(); i += 3) {
    glm::vec3 a = car.vertices[car.triangles[i]], b = car.vertices[car.triangles[i + 1]],
              c = car.vertices[car.triangles[i + 2]];
    // The cross product gives the side from which the corners run counterclockwise, and a positive
    // dot product means the stored normal points that way. A triangle without area gives 0 and
    // fails as well.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), car.normals[car.triangles[i]]), 0.0f) << "triangle " << i / 3;
  }
  // The headlights are at the front (+z), the tail lights at the back.
  std::set<std::pair<float, float>> cells;
  // All vertices of one part share one palette cell's uv exactly, so the set keeps a single entry
  // per colour.
  for (glm::vec2 uv : car.uvs) cells.insert({uv.x, uv.y});
  EXPECT_EQ(cells.size(), 8u);  // body, trim, cabin, glass, tyre, rim and the two lights
  glm::vec2 head = content::PaletteUv(2, 1, 4), tail = content::PaletteUv(3, 1, 4);
  for (size_t i = 0; i < car.vertices.size(); ++i) {
    if (car.uvs[i] == head) EXPECT_GT(car.vertices[i].z, 0.8f);
    if (car.uvs[i] == tail) EXPECT_LT(car.vertices[i].z, -0.8f);
  }
}

TEST(CarMesh, SkinCellsHoldThePartColours) {
  content::CarColors colors;
  colors.body = Hex(0x0000ff);
  Picture skin = content::CarSkin(colors);
  content::MeshData car = content::CarMesh();
  // The uv of a body vertex (the first box) reads the body colour back from the skin.
  glm::vec2 uv = car.uvs[0];
  // v grows upwards while picture rows grow downwards, hence 1 - v: a v of 0.875 in a picture 64
  // high reads row 8.
  Rgba got = skin.At(static_cast<int>(uv.x * skin.width()), static_cast<int>((1 - uv.y) * skin.height()));
  EXPECT_EQ(got, Hex(0x0000ff));
  glm::vec2 glass = content::PaletteUv(3, 0, 4);
  EXPECT_EQ(skin.At(static_cast<int>(glass.x * 64), static_cast<int>((1 - glass.y) * 64)), colors.glass);
}

TEST(CarMesh, ObjTextReadsBackAsTheSameMesh) {
  content::MeshData car = content::CarMesh();
  std::string why;
  auto mesh = runtime::Mesh::ParseObj(car.ToObj("car"), &why);
  ASSERT_TRUE(mesh) << why;
  EXPECT_EQ(mesh->triangles().size(), car.triangles.size());
  // The reader may merge equal vertices, so only the index count must match exactly. The bounds
  // get a small tolerance because the coordinates have passed through text.
  EXPECT_LE(mesh->vertices().size(), car.vertices.size());
  EXPECT_NEAR(glm::length(mesh->boundsMin() - car.boundsMin()), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(mesh->boundsMax() - car.boundsMax()), 0.0f, 1e-3f);
}

TEST_F(GeneratedContent, TheBuildShipsTheCarMeshAndEveryCountrysMoneyPictures) {
  auto car = runtime::Mesh::Load("Meshes/Car");
  ASSERT_TRUE(car);
  EXPECT_GT(car->triangles().size(), 100u);
  for (const std::string& cc : content::KnownCountries()) {
    std::string lc = cc;
    // The file names use the country code in lower case. The cast to unsigned char is needed
    // because std::tolower is undefined for negative char values.
    for (char& ch : lc) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const std::string& path : {"Atlas/Golds/gold_" + lc, "Atlas/GoldDui/golds_" + lc,
                                    "Atlas/PassLevelFailPanel/gold_lock_" + lc}) {
      auto sprite = runtime::Sprite::Find(path);
      ASSERT_TRUE(sprite) << path;
      // Finding the sprite is not enough, since its texture could still be the placeholder.
      EXPECT_FALSE(sprite->texture()->IsPlaceholder()) << path;
    }
  }
  auto button = runtime::Sprite::Find("Sprites/Buttons/Green");
  ASSERT_TRUE(button);
  EXPECT_GT(button->border().x, 0.0f);  // sliced
  EXPECT_TRUE(runtime::Texture::Find("Texture/Plates/2048"));
}
