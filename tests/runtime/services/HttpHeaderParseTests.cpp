/*
 * Runs tables of raw header lines through the two parsers that split a status line into code and
 * reason, and a header line into name and value. Each parser returns an empty result for a line it
 * does not accept, and the tables pair accepted forms with near misses.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "runtime/services/HttpHeaderParse.h"

using runtime::http_detail::ParseHeaderLine;
using runtime::http_detail::ParseStatusLine;
using namespace std::string_view_literals;

namespace {

// The code must have exactly three digits, so 20 and 2000 are both refused. The reason may be
// missing, with or without the space before it.
TEST(HttpHeaderParse, StatusLines) {
  const struct {
    const char* line;
    int status;  // 0: not a status line
    const char* reason;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n", 200, "OK"},
      {"HTTP/1.1 404 Not Found\r\n", 404, "Not Found"},
      {"HTTP/2 500\r\n", 500, ""},
      {"HTTP/1.0 302 \r\n", 302, ""},
      {"HTTP/1.1 20 OK\r\n", 0, ""},
      {"HTTP/1.1 2000 OK\r\n", 0, ""},
      {"HTTP/1.1 abc OK\r\n", 0, ""},
      {"Content-Type: text/plain\r\n", 0, ""},
      {"HTTP/1.1\r\n", 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto parsed = ParseStatusLine(c.line);
    if (c.status == 0) {
      EXPECT_FALSE(parsed);
    } else {
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->status, c.status);
      EXPECT_EQ(parsed->reason, c.reason);
    }
  }
}

// Blanks around a value are dropped but those inside are kept, and only the first colon separates.
// The NUL case needs the sv suffix, because a plain literal would end at the NUL and look valid.
TEST(HttpHeaderParse, HeaderLines) {
  const struct {
    std::string_view line;
    bool ok;
    const char* name;
    const char* value;
  } cases[] = {
      {"Content-Type: application/json\r\n", true, "Content-Type", "application/json"},
      {"X-Empty:\r\n", true, "X-Empty", ""},
      {"X-Spaces: \t a b \t\r\n", true, "X-Spaces", "a b"},
      {"X-Colon: a:b:c\n", true, "X-Colon", "a:b:c"},
      {"\r\n", false, "", ""},
      {" folded continuation\r\n", false, "", ""},
      {": no name\r\n", false, "", ""},
      {"No colon here\r\n", false, "", ""},
      {"Bad Name: v\r\n", false, "", ""},
      {"X-Split: a\nb\r\n", false, "", ""},
      {"X-Nul: a\0b\r\n"sv, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto parsed = ParseHeaderLine(c.line);
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(parsed->name, c.name);
      EXPECT_EQ(parsed->value, c.value);
    }
  }
}

}  // namespace
