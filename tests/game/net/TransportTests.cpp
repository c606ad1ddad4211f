// HttpQuaroManager against a real HTTP server on 127.0.0.1, over the real curl client.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "game/net/HttpQuaroManager.h"
#include "protocol/Protocol.h"
#include "runtime/core/Log.h"
#include "tests/game/net/LoopbackServer.h"
#include "tests/game/net/NetWorld.h"

using nettest::LoopbackServer;
using nettest::NetWorld;
using nettest::ScriptedAnswer;
using nettest::Wire;

namespace {

namespace header = protocol::header;

// What one exchange handed to its callback.
struct Heard {
  int calls = 0;
  std::optional<std::string> text;
  std::optional<std::vector<uint8_t>> bytes;

  // The lambda holds a pointer to this object, so a Heard must stay in place until its exchange is
  // over. A second answer would overwrite the first, which is why the tests check calls as well as
  // the text.
  HttpQuaroManager::Callback Callback() {
    return [this](const std::optional<std::string>& t, const std::optional<std::vector<uint8_t>>& b) {
      ++calls;
      text = t;
      bytes = b;
    };
  }
};

// The failure lines at one level.
std::vector<std::string> FailLines(const runtime::Log::Capture& capture, runtime::LogLevel level = runtime::LogLevel::Warning) {
  std::vector<std::string> lines;
  // Searching backwards from position 0 can match only at the start, so a line that quotes the
  // prefix further on is not counted.
  for (const auto& line : capture.Lines())
    if (line.level == level && line.text.rfind("RequestAsync Fail ==> ", 0) == 0) lines.push_back(line.text);
  return lines;
}

// Development mode on for the life of a test (the attempts' own lines are development lines).
struct DevMode {
  // Tied to scope, so the mode is switched off again even when a failed ASSERT leaves the test
  // early.
  DevMode() { runtime::Log::SetDevMode(true); }
  ~DevMode() { runtime::Log::SetDevMode(false); }
};

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

TEST(HttpTransport, RefusedConnection_OneWarningAfterTheLastAttempt_DevelopmentLinesBefore_ThenNoAnswer) {
  NetWorld world(Wire::Curl);
  DevMode dev;
  runtime::Log::Capture capture;
  // With nobody listening on the port the attempt ends without any HTTP status, so the error text
  // has to come from the client itself.
  const std::string url = "http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/vendra/pop/base/logon";
  Heard heard;
  HttpQuaroManager::Instance().RequestServerData(url, "{}", heard.Callback(), "POST", HttpQuaroManager::MaxRequestCount);
  ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
  // A few more frames give a wrong second callback the chance to show up before calls is checked.
  world.RunFrames(3);

  EXPECT_EQ(heard.calls, 1);
  EXPECT_FALSE(heard.text.has_value());
  EXPECT_FALSE(heard.bytes.has_value());
  // No server is no fault of the game: not one error line.
  EXPECT_TRUE(capture.Errors().empty());
  const std::string head = "RequestAsync Fail ==> url:" + url + " error:";
  const auto warnings = FailLines(capture);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind(head, 0), 0u) << warnings[0];
  // requestCount is the number of attempts left, counting the one that failed, so the last of
  // three reports 1.
  EXPECT_NE(warnings[0].find(" requestCount:1 (no attempt left)"), std::string::npos) << warnings[0];
  // The line must be longer than its fixed parts together. That proves there is some error text
  // between them without pinning the client's wording.
  EXPECT_GT(warnings[0].size(), head.size() + std::string(" requestCount:1 (no attempt left)").size()) << "no client error text";
  const auto attempts = FailLines(capture, runtime::LogLevel::Dev);
  ASSERT_EQ(attempts.size(), 2u);
  // The earlier attempts count down: index 0 ends in requestCount:3 and index 1 in requestCount:2.
  // The final attempt is the warning checked above and has no line here.
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    const std::string count = " requestCount:" + std::to_string(3 - static_cast<int>(i));
    EXPECT_EQ(attempts[i].substr(attempts[i].size() - count.size()), count) << attempts[i];
  }
}

TEST(HttpTransport, ServerErrors_AreRetried_AndTheirBodiesNeverHandedOn) {
  struct Case {
    std::vector<int> statuses;
    std::optional<std::string> expected;  // what the callback gets
  };
  const std::string good = R"({"resCode":"SUC-ERR","resData":"0"})";
  // A 4xx status is retried just like a 5xx one. In the last row the attempts run 400, 500, 502,
  // and the warning has to name 502.
  const Case cases[] = {
      {{500, 200}, good},
      {{503, 404, 200}, good},
      {{500, 500, 500}, std::nullopt},
      {{400, 500, 502}, std::nullopt},
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Curl);
    LoopbackServer server;
    // One answer is queued per attempt, served in order. The failing ones carry a well-formed
    // body, so a body handed on by mistake would show up in heard.text.
    for (int status : c.statuses)
      server.Script("/op", ScriptedAnswer{status, status == 200 ? good : R"({"resCode":"SERVER-ERR","resMsg":"down"})"});
    runtime::Log::Capture capture;
    Heard heard;
    HttpQuaroManager::Instance().RequestServerData(server.Url("/op"), "{}", heard.Callback(), "POST", 3);
    ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
    world.RunFrames(3);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.text, c.expected);
    // As many requests as scripted answers means that the retries stop at the first 200 and that
    // no attempt is skipped before it.
    EXPECT_EQ(server.SeenCount(), c.statuses.size());
    // One warning when every attempt failed, naming the last one's status; none when one got
    // through. A failed attempt's body is a failure, not an answer: no diagnostic line of its own.
    const auto lines = FailLines(capture);
    ASSERT_EQ(lines.size(), c.expected ? 0u : 1u);
    if (!c.expected)
      EXPECT_NE(lines[0].find("error:HTTP " + std::to_string(c.statuses.back())), std::string::npos) << lines[0];
    EXPECT_TRUE(capture.Errors().empty());
  }
}

TEST(HttpTransport, AnswerSlowerThanTheTimeout_IsAFailedAttempt) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  // Half a second is well under the 1.5 seconds the first scripted answer takes, so that attempt
  // times out; the second answer comes without delay.
  HttpQuaroManager::Instance().RequestTimeoutSeconds = 0.5;
  DevMode dev;
  server.Script("/op", ScriptedAnswer{200, R"({"resCode":"SUC-ERR","late":true})", 1.5});
  server.Script("/op", ScriptedAnswer{200, R"({"resCode":"SUC-ERR","late":false})"});
  runtime::Log::Capture capture;
  Heard heard;
  HttpQuaroManager::Instance().RequestServerData(server.Url("/op"), "{}", heard.Callback(), "POST", 3);
  ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
  // The "late" flag tells the two answers apart: the text must come from the retry, not from the
  // slow first answer.
  EXPECT_EQ(heard.text, R"({"resCode":"SUC-ERR","late":false})");
  EXPECT_TRUE(FailLines(capture).empty());
  const auto lines = FailLines(capture, runtime::LogLevel::Dev);
  // One development line with requestCount:3 means that the first of three attempts failed and the
  // second got through, so no warning is due.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("requestCount:3"), std::string::npos);
}

TEST(HttpTransport, AnswerHeaderCheck_LogsAFaultAsAnError_AnOrdinaryRefusalInOneInformationLine_AndAlwaysHandsOn) {
  // How an answer is logged: not at all, as one information line, or as an error.
  enum class Logged { Nothing, Refusal, Fault };
  struct Case {
    std::string body;
    Logged logged;
  };
  // SUC-ERR is the success code here, whatever its spelling suggests. SERVER-ERR, BAD-REQUEST and
  // a missing code are faults, while the other codes with a message are refusals. NO-OFFER with an
  // empty or non-text message writes nothing, and neither does a body that is not a JSON object.
  const Case cases[] = {
      {R"({"resCode":"NO-OFFER","resMsg":"no offer to claim","resData":null})", Logged::Refusal},
      {R"({"resCode":"WITHDRAW-REFUSED","resMsg":"balance below the tier"})", Logged::Refusal},
      {R"({"resCode":"ACCOUNT-TOO-NEW","resMsg":"account too new"})", Logged::Refusal},
      {R"({"resCode":"SERVER-ERR","resMsg":"database down"})", Logged::Fault},
      {R"({"resCode":"BAD-REQUEST","resMsg":"missing key"})", Logged::Fault},
      {R"({"resMsg":"who are you"})", Logged::Fault},  // no code at all is a failure
      {R"({"resCode":"SUC-ERR","resMsg":"fine"})", Logged::Nothing},
      {R"({"resCode":"NO-OFFER","resMsg":""})", Logged::Nothing},
      {R"({"resCode":"NO-OFFER","resMsg":7})", Logged::Nothing},  // not a text: read as empty
      {R"(["resCode","resMsg"])", Logged::Nothing},
      {"<html>busy</html>", Logged::Nothing},
      {"", Logged::Nothing},
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Curl);
    LoopbackServer server;
    // Status 200 throughout, so what differs between the cases is the body; another status would
    // make this a failed attempt.
    server.Script("/op", ScriptedAnswer{200, c.body});
    runtime::Log::Capture capture;
    Heard heard;
    const std::string json = R"({"app-uuid":"u-1"})";
    HttpQuaroManager::Instance().RequestServerData(server.Url("/op"), json, heard.Callback(), "POST", 3);
    ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
    // An empty body still counts as an answer: the text is present and empty, unlike the absent
    // text of a failed exchange.
    ASSERT_TRUE(heard.text.has_value()) << c.body;
    EXPECT_EQ(*heard.text, c.body);
    EXPECT_EQ(heard.bytes, Bytes(c.body));
    std::vector<std::string> info;
    // Information lines without "refused:" are passed over, so the refusal count is not upset by
    // others.
    for (const auto& line : capture.Lines())
      if (line.level == runtime::LogLevel::Info && line.text.find("refused:") != std::string::npos) info.push_back(line.text);
    switch (c.logged) {
      case Logged::Fault:
        ASSERT_EQ(capture.Errors().size(), 1u) << c.body;
        // The request is quoted without the player's id.
        EXPECT_EQ(capture.Errors()[0],
                  "RequestAsync ==> url:" + server.Url("/op") + R"( json:{"app-uuid":"***"} Back:)" + c.body);
        break;
      case Logged::Refusal: {
        EXPECT_TRUE(capture.Errors().empty()) << c.body;
        ASSERT_EQ(info.size(), 1u) << c.body;
        // The expected line is built from the body's own code and message, so a new refusal row
        // needs no second table.
        const auto parsed = nlohmann::json::parse(c.body);
        EXPECT_EQ(info[0], "RequestAsync ==> url:" + server.Url("/op") + " refused: " +
                               parsed["resCode"].get<std::string>() + " (" + parsed["resMsg"].get<std::string>() + ")");
        // "u-1" is the player's id in the request sent above. A refusal line quotes the code and
        // message and leaves the request out.
        EXPECT_EQ(info[0].find("u-1"), std::string::npos);
        break;
      }
      case Logged::Nothing:
        EXPECT_TRUE(capture.Errors().empty()) << c.body;
        EXPECT_TRUE(info.empty()) << c.body;
        break;
    }
  }
}

TEST(HttpTransport, AttemptCounts_RequestServerDataUsesTheCount_RequestUrlOneMore) {
  struct Case {
    bool plainUrl;
    int requestCount;
    std::size_t attempts;
  };
  // RequestServerData takes the total number of attempts, so 3 means 3. RequestUrl takes the
  // retries after the first attempt, so 0 still sends once and 2 sends three times.
  const Case cases[] = {{false, 1, 1}, {false, 3, 3}, {true, 0, 1}, {true, 2, 3}};
  for (const Case& c : cases) {
    NetWorld world(Wire::Curl);
    LoopbackServer server;
    // A default answer never runs out, so it is the client's count that ends the attempts and not
    // the end of a script.
    server.SetDefault(ScriptedAnswer{500, "{}"});
    runtime::Log::Capture capture;
    Heard heard;
    auto& http = HttpQuaroManager::Instance();
    if (c.plainUrl)
      http.RequestUrl(server.Url("/any"), "{}", heard.Callback(), "POST", c.requestCount);
    else
      http.RequestServerData(server.Url("/any"), "{}", heard.Callback(), "POST", c.requestCount);
    ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
    world.RunFrames(3);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_FALSE(heard.text.has_value());
    EXPECT_EQ(server.SeenCount(), c.attempts) << "plainUrl " << c.plainUrl << " count " << c.requestCount;
  }
}

TEST(HttpTransport, RequestUrl_SendsOnlyTheContentType_AndWritesInformationLines) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  // A failure code with a message, which RequestServerData would look into; here it has to pass
  // without an error line.
  const std::string answer = R"({"resCode":"BAD","resMsg":"not checked here"})";
  server.Script("/other", ScriptedAnswer{200, answer});
  // A marker is at hand, so the missing product header below shows that RequestUrl leaves it out,
  // not that there was nothing to send.
  HttpQuaroManager::Instance().GetMarkerCode = [] { return std::string("marker"); };
  runtime::Log::Capture capture;
  Heard heard;
  const std::string json = R"({"a":1})";
  HttpQuaroManager::Instance().RequestUrl(server.Url("/other"), json, heard.Callback(), "POST", 0);
  ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
  EXPECT_EQ(heard.text, answer);
  const auto seen = server.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Header(header::kContentType), header::kJsonContentType);
  EXPECT_FALSE(seen[0].HasHeader(header::kProductCode));
  EXPECT_FALSE(seen[0].HasHeader(header::kSignCount));
  EXPECT_EQ(seen[0].body, json);
  EXPECT_TRUE(capture.Errors().empty()) << "RequestUrl does not look at the answer";
  std::vector<std::string> info;
  for (const auto& line : capture.Lines())
    if (line.level == runtime::LogLevel::Info) info.push_back(line.text);
  // The whole list is compared, so these two lines must be the only ones at this level, request
  // before result.
  EXPECT_EQ(info, (std::vector<std::string>{"RequestAsync ==> url:" + server.Url("/other") + " json:" + json,
                                            "RequestAsync Result ==> url:" + server.Url("/other") + " json:" + answer}));
}

TEST(HttpTransport, AnswerOverOneMebibyte_IsNoAnswer) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  // The padding alone is 1536 * 1024 = 1,572,864 bytes, against a limit of 1,048,576.
  const std::string huge = "{\"resCode\":\"SUC-ERR\",\"pad\":\"" + std::string(1536 * 1024, 'x') + "\"}";
  server.SetDefault(ScriptedAnswer{200, huge});
  runtime::Log::Capture capture;
  Heard heard;
  HttpQuaroManager::Instance().RequestServerData(server.Url("/big"), "{}", heard.Callback(), "POST", 3);
  ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
  EXPECT_FALSE(heard.text.has_value());
  // An oversized answer is treated as a failed attempt even with status 200, so it ends in the
  // usual single warning.
  EXPECT_EQ(FailLines(capture).size(), 1u);
}

TEST(HttpTransport, TenSecondsPerGameAttempt_FivePerPlainAttempt_NoBodyWithoutJson) {
  // The scripted wire keeps the requests for inspection, which gives access to the timeout, a
  // value a real server could not see.
  NetWorld world(Wire::Scripted);
  runtime::Log::Capture capture;
  world.record().SignCount = "group-1";
  Heard game;
  Heard plain;
  HttpQuaroManager::Instance().RequestServerData("https://game.example.com/vendra/pop/x", "", game.Callback(), "POST", 1);
  HttpQuaroManager::Instance().RequestUrl("https://other.example.com/y", "{}", plain.Callback(), "GET", 0);
  // Both exchanges run side by side, so the wait lasts until each has been answered.
  ASSERT_TRUE(world.RunUntil([&] { return game.calls && plain.calls; }));
  const auto& requests = world.script().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_DOUBLE_EQ(requests[0].timeoutSeconds, 10.0);
  EXPECT_EQ(requests[0].method, "POST");
  // Empty JSON text means no body at all, although the method is POST and the content type is
  // still sent.
  EXPECT_TRUE(requests[0].body.empty());
  // The order of the headers is compared too. No marker code is set in this test, and the product
  // header goes out all the same with an empty value.
  EXPECT_EQ(requests[0].headers, (std::vector<runtime::HttpHeader>{{header::kProductCode, ""},
                                                                   {header::kSignCount, "group-1"},
                                                                   {header::kContentType, header::kJsonContentType}}));
  EXPECT_DOUBLE_EQ(requests[1].timeoutSeconds, 5.0);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].headers, (std::vector<runtime::HttpHeader>{{header::kContentType, header::kJsonContentType}}));
}

TEST(HttpTransport, PlainHttpToAnotherMachine_IsRefusedWithoutSending_AndAnsweredOnALaterFrame) {
  // Both entry points must refuse alike, so the same checks run for RequestServerData and
  // RequestUrl.
  for (bool plainUrl : {false, true}) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    Heard heard;
    const std::string url = "http://game.example.com/vendra/pop/base/logon";
    if (plainUrl)
      HttpQuaroManager::Instance().RequestUrl(url, "{}", heard.Callback(), "POST", 2);
    else
      HttpQuaroManager::Instance().RequestServerData(url, "{}", heard.Callback(), "POST", 3);
    // The caller can finish its own set-up after the call before the callback runs, and a refusal
    // must keep to that as well.
    EXPECT_EQ(heard.calls, 0) << "never from inside the call";
    world.RunFrames(3);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_FALSE(heard.text.has_value());
    EXPECT_TRUE(world.script().Requests().empty());
    // One error although up to three attempts were asked for: a refused address is not retried.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("https"), std::string::npos) << capture.Errors()[0];
  }
}
