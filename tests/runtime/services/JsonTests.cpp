/*
 * Checks how records declared with QUARO_JSON_FIELDS turn into JSON text and back, by writing them
 * with ToJsonText, reading them with FromJsonText or ReadJsonText, and comparing the result with
 * the operator== defined here. Many tests start from a default Record, whose non-zero initialisers
 * tell a field that kept its default from one that was zeroed; Filled gives the opposite, a record
 * that differs from the default in every field. Bad input is tested at two levels. A field of the
 * wrong type is dropped and the read still succeeds, while malformed text or a wrong top-level
 * kind fails the whole read and fills the error string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/services/Json.h"
#include "runtime/services/Random.h"

namespace jsontest {

// Blue is 2 rather than 1, so an enumerator's number is not the same as its position in the list.
enum class Tint { Red = 0, Blue = 2 };

// Both defaults are non-empty, so a partial read shows: {"a":5} must give {5, "x"}, not {5, ""}.
struct Inner {
  int a = 1;
  std::string b = "x";
};
QUARO_JSON_FIELDS(Inner, a, b)

struct Record {
  std::optional<std::string> Name;
  int Coin = 0;
  float Gold = 0;
  bool IsOn = true;
  std::int64_t Time = 0;
  // A default other than zero shows that an unreadable value keeps the default instead of becoming
  // 0.
  double Ratio = 0.5;
  // The one default element shows whether a list in the text replaces the default or is appended
  // to it.
  std::vector<int> Ids{1};
  std::optional<Inner> Info;
  Inner Nested;
  std::vector<Inner> List;
  std::map<std::string, int> Counts;
  Tint Color = Tint::Red;
  std::uint32_t Big = 0;
};
QUARO_JSON_FIELDS(Record, Name, Coin, Gold, IsOn, Time, Ratio, Ids, Info, Nested, List, Counts, Color, Big)

bool operator==(const Inner& x, const Inner& y) { return x.a == y.a && x.b == y.b; }
// Gold is compared by its bits, so 0.0 and -0.0 count as different and a NaN equals a NaN with the
// same bits. Ratio uses plain ==. A field added to Record must be added here too, or the
// round-trip tests will not notice when it is lost.
bool operator==(const Record& x, const Record& y) {
  return x.Name == y.Name && x.Coin == y.Coin && std::memcmp(&x.Gold, &y.Gold, sizeof(float)) == 0 &&
         x.IsOn == y.IsOn && x.Time == y.Time && x.Ratio == y.Ratio && x.Ids == y.Ids && x.Info == y.Info &&
         x.Nested == y.Nested && x.List == y.List && x.Counts == y.Counts && x.Color == y.Color && x.Big == y.Big;
}

// A record the size of the player record, to show the macro copes with long field lists.
struct Wide {
  // Each default equals the number in the field's name, so two fields mapped to each other's keys
  // would show up as wrong values.
  int f00 = 0, f01 = 1, f02 = 2, f03 = 3, f04 = 4, f05 = 5, f06 = 6, f07 = 7, f08 = 8, f09 = 9;
  int f10 = 10, f11 = 11, f12 = 12, f13 = 13, f14 = 14, f15 = 15, f16 = 16, f17 = 17, f18 = 18, f19 = 19;
  int f20 = 20, f21 = 21, f22 = 22, f23 = 23, f24 = 24, f25 = 25, f26 = 26, f27 = 27, f28 = 28, f29 = 29;
  int f30 = 30, f31 = 31, f32 = 32, f33 = 33, f34 = 34, f35 = 35, f36 = 36, f37 = 37, f38 = 38, f39 = 39;
};
QUARO_JSON_FIELDS(Wide, f00, f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16, f17,
                  f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36,
                  f37, f38, f39)

}  // namespace jsontest

namespace {

using jsontest::Inner;
using jsontest::Record;
using runtime::FromJsonText;
using runtime::ToJsonText;
using runtime::json::Json;

// No field may keep its default here: a field that the mapping dropped would then still compare
// equal after a round trip.
Record Filled() {
  Record r;
  r.Name = "Ana";
  r.Coin = -42;
  r.Gold = 12.99f;
  r.IsOn = false;
  // Too large for 32 bits, so a narrowing step on the way would change it.
  r.Time = 1767225600123;
  // The sum is 0.30000000000000004 as a double, which needs 17 significant digits to read back
  // exactly.
  r.Ratio = 0.1 + 0.2;
  r.Ids = {1, 3};
  r.Info = Inner{7, "seven"};
  r.Nested = Inner{8, "eight"};
  r.List = {Inner{1, "one"}, Inner{2, "two"}};
  r.Counts = {{"a", 1}, {"b", 2}};
  r.Color = jsontest::Tint::Blue;
  // Above 2147483647, so it survives only if it is handled as unsigned or in a wider type.
  r.Big = 4000000000u;
  return r;
}

TEST(Json, RoundTrip_KeepsEveryField) {
  const Record r = Filled();
  std::string error;
  const auto back = FromJsonText<Record>(ToJsonText(r), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, r);
}

TEST(Json, Write_KeysComeInDeclarationOrder) {
  // The order check relies on Json keeping keys as they came in the text; a sorted json type would
  // list "Big" first whatever the writer did.
  Json parsed;
  ASSERT_TRUE(runtime::json::ParseText(ToJsonText(Record{}), parsed));
  std::vector<std::string> keys;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Coin", "Gold", "IsOn", "Time", "Ratio", "Ids", "Info",
                                            "Nested", "List", "Counts", "Color", "Big"}));
}

TEST(Json, Write_AbsentStringsAndRecordsAreNull) {
  const std::string text = ToJsonText(Record{});
  EXPECT_NE(text.find(R"("Name":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Info":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Nested":{"a":1,"b":"x"})"), std::string::npos) << text;
}

// A float widened to double before printing would give 0.10000000149011612 for 0.1f; the short
// form "0.1" is expected instead.
TEST(Json, Write_FloatsUseTheShortestTextThatReadsBack) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.1f, "0.1"}, {12.99f, "12.99"}, {150.0f, "150.0"}, {-0.5f, "-0.5"}, {1e-7f, "1e-07"}};
  for (const auto& c : cases) {
    Record r;
    r.Gold = c.value;
    const std::string text = ToJsonText(r);
    // The comma pins the end of the number: without it "0.1" would also match the start of
    // "0.10000000149".
    EXPECT_NE(text.find(std::string("\"Gold\":") + c.text + ","), std::string::npos) << text;
  }
}

// Draws random 32-bit patterns from a fixed seed, so large, tiny and negative floats all get tried
// and a failure repeats on the next run. Bits are compared rather than values, since == would let
// -0.0 come back as 0.0.
TEST(Json, Floats_ReadBackBitForBit) {
  runtime::Random random(7);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random.NextU64());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    Record r;
    r.Gold = value;
    const auto back = FromJsonText<Record>(ToJsonText(r));
    ASSERT_TRUE(back);
    std::uint32_t backBits;
    std::memcpy(&backBits, &back->Gold, sizeof backBits);
    ASSERT_EQ(backBits, bits) << "float " << value;
    ++checked;
  }
  // A float is infinite or NaN when its exponent bits are all ones, about 1 pattern in 256. Some
  // 780 of the 200000 draws are skipped, so the bound fails only if the loop hardly tested
  // anything.
  EXPECT_GT(checked, 190000);
}

TEST(Json, NotANumber_IsWrittenAsNullAndReadAsTheDefault) {
  Record r;
  r.Gold = std::numeric_limits<float>::quiet_NaN();
  r.Ratio = std::numeric_limits<double>::infinity();
  const std::string text = ToJsonText(r);
  EXPECT_NE(text.find(R"("Gold":null)"), std::string::npos) << text;
  const auto back = FromJsonText<Record>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Gold, 0.0f);
  EXPECT_EQ(back->Ratio, 0.5);
}

// Unknown keys appear at the top level and inside Nested, with array, object and number values, so
// skipping must work for whole subtrees and at both depths.
TEST(Json, MissingKeys_KeepDefaultsAndUnknownKeysAreIgnored) {
  const auto r = FromJsonText<Record>(R"({"Zebra":[1,2],"Coin":5,"Nested":{"a":9,"c":1},"extra":{"x":null}})");
  ASSERT_TRUE(r);
  Record expected;
  expected.Coin = 5;
  expected.Nested.a = 9;  // b keeps "x"
  EXPECT_EQ(*r, expected);
}

TEST(Json, KeysInAnyOrder_ReadTheSame) {
  const auto a = FromJsonText<Record>(R"({"Coin":3,"Name":"n","Ids":[5]})");
  const auto b = FromJsonText<Record>(R"({"Ids":[5],"Name":"n","Coin":3})");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
}

// Each text has one unusable value, and the whole record is compared with the default, so a
// neighbour changed by mistake fails too. The range cases lie outside their types: 3e10 is above
// the int maximum 2147483647, 1e300 above the float maximum of about 3.4e38, 4294967296 is 2^32,
// and 1e19 is above the 64-bit maximum of about 9.22e18.
TEST(Json, WrongTypes_LeaveTheDefaultAndNeverThrow) {
  const char* cases[] = {
      R"({"Coin":null})",       R"({"Coin":"7"})",        R"({"Coin":7.5})",     R"({"Coin":3e10})",
      R"({"Coin":true})",       R"({"Coin":[7]})",        R"({"Gold":"1.5"})",   R"({"Gold":null})",
      R"({"Gold":1e300})",      R"({"IsOn":1})",          R"({"IsOn":"false"})", R"({"Ids":{}})",
      R"({"Ids":null})",        R"({"Ids":"1,2"})",       R"({"Nested":[1]})",   R"({"Nested":null})",
      R"({"Name":5})",          R"({"Name":{"a":1}})",    R"({"Info":"x"})",     R"({"Big":-1})",
      R"({"Big":4294967296})",  R"({"Time":1e19})",       R"({"Counts":[1]})",   R"({"Color":"Blue"})",
      R"({"List":{"a":1}})",    R"({"Ratio":"0.5"})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string error;
    const auto r = FromJsonText<Record>(text, &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(*r, Record{});
  }
}

// What counts is whether the value is whole, not how it is spelled: 7.0 gives 7 and -2.0e3 gives
// -2000, while 7.5 is refused in the test above. 4294967295 is the largest value Big can hold.
TEST(Json, WholeFloatForAnInt_IsTaken) {
  const auto r = FromJsonText<Record>(R"({"Coin":7.0,"Time":-2.0e3,"Big":4294967295})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Coin, 7);
  EXPECT_EQ(r->Time, -2000);
  EXPECT_EQ(r->Big, 4294967295u);
}

TEST(Json, IntegerExtremes_RoundTrip) {
  Record r;
  r.Coin = std::numeric_limits<int>::min();
  // A double cannot hold 9223372036854775807 exactly, so this fails if the integer passes through
  // floating point.
  r.Time = std::numeric_limits<std::int64_t>::max();
  const auto back = FromJsonText<Record>(ToJsonText(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Coin, r.Coin);
  EXPECT_EQ(back->Time, r.Time);
}

TEST(Json, ListInText_ReplacesTheDefaultAndSkipsBadElements) {
  // From Ids only 3 and 4 survive, and the default 1 is gone. Each object in List starts from a
  // default Inner, so {"b":"q"} gives a = 1.
  const auto r = FromJsonText<Record>(R"({"Ids":[3,"x",null,4.5,4],"List":[{"a":5},7,null,{"b":"q"}]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Ids, (std::vector<int>{3, 4}));
  EXPECT_EQ(r->List, (std::vector<Inner>{Inner{5, "x"}, Inner{1, "q"}}));
  const auto empty = FromJsonText<Record>(R"({"Ids":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Ids.empty());
}

// ReadJsonText reads into an existing record: a key that is absent leaves the current value, while
// a null empties an optional.
TEST(Json, NullForAnOptional_EmptiesIt) {
  Record r = Filled();
  ASSERT_TRUE(runtime::ReadJsonText(R"({"Name":null,"Info":null})", r));
  EXPECT_FALSE(r.Name);
  EXPECT_FALSE(r.Info);
  EXPECT_EQ(r.Coin, -42);  // untouched
}

// The old Info must not show through: b comes back as the default "x", not "old".
TEST(Json, OptionalRecord_IsRebuiltFromAFreshDefault) {
  Record r;
  r.Info = Inner{99, "old"};
  ASSERT_TRUE(runtime::ReadJsonText(R"({"Info":{"a":5}})", r));
  ASSERT_TRUE(r.Info);
  EXPECT_EQ(*r.Info, (Inner{5, "x"}));
}

TEST(Json, BadText_YieldsAnErrorThatQuotesNothing) {
  // The word "secret" stands before the error, inside the invalid bytes and after a complete
  // object, so an error that quotes nearby text is caught in each place. The last case nests
  // 100000 arrays deep and must end in an error, not a crash.
  const std::string cases[] = {
      "",
      "{",
      "nul",
      "[1,2",
      R"({"UserEmail":"secret@example.org" "Coin":1})",
      "{\"Name\":\"\xff\xfe secret\"}",
      R"({"a":1} trailing secret)",
      std::string(100000, '['),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    std::string error;
    EXPECT_FALSE(FromJsonText<Record>(text, &error));
    EXPECT_NE(error.find("byte"), std::string::npos) << error;
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
  }
}

// These texts are valid JSON but not objects. Unlike a wrong type inside a field, this leaves
// nothing to read, so the result is empty and the error is set.
TEST(Json, TopLevelOfTheWrongKind_IsAnError) {
  for (const char* text : {"[1]", "null", "5", "\"text\""}) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(FromJsonText<Record>(text, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Json, InvalidUtf8InAField_StillWritesValidJson) {
  Record r;
  r.Name = "bad \xff byte";
  const std::string text = ToJsonText(r);
  const auto back = FromJsonText<Record>(text);
  ASSERT_TRUE(back);
  // The bytes EF BF BD are U+FFFD, the replacement character. Text that is not UTF-8 therefore
  // changes in a round trip.
  EXPECT_EQ(*back->Name, "bad \xEF\xBF\xBD byte");
}

TEST(Json, TextWithByteOrderMark_Reads) {
  const auto r = FromJsonText<Record>("\xEF\xBB\xBF{\"Coin\":2}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Coin, 2);
}

TEST(Json, NlohmannConversions_FollowTheSameRules) {
  Json j = Filled();
  EXPECT_EQ(j.get<Record>(), Filled());
  const Json bad = Json::parse(R"({"Coin":null,"Ids":"x","Gold":"y"})");
  Record r;
  // The library's own get throws on a type mismatch; the generated conversion has to keep the
  // field's default instead.
  EXPECT_NO_THROW(r = bad.get<Record>());
  EXPECT_EQ(r, Record{});
  // The plain (sorted) json type works too.
  const nlohmann::json plain = Filled();
  EXPECT_EQ(plain.get<Record>(), Filled());
}

// The element rule is the same as for a list field: "x" is skipped and the rest kept. An object
// where a list is expected fails the read.
TEST(Json, Containers_ReadAtTheTopLevel) {
  const auto ids = FromJsonText<std::vector<int>>("[1,2,\"x\",3]");
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(FromJsonText<std::vector<int>>("{}"));
}

// The first, a middle and the last field are checked by value, and the key count of 40 shows that
// none was dropped or merged in between.
TEST(Json, WideRecord_MapsEveryField) {
  jsontest::Wide w;
  w.f00 = 100;
  w.f39 = 139;
  const auto back = FromJsonText<jsontest::Wide>(ToJsonText(w));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->f00, 100);
  EXPECT_EQ(back->f20, 20);
  EXPECT_EQ(back->f39, 139);
  Json parsed;
  ASSERT_TRUE(runtime::json::ParseText(ToJsonText(w), parsed));
  EXPECT_EQ(parsed.size(), 40u);
  EXPECT_EQ(parsed.begin().key(), "f00");
}

}  // namespace
