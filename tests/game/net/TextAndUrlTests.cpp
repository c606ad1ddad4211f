// Which addresses the game sends to, and what its logs may quote.
#include <gtest/gtest.h>

#include <string>

#include "game/net/HttpQuaroManager.h"
#include "game/net/NetText.h"
#include "game/net/ServerUrl.h"
#include "runtime/core/Application.h"
#include "runtime/core/Log.h"
#include "game/shell/GameContext.h"

TEST(ServerUrl, HttpsAnywhere_PlainHttpOnlyToThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://game.example.com/vendra/pop/base/logon", true},
      {"HTTPS://Game.Example.com:8443/vendra", true},
      {"http://127.0.0.1:8480/vendra/pop/app/cfg/v1", true},
      {"http://127.8.9.10/vendra", true},
      {"http://localhost:1/vendra", true},
      {"http://LOCALHOST/vendra", true},
      {"http://[::1]:8480/vendra", true},
      {"http://game.example.com/vendra", false},
      {"http://10.0.0.2/vendra", false},
      {"http://128.0.0.1/vendra", false},
      {"http://127.0.0.1.example.com/vendra", false},
      {"http://127.0.0.256/vendra", false},
      {"http://127.0.0.1@game.example.com/vendra", false},  // user info, then the real host
      {"http://localhost.example.com/vendra", false},
      {"ftp://127.0.0.1/vendra", false},
      {"file:///etc/passwd", false},
      {"127.0.0.1:8480/vendra", false},
      {"https:///vendra", false},
      {"https://game.example.com/ven dra", false},
      {"https://game.example.com/vendra\r\nX: y", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(ServerUrl::IsAllowed(c.url, &why), c.allowed) << c.url;
    // The reason is filled exactly when the address is refused. The string is declared inside the
    // loop so that an earlier reason cannot linger into this check.
    EXPECT_EQ(why.empty(), c.allowed) << c.url << ": " << why;
  }
}

TEST(ServerUrl, BaseUrl_EndsInVendra_WithoutQuery_TrailingSlashesDropped) {
  GameContext context(GameContext::NullBackEnds());
  HttpQuaroManager& http = HttpQuaroManager::Instance();
  // This reads the default, so it has to run before the first SetBaseUrl below.
  EXPECT_EQ(http.BaseUrl(), "http://127.0.0.1:8480/vendra");

  // Both slashes go, so an operation path that starts with "/" can be appended without doubling
  // it. The refusals below compare against this value.
  EXPECT_TRUE(http.SetBaseUrl("https://game.example.com/api/vendra//"));
  EXPECT_EQ(http.BaseUrl(), "https://game.example.com/api/vendra");

  struct Refused {
    const char* url;
    const char* reason;
  };
  // The reasons are fragments looked for in the error text, one for each rule broken: scheme, path
  // ending, query, and characters no URL may hold.
  const Refused refused[] = {
      {"http://game.example.com/vendra", "https"},
      {"https://game.example.com/api", "/vendra"},
      {"https://game.example.com/vendra?x=1", "query"},
      {"not a url", "spaces"},
  };
  for (const Refused& r : refused) {
    // A fresh capture for each address makes the count of one error line below belong to this
    // refusal alone.
    runtime::Log::Capture capture;
    std::string error;
    EXPECT_FALSE(http.SetBaseUrl(r.url, &error)) << r.url;
    EXPECT_NE(error.find(r.reason), std::string::npos) << r.url << ": " << error;
    EXPECT_EQ(http.BaseUrl(), "https://game.example.com/api/vendra") << "the previous base URL stays";
    ASSERT_EQ(capture.Errors().size(), 1u);
  }
}

TEST(NetText, DecodeUtf8_KeepsValidText_ReplacesEveryBadSequence) {
  // The UTF-8 bytes of U+FFFD, the replacement character.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    // These are strings rather than char pointers so that a row can hold a NUL; the last row
    // passes its length, 6, because a plain literal would stop after "nul".
    std::string bytes;
    std::string text;
  };
  // Every byte of a rejected sequence gets its own replacement: the two bytes left of the cut-off
  // euro sign give two, the four of F4 90 80 80 give four. Valid neighbours stay untouched.
  const Case cases[] = {
      {"plain {\"a\":1}", "plain {\"a\":1}"},
      {"R$ 12,50 \xC2\xA0 \xE2\x82\xAC \xF0\x9F\x9A\x97", "R$ 12,50 \xC2\xA0 \xE2\x82\xAC \xF0\x9F\x9A\x97"},
      {"a\xFFz", "a" + fffd + "z"},
      {"\xC0\xAF", fffd + fffd},                  // overlong '/'
      {"\xED\xA0\x80", fffd + fffd + fffd},        // a surrogate
      {"cut \xE2\x82", "cut " + fffd + fffd},      // cut off at the end
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
      {std::string("nul\0in", 6), std::string("nul\0in", 6)},
  };
  for (const Case& c : cases) EXPECT_EQ(NetText::DecodeUtf8(c.bytes), c.text);
}

TEST(NetText, RedactPersonal_HidesTheAccountValuesAndThePlayersIdWhereverTheyAre) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // A null stays null, and a number such as 12 turns into the string "***". Text that does not
  // parse is covered too: escaped quotes do not end a value early, and a value that is never
  // closed is hidden up to the end and given a closing quote. A key's name inside another value is
  // left alone.
  const Case cases[] = {
      {R"({"req-val":3,"userName":"Ana","userEmail":null,"cellPhoneNumber":"555","extInfo":"x"})",
       R"({"req-val":3,"userName":"***","userEmail":null,"cellPhoneNumber":"***","extInfo":"***"})"},
      {R"({"a":[{"userEmail":"a@b.c"}],"b":{"extInfo":12}})", R"({"a":[{"userEmail":"***"}],"b":{"extInfo":"***"}})"},
      {R"({"user\u004eame":"Ana"})", R"({"userName":"***"})"},  // any spelling of the key
      {R"({"userName": "Ana \"A\" Lima", "rest":1)", R"({"userName": "***", "rest":1)"},  // cut-off JSON
      {R"(garbage "cellPhoneNumber":5551234} more)", R"(garbage "cellPhoneNumber":"***"} more)"},
      {R"(x "extInfo":"never closed)", R"(x "extInfo":"***")"},
      {R"({"resCode":"SUC-ERR","resMsg":"userName is fine as a word"})",
       R"({"resCode":"SUC-ERR","resMsg":"userName is fine as a word"})"},
      {"not json at all", "not json at all"},
      // The player's id acts as the player: neither a request's nor the registration's answer shows it.
      {R"({"prd-code":"7","app-uuid":"07c59fb8-e97e","req-val":7})", R"({"prd-code":"7","app-uuid":"***","req-val":7})"},
      {R"({"resCode":"SUC-200","resData":{"userUuid":"07c59fb8-e97e"}})",
       R"({"resCode":"SUC-200","resData":{"userUuid":"***"}})"},
      {R"(cut {"app-uuid":"07c59fb8-e97e","req)", R"(cut {"app-uuid":"***","req)"},
  };
  for (const Case& c : cases) EXPECT_EQ(NetText::RedactPersonal(c.text), c.expected) << c.text;
}

TEST(NetText, Clip_LeavesShortTextAlone_CutsLongTextAtACharacterBoundary) {
  EXPECT_EQ(NetText::Clip("short", 10), "short");
  // The limit counts the bytes kept and excludes the note: 10 bytes cut at 4 leave 6.
  EXPECT_EQ(NetText::Clip("abcdefghij", 4), "abcd...(6 more bytes)");
  // "é" is two bytes: a cut inside it moves back before it.
  EXPECT_EQ(NetText::Clip("abc\xC3\xA9xyz", 4), "abc...(5 more bytes)");
}
