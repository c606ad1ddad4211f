// HttpQuaroManager against a real HTTP server on 127.0.0.1, over the real curl client.
#include <gtest/gtest.h>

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

  HttpQuaroManager::Callback Callback() {
    return [this](const std::optional<std::string>& t, const std::optional<std::vector<uint8_t>>& b) {
      ++calls;
      text = t;
      bytes = b;
    };
  }
};

std::vector<std::string> FailLines(const runtime::Log::Capture& capture) {
  std::vector<std::string> lines;
  for (const auto& line : capture.Errors())
    if (line.rfind("RequestAsync Fail ==> ", 0) == 0) lines.push_back(line);
  return lines;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

TEST(HttpTransport, RefusedConnection_ThreeFailureLinesWithCounts_ThenNoAnswer) {
  NetWorld world(Wire::Curl);
  runtime::Log::Capture capture;
  const std::string url = "http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/vendra/pop/base/logon";
  Heard heard;
  HttpQuaroManager::Instance().RequestServerData(url, "{}", heard.Callback(), "POST", HttpQuaroManager::MaxRequestCount);
  ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
  world.RunFrames(3);

  EXPECT_EQ(heard.calls, 1);
  EXPECT_FALSE(heard.text.has_value());
  EXPECT_FALSE(heard.bytes.has_value());
  const auto lines = FailLines(capture);
  ASSERT_EQ(lines.size(), 3u);
  const std::string head = "RequestAsync Fail ==> url:" + url + " error:";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
    EXPECT_GT(lines[i].size(), head.size() + std::string(" requestCount:3").size()) << "no client error text";
    const std::string count = " requestCount:" + std::to_string(3 - static_cast<int>(i));
    EXPECT_EQ(lines[i].substr(lines[i].size() - count.size()), count) << lines[i];
  }
}

TEST(HttpTransport, ServerErrors_AreRetried_AndTheirBodiesNeverHandedOn) {
  struct Case {
    std::vector<int> statuses;
    std::optional<std::string> expected;  // what the callback gets
  };
  const std::string good = R"({"resCode":"SUC-ERR","resData":"0"})";
  const Case cases[] = {
      {{500, 200}, good},
      {{503, 404, 200}, good},
      {{500, 500, 500}, std::nullopt},
      {{400, 500, 502}, std::nullopt},
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Curl);
    LoopbackServer server;
    for (int status : c.statuses)
      server.Script("/op", ScriptedAnswer{status, status == 200 ? good : R"({"resCode":"SERVER-ERR","resMsg":"down"})"});
    runtime::Log::Capture capture;
    Heard heard;
    HttpQuaroManager::Instance().RequestServerData(server.Url("/op"), "{}", heard.Callback(), "POST", 3);
    ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
    world.RunFrames(3);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.text, c.expected);
    EXPECT_EQ(server.SeenCount(), c.statuses.size());
    const auto lines = FailLines(capture);
    ASSERT_EQ(lines.size(), c.statuses.size() - (c.expected ? 1 : 0));
    EXPECT_NE(lines[0].find("error:HTTP " + std::to_string(c.statuses[0])), std::string::npos) << lines[0];
    // A failed attempt's body is a failure, not an answer: no diagnostic line of its own.
    EXPECT_EQ(capture.Errors().size(), lines.size());
  }
}

TEST(HttpTransport, AnswerSlowerThanTheTimeout_IsAFailedAttempt) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  HttpQuaroManager::Instance().RequestTimeoutSeconds = 0.5;
  server.Script("/op", ScriptedAnswer{200, R"({"resCode":"SUC-ERR","late":true})", 1.5});
  server.Script("/op", ScriptedAnswer{200, R"({"resCode":"SUC-ERR","late":false})"});
  runtime::Log::Capture capture;
  Heard heard;
  HttpQuaroManager::Instance().RequestServerData(server.Url("/op"), "{}", heard.Callback(), "POST", 3);
  ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
  EXPECT_EQ(heard.text, R"({"resCode":"SUC-ERR","late":false})");
  const auto lines = FailLines(capture);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("requestCount:3"), std::string::npos);
}

TEST(HttpTransport, AnswerHeaderCheck_LogsOnlyAFailureCodeWithAMessage_AndAlwaysHandsOn) {
  struct Case {
    std::string body;
    bool logged;
  };
  const Case cases[] = {
      {R"({"resCode":"NO-OFFER","resMsg":"no offer to claim","resData":null})", true},
      {R"({"resMsg":"who are you"})", true},  // no code at all is a failure
      {R"({"resCode":"SUC-ERR","resMsg":"fine"})", false},
      {R"({"resCode":"NO-OFFER","resMsg":""})", false},
      {R"({"resCode":"NO-OFFER","resMsg":7})", false},  // not a text: read as empty
      {R"(["resCode","resMsg"])", false},
      {"<html>busy</html>", false},
      {"", false},
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Curl);
    LoopbackServer server;
    server.Script("/op", ScriptedAnswer{200, c.body});
    runtime::Log::Capture capture;
    Heard heard;
    const std::string json = R"({"app-uuid":"u-1"})";
    HttpQuaroManager::Instance().RequestServerData(server.Url("/op"), json, heard.Callback(), "POST", 3);
    ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
    ASSERT_TRUE(heard.text.has_value()) << c.body;
    EXPECT_EQ(*heard.text, c.body);
    EXPECT_EQ(heard.bytes, Bytes(c.body));
    if (c.logged) {
      ASSERT_EQ(capture.Errors().size(), 1u) << c.body;
      // The request is quoted without the player's id.
      EXPECT_EQ(capture.Errors()[0],
                "RequestAsync ==> url:" + server.Url("/op") + R"( json:{"app-uuid":"***"} Back:)" + c.body);
    } else {
      EXPECT_TRUE(capture.Errors().empty()) << c.body;
    }
  }
}

TEST(HttpTransport, AttemptCounts_RequestServerDataUsesTheCount_RequestUrlOneMore) {
  struct Case {
    bool plainUrl;
    int requestCount;
    std::size_t attempts;
  };
  const Case cases[] = {{false, 1, 1}, {false, 3, 3}, {true, 0, 1}, {true, 2, 3}};
  for (const Case& c : cases) {
    NetWorld world(Wire::Curl);
    LoopbackServer server;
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
  const std::string answer = R"({"resCode":"BAD","resMsg":"not checked here"})";
  server.Script("/other", ScriptedAnswer{200, answer});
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
  EXPECT_EQ(info, (std::vector<std::string>{"RequestAsync ==> url:" + server.Url("/other") + " json:" + json,
                                            "RequestAsync Result ==> url:" + server.Url("/other") + " json:" + answer}));
}

TEST(HttpTransport, AnswerOverOneMebibyte_IsNoAnswer) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  const std::string huge = "{\"resCode\":\"SUC-ERR\",\"pad\":\"" + std::string(1536 * 1024, 'x') + "\"}";
  server.SetDefault(ScriptedAnswer{200, huge});
  runtime::Log::Capture capture;
  Heard heard;
  HttpQuaroManager::Instance().RequestServerData(server.Url("/big"), "{}", heard.Callback(), "POST", 3);
  ASSERT_TRUE(world.RunUntil([&] { return heard.calls > 0; }));
  EXPECT_FALSE(heard.text.has_value());
  EXPECT_EQ(FailLines(capture).size(), 3u);
}

TEST(HttpTransport, TenSecondsPerGameAttempt_FivePerPlainAttempt_NoBodyWithoutJson) {
  NetWorld world(Wire::Scripted);
  runtime::Log::Capture capture;
  world.record().SignCount = "group-1";
  Heard game;
  Heard plain;
  HttpQuaroManager::Instance().RequestServerData("https://game.example.com/vendra/pop/x", "", game.Callback(), "POST", 1);
  HttpQuaroManager::Instance().RequestUrl("https://other.example.com/y", "{}", plain.Callback(), "GET", 0);
  ASSERT_TRUE(world.RunUntil([&] { return game.calls && plain.calls; }));
  const auto& requests = world.script().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_DOUBLE_EQ(requests[0].timeoutSeconds, 10.0);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_TRUE(requests[0].body.empty());
  EXPECT_EQ(requests[0].headers, (std::vector<runtime::HttpHeader>{{header::kProductCode, ""},
                                                                   {header::kSignCount, "group-1"},
                                                                   {header::kContentType, header::kJsonContentType}}));
  EXPECT_DOUBLE_EQ(requests[1].timeoutSeconds, 5.0);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].headers, (std::vector<runtime::HttpHeader>{{header::kContentType, header::kJsonContentType}}));
}

TEST(HttpTransport, PlainHttpToAnotherMachine_IsRefusedWithoutSending_AndAnsweredOnALaterFrame) {
  for (bool plainUrl : {false, true}) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    Heard heard;
    const std::string url = "http://game.example.com/vendra/pop/base/logon";
    if (plainUrl)
      HttpQuaroManager::Instance().RequestUrl(url, "{}", heard.Callback(), "POST", 2);
    else
      HttpQuaroManager::Instance().RequestServerData(url, "{}", heard.Callback(), "POST", 3);
    EXPECT_EQ(heard.calls, 0) << "never from inside the call";
    world.RunFrames(3);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_FALSE(heard.text.has_value());
    EXPECT_TRUE(world.script().Requests().empty());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("https"), std::string::npos) << capture.Errors()[0];
  }
}
