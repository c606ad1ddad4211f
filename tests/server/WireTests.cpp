/*
 * Pins down the JSON boundary of the server by calling its free functions directly, with no server
 * process running. Request texts go through ParseRequestBody, which gives either a body of
 * optional fields or an error text; answers are written by WriteAnswer and parsed back, so the
 * tests compare keys and values and not formatting. Rule strings and operation paths are checked
 * the same way, from literals. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/Wire.h"

namespace server::wire {
namespace {

TEST(Wire, ParseRequestBody_ReadsHyphenatedKeys) {
  // A JSON null leaves the optional empty, as app-uuid and userEmail show; it does not become an
  // empty string.
  const BodyParse parsed = ParseRequestBody(
      R"({"prd-code":"7","app-uuid":null,"req-val":12,"getChannel":1,"userName":"Ana","userEmail":null,)"
      R"("cellPhoneNumber":"5551234","extInfo":null,"act-type":1,"rdmCount":3,"country":"BR"})");
  ASSERT_TRUE(parsed.body) << parsed.error;
  EXPECT_EQ(parsed.body->prdCode, "7");
  EXPECT_FALSE(parsed.body->appUuid);
  EXPECT_EQ(parsed.body->reqVal, 12);
  EXPECT_EQ(parsed.body->getChannel, 1);
  EXPECT_EQ(parsed.body->userName, "Ana");
  EXPECT_FALSE(parsed.body->userEmail);
  EXPECT_EQ(parsed.body->cellPhoneNumber, "5551234");
  EXPECT_EQ(parsed.body->actType, 1);
  EXPECT_EQ(parsed.body->rdmCount, 3);
  EXPECT_EQ(parsed.body->country, "BR");
}

TEST(Wire, ParseRequestBody_AlsoReadsUnderscoresAndNumericCodes) {
  // The number 7 must arrive as the text "7". The zero in act_type must count as present, since an
  // empty optional would not equal 0.
  const BodyParse parsed = ParseRequestBody(R"({"prd_code":7,"app_uuid":"x","act_type":0})");
  ASSERT_TRUE(parsed.body) << parsed.error;
  EXPECT_EQ(parsed.body->prdCode, "7");
  EXPECT_EQ(parsed.body->appUuid, "x");
  EXPECT_EQ(parsed.body->actType, 0);
}

TEST(Wire, ParseRequestBody_RefusesBadInputWithAMessage) {
  const std::string longText(600, 'a');
  // The edges matter here: 4294967296 is 2^32, one more than 32 bits can hold, the 600 letters
  // exceed the 512 a text field may have, and the bytes ff fe never occur in UTF-8.
  const std::string cases[] = {
      "",
      "{",
      "[]",
      "null",
      "\"text\"",
      R"({"app-uuid":5.5})",
      R"({"app-uuid":{"a":1}})",
      R"({"req-val":1.5})",
      R"({"req-val":"12"})",
      R"({"req-val":4294967296})",
      R"({"rdmCount":true})",
      R"({"userName":")" + longText + R"("})",
      "{\"userName\":\"\xff\xfe\"}",
  };
  for (const auto& text : cases) {
    const BodyParse parsed = ParseRequestBody(text);
    EXPECT_FALSE(parsed.body) << text;
    EXPECT_FALSE(parsed.error.empty()) << text;
  }
}

TEST(Wire, ConfigAnswer_CarriesTheFifteenKeysBesideTheEnvelope) {
  // Three envelope keys (resCode, resMsg, Time) and fifteen settings make 18, all at the top
  // level. The values below are the defaults of ConfigQuaroS2CData, so changing a default means
  // changing this test.
  const auto body = nlohmann::json::parse(WriteAnswer(S2CBase{"SUC-ERR", "", 5}, ConfigQuaroS2CData{}));
  EXPECT_EQ(body.size(), 18u);
  EXPECT_EQ(body["resCode"], "SUC-ERR");
  EXPECT_EQ(body["Time"], 5);
  EXPECT_EQ(body["CoinInitCount"], 50);
  EXPECT_EQ(body["LBCoin"], 200);
  EXPECT_EQ(body["LBShowInterval"], 120);
  EXPECT_EQ(body["Merge1"], 5);
  EXPECT_EQ(body["Merge2"], 3);
  EXPECT_EQ(body["InterAD"], 5);
  EXPECT_EQ(body["B1"], 7);
  EXPECT_EQ(body["B2"], 4);
  EXPECT_EQ(body["BID"], "1");
  EXPECT_EQ(body["KS"], "");
  EXPECT_EQ(body["EDTimes"], 10);
  EXPECT_EQ(body["EDCoin"], 100);
  EXPECT_EQ(body["VInterval"], 5);
  EXPECT_EQ(body["LDCfg"], "0_11|1_33|2_33|4_22");
  EXPECT_EQ(body["AdData"], "0-20_5_5|21-60_5_4|61-150_4_3|151-*_3_3");
  EXPECT_FALSE(body.contains("resData"));
}

TEST(Wire, ConfigRules_AcceptWellFormedAndRefuseMalformed) {
  EXPECT_TRUE(IsValidLuckyDrawRule("3_1", nullptr));
  EXPECT_TRUE(IsValidLuckyDrawRule("0_11|1_33|2_33|4_22", nullptr));
  EXPECT_TRUE(IsValidAdRule("0-*_0_0", nullptr));
  EXPECT_TRUE(IsValidAdRule("0-20_5_5|21-60_5_4|61-150_4_3|151-*_3_3", nullptr));
  // Refused here are a repeated first number (0_1|0_2) and an empty last entry (0_11|). The second
  // numbers need no fixed total: the accepted rule above adds up to 99.
  for (const char* bad : {"", "a_1", "1_", "1_2_3", "0_1|0_2", "0_11|"}) EXPECT_FALSE(IsValidLuckyDrawRule(bad, nullptr)) << bad;
  // A star may only end a range, and a range needs exactly two ends.
  for (const char* bad : {"", "0-20_5", "0-20_5_x", "*-20_5_5", "0_5_5", "0-20-30_5_5", "0-20_5_5|0-20_4_4"})
    EXPECT_FALSE(IsValidAdRule(bad, nullptr)) << bad;
}

TEST(Wire, FailureAnswer_HasNoPayload) {
  const auto body = nlohmann::json::parse(WriteAnswer(S2CBase{"UNKNOWN-PLAYER", "unknown player", 1}));
  EXPECT_FALSE(body.contains("resData"));
  EXPECT_EQ(body["resMsg"], "unknown player");
}

TEST(Wire, EveryOperationHasItsPath) {
  const char* paths[] = {"/pop/base/logon", "/pop/app/initData", "/pop/app/cfg/v1",   "/pop/cfg/tarList",
                         "/pop/target/obj/trans", "/pop/rdm/draw", "/pop/award/show", "/pop/award/draw",
                         "/pop/award/action", "/pop/newer/draw", "/pop/sp/action"};
  // Going to the operation and back catches a path that is mapped to the wrong operation in one
  // direction.
  for (const char* path : paths) {
    const auto op = OperationForPath(path);
    ASSERT_TRUE(op) << path;
    EXPECT_EQ(PathOf(*op), path);
  }
  EXPECT_FALSE(OperationForPath("/pop/base/logon/"));
}

}  // namespace
}  // namespace server::wire
