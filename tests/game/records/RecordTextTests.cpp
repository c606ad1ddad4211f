// The record's fast text writer gives exactly the text of the generic JSON writer.
#include <cmath>
#include <cstring>
#include <random>
#include <limits>

#include <gtest/gtest.h>

#include "game/records/UserDataJson.h"
#include "game/records/UserDataText.h"

namespace {

// Covers the absent optionals and empty lists of an untouched record. The generic writer is the
// reference, so a new field must be added to both.
TEST(RecordText, NewRecord_SameTextAsTheGenericWriter) {
  const UserData fresh;
  EXPECT_EQ(UserDataText::Write(fresh), runtime::ToJsonText(fresh));
}

TEST(RecordText, FloatsOfEveryMagnitude_SameText) {
  const float floats[] = {0.1f, 12.34f, 1.0f, 100.0f, -2.5f, 1e-5f, 1e-4f, 0.001f, 1e15f, 1e16f, 1e20f,
                          123456789.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, -0.0f, 0.0f,
                          0.70710677f, 16777216.0f, 999999.94f, 0.35f, 0.125f, 5.0000005f, 1e6f,
                          0.0010000001f, 999999.9f, 1.1f, 33.6f, -0.56f, 7e-4f,
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  for (float f : floats) {
    UserData r;
    GameLogic::EnemyKeyInfo car;
    car.Trans.CustomVector3s = std::vector<GameLogic::CustomVector3>{{f, -f, f / 3}};
    r.EnemyKeyInfos = {car};
    EXPECT_EQ(UserDataText::Write(r), runtime::ToJsonText(r)) << f;
  }
}

// The cash balance is kept in cents and stored as the float it used to be: a stored balance reads
// to the cent and is written back byte for byte, and the fast writer agrees with the generic one.
TEST(RecordText, CashBalances_StoredAsTheFloatTheyWere_ReadToTheCent) {
  const float stored[] = {0.0f, 0.01f, 0.83f, 12.5f, 30.0f, 104.55f, 1234.56f, 99999.99f, 167772.16f};
  for (float f : stored) {
    const std::string old = "\"Gold\":" + runtime::json::DumpText(runtime::json::Json(runtime::json::FloatForJson(f)));
    UserData r;
    r.Gold.cents = std::llround(static_cast<double>(f) * 100.0);
    const std::string text = UserDataText::Write(r);
    EXPECT_NE(text.find(old + ","), std::string::npos) << f << " " << text.substr(0, 200);
    EXPECT_EQ(text, runtime::ToJsonText(r)) << f;
    const auto back = runtime::FromJsonText<UserData>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Gold.cents, r.Gold.cents) << f;
  }
  // Amounts no float carries to the cent keep every cent.
  for (int64_t cents : {int64_t{16777217}, int64_t{123456789012}, int64_t{-98765432101}}) {
    UserData r;
    r.Gold.cents = cents;
    const std::string text = UserDataText::Write(r);
    EXPECT_EQ(text, runtime::ToJsonText(r)) << cents;
    const auto back = runtime::FromJsonText<UserData>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Gold.cents, cents);
  }
}

TEST(RecordText, ManyBoardsOfRandomPlacements_SameText) {
  // A fixed seed makes a failing board come back on the next run.
  std::mt19937 random(20240611);
  // Positions on the street, scales, rotations, and anything else a float can be.
  std::uniform_real_distribution<float> street(-40.0f, 40.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<uint32_t> bits;
  for (int board = 0; board < 40; ++board) {
    UserData r;
    for (int car = 0; car < 100; ++car) {
      GameLogic::EnemyKeyInfo info;
      std::vector<GameLogic::CustomVector3> vectors;
      for (int v = 0; v < 5; ++v) {
        float raw;
        const uint32_t b = bits(random);
        // Copies the bits, as a pointer cast would break the aliasing rules. Random bits reach
        // magnitudes that the even distributions don't.
        std::memcpy(&raw, &b, sizeof raw);
        if (!std::isfinite(raw)) raw = 0.5f;  // not JSON numbers: written as null
        const float tenths = std::round(street(random) * 10.0f) / 10.0f;
        // Mixes long fractions, values near zero and short decimals, so digits and exponents of
        // many lengths occur. Only the fifth vector carries the raw float.
        vectors.push_back({street(random), unit(random) * 1e-3f, v == 4 ? raw : tenths});
      }
      info.Trans.CustomVector3s = vectors;
      r.EnemyKeyInfos.push_back(info);
    }
    // The generic writer's double printer sometimes spends 17 digits where fewer read back the
    // same ("2.5142126000000002e+20"), so the texts are compared as JSON values, and every
    // float must read back as itself.
    runtime::json::Json fast, generic;
    const std::string text = UserDataText::Write(r);
    ASSERT_TRUE(runtime::json::ParseText(text, fast));
    ASSERT_TRUE(runtime::json::ParseText(runtime::ToJsonText(r), generic));
    ASSERT_EQ(fast, generic) << "board " << board;
    // The values are compared as floats after reading, so a writer that dropped a needed digit
    // fails here even if the text looks right.
    const auto back = runtime::FromJsonText<UserData>(text);
    ASSERT_TRUE(back.has_value());
    for (std::size_t car = 0; car < r.EnemyKeyInfos.size(); ++car)
      ASSERT_EQ(*back->EnemyKeyInfos[car].Trans.CustomVector3s, *r.EnemyKeyInfos[car].Trans.CustomVector3s);
  }
}

TEST(RecordText, EveryFieldSetAndAwkwardStrings_SameText) {
  UserData r;
  // The space after \x07 matters: a hex escape takes in every hex digit that follows, and the d of
  // "del" is one.
  r.UUId = "quote \" backslash \\ slash / tab \t newline \n bell \x07 del \x7f";
  r.SignCount = std::nullopt;
  r.ConfigQuaroS2CData = ConfigQuaroS2CData{};
  r.ConfigQuaroS2CData->KS = "ação, 日本, हिन्दी, 🚗";
  // Written as a subtraction because 2147483648 doesn't fit an int, so negating it wouldn't give
  // an int constant.
  r.Coin = -2147483647 - 1;
  r.GetCoinLastTime = std::numeric_limits<int64_t>::max();
  r.GetCarIds = {};
  r.GetSceneIds = {1, 2, 3};
  r.IsOnBGM = false;
  GameLogic::EnemyKeyInfo withoutVectors;
  GameLogic::EnemyKeyInfo withVectors(GameLogic::TransformCopy({1, 2, 3}, glm::quat(0, 0, 1, 0), {1, 1, 1}), 2048, true);
  // Fills the vectors from the placement; without this call the second car would be written
  // without them, like the first, and that branch would go untested.
  withVectors.ToCustomVector3S();
  r.EnemyKeyInfos = {withoutVectors, withVectors};
  r.UserQuaroInfo = UserQuaroInfo{"Zoë", "", "x@y.z", "\x01\x1f", 2};
  EXPECT_EQ(UserDataText::Write(r), runtime::ToJsonText(r));
}

TEST(RecordText, BytesThatAreNotUtf8_BecomeReplacementCharacters) {
  // In turn: a byte that UTF-8 doesn't use, a lead byte with nothing after it, an overlong slash,
  // a surrogate, a code point above U+10FFFF, and a three-byte character cut short.
  for (const char* text : {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ok\xe2\x82"}) {
    UserData r;
    r.UUId = text;
    const std::string written = UserDataText::Write(r);
    EXPECT_TRUE(runtime::FromJsonText<UserData>(written).has_value()) << written;
    // These three bytes are U+FFFD in UTF-8. The check asks for at least one, not for a certain
    // number per bad sequence.
    EXPECT_NE(written.find("\xEF\xBF\xBD"), std::string::npos);
  }
}

}  // namespace
