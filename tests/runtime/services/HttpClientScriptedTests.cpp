// The client's own rules, over the scripted transport: when callbacks run, in what order, and
// what happens to requests that cannot be sent.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/services/HttpClient.h"
#include "runtime/services/ScriptedHttpTransport.h"

using runtime::HttpClient;
using runtime::HttpRequest;
using runtime::HttpResult;
using runtime::HttpResultKind;
using runtime::ScriptedHttpTransport;

namespace {

// Gives each test a new client over a transport that answers from a script. Tests queue answers
// through script before the Send that uses them, then drive the client with Poll.
class ScriptedClient : public ::testing::Test {
protected:
  ScriptedClient() {
    auto transport = std::make_unique<ScriptedHttpTransport>();
    // The pointer must be taken before the move, which leaves transport empty. It stays usable
    // only as long as the client exists.
    script = transport.get();
    client = std::make_unique<HttpClient>(std::move(transport));
  }

  static HttpRequest Post(std::string url, std::string body = "{}") {
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.body = std::move(body);
    return request;
  }

  ScriptedHttpTransport* script = nullptr;  // owned by the client
  std::unique_ptr<HttpClient> client;
};

// The scripted answer is ready at once, yet it waits for Poll. Code that calls Send can therefore
// finish its own setup before its callback runs.
TEST_F(ScriptedClient, Send_NeverCallsBackBeforePoll) {
  script->Answer(ScriptedHttpTransport::Ok("hi"));
  int calls = 0;
  client->Send(Post("http://game/a"), [&](const HttpResult&) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(client->HasPending());
  client->Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(client->HasPending());
  client->Poll();
  EXPECT_EQ(calls, 1);  // exactly once
}

// The last argument counts the polls an answer is held back: 0 arrives on the first Poll and 2 on
// the third. The fast answer overtakes the slow one although it was sent later.
TEST_F(ScriptedClient, Answers_ArriveAfterTheirPollsInFinishingOrder) {
  script->AnswerUrl("/slow", ScriptedHttpTransport::Ok("slow"), 2);
  script->AnswerUrl("/fast", ScriptedHttpTransport::Ok("fast"), 0);
  std::vector<std::string> order;
  client->Send(Post("http://game/slow"), [&](const HttpResult& r) { order.push_back(r.body); });
  client->Send(Post("http://game/fast"), [&](const HttpResult& r) { order.push_back(r.body); });
  client->Poll();
  EXPECT_EQ(order, std::vector<std::string>{"fast"});
  client->Poll();
  EXPECT_EQ(order, std::vector<std::string>{"fast"});
  client->Poll();
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(ScriptedClient, Transport_SeesTheRequestAsSent) {
  script->Answer(ScriptedHttpTransport::Ok(""));
  HttpRequest request = Post("http://game/pop/config", R"({"a":1})");
  request.headers = {{"ref-sign-count", "abc"}, {"Content-Type", "application/json;charset=utf-8"}};
  request.timeoutSeconds = 10;
  client->Send(request, nullptr);
  // Checked before any Poll, which shows that Send itself hands the request to the transport.
  ASSERT_EQ(script->Requests().size(), 1u);
  EXPECT_EQ(script->Requests()[0].method, "POST");
  EXPECT_EQ(script->Requests()[0].url, "http://game/pop/config");
  EXPECT_EQ(script->Requests()[0].body, R"({"a":1})");
  EXPECT_EQ(script->Requests()[0].headers, request.headers);
  client->Poll();  // a null callback is allowed
  EXPECT_FALSE(client->HasPending());
}

TEST_F(ScriptedClient, UnscriptedRequest_FailsAsAMissingServerWould) {
  HttpResult seen;
  client->Send(Post("http://game/none"), [&](const HttpResult& r) { seen = r; });
  client->Poll();
  EXPECT_EQ(seen.kind, HttpResultKind::ConnectionFailed);
  EXPECT_FALSE(seen.error.empty());
}

TEST_F(ScriptedClient, CallbackThatSendsAgain_GetsItsAnswerOnALaterPoll) {
  // A retry starts at once from inside the failed attempt's callback.
  script->Answer(ScriptedHttpTransport::Failure(HttpResultKind::Timeout, "timed out"));
  script->Answer(ScriptedHttpTransport::Ok("second try"));
  std::vector<std::string> seen;
  // A named std::function captured by reference lets the callback pass itself to the next Send. It
  // has to outlive the polling, since the client may call it again.
  std::function<void(const HttpResult&)> onAnswer = [&](const HttpResult& r) {
    seen.push_back(std::string(runtime::ToString(r.kind)) + ":" + r.body);
    if (r.kind != HttpResultKind::Ok) client->Send(Post("http://game/x"), onAnswer);
  };
  client->Send(Post("http://game/x"), onAnswer);
  client->Poll();
  // The retry's answer is already scripted but must wait for the next Poll. Without that rule, a
  // request that fails at once and is always retried would keep a single Poll looping forever.
  EXPECT_EQ(seen, std::vector<std::string>{"Timeout:"});
  EXPECT_TRUE(client->HasPending());
  client->Poll();
  EXPECT_EQ(seen, (std::vector<std::string>{"Timeout:", "Ok:second try"}));
  EXPECT_FALSE(client->HasPending());
}

TEST_F(ScriptedClient, PollFromInsideACallback_DoesNothing) {
  script->Answer(ScriptedHttpTransport::Ok("a"));
  script->Answer(ScriptedHttpTransport::Ok("b"));
  std::vector<std::string> seen;
  client->Send(Post("http://game/1"), [&](const HttpResult& r) {
    seen.push_back(r.body);
    // This call comes while the outer Poll is still handing out answers. It must not deliver "a"
    // again or upset the order.
    client->Poll();
  });
  client->Send(Post("http://game/2"), [&](const HttpResult& r) { seen.push_back(r.body); });
  client->Poll();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ScriptedClient, ThrowingCallback_IsLoggedAndTheOthersStillRun) {
  script->Answer(ScriptedHttpTransport::Ok("a"));
  script->Answer(ScriptedHttpTransport::Ok("b"));
  bool secondRan = false;
  client->Send(Post("http://game/throws"), [](const HttpResult&) { throw std::runtime_error("boom"); });
  client->Send(Post("http://game/fine"), [&](const HttpResult&) { secondRan = true; });
  // Callbacks run inside Poll, so capturing has to start before it. The exception must stop within
  // the client, or it would leave Poll and the second callback would be skipped.
  runtime::Log::Capture capture;
  client->Poll();
  EXPECT_TRUE(secondRan);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("boom"), std::string::npos);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores,
// as GoogleTest requires.
struct BadRequestCase {
  const char* name;
  HttpRequest request;
};

// WithParamInterface adds GetParam to the existing fixture, so these cases use the same client and
// script.
class ScriptedClientBadRequest : public ScriptedClient, public ::testing::WithParamInterface<BadRequestCase> {};

// A refused request is reported like any other failure, through its callback on the next Poll and
// not from within Send, so callers need only one path for errors. The empty request list proves
// that the transport never saw it.
TEST_P(ScriptedClientBadRequest, IsAnsweredOtherErrorOnPollAndNeverSent) {
  HttpResult seen;
  int calls = 0;
  client->Send(GetParam().request, [&](const HttpResult& r) {
    seen = r;
    ++calls;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(client->WaitForActivity(0));  // something to deliver: no waiting
  client->Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.kind, HttpResultKind::OtherError);
  EXPECT_NE(seen.error.find("not sent"), std::string::npos);
  EXPECT_TRUE(script->Requests().empty());
}

HttpRequest Make(std::string method, std::string url, std::vector<runtime::HttpHeader> headers = {}) {
  HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  r.headers = std::move(headers);
  return r;
}

// In HTTP/1.1 a line break ends a header, so the value "a\r\nX-Injected: 1" would reach the server
// as two headers. The same holds for breaks in the method or URL, which share the first line of
// the request.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedClientBadRequest,
    ::testing::Values(BadRequestCase{"NoUrl", Make("GET", "")},
                      BadRequestCase{"EmptyMethod", Make("", "http://game/")},
                      BadRequestCase{"MethodWithSpace", Make("GET /x HTTP/1.1\r\nHost: evil", "http://game/")},
                      BadRequestCase{"UrlWithLineBreak", Make("GET", "http://game/\r\nX-Injected: 1")},
                      BadRequestCase{"HeaderNameWithColon", Make("GET", "http://game/", {{"Bad:Name", "v"}})},
                      BadRequestCase{"HeaderValueWithLineBreak",
                                     Make("GET", "http://game/", {{"ref-sign-count", "a\r\nX-Injected: 1"}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedClient, WaitForActivity_NothingPending_ReturnsFalseWithoutAskingTheTransport) {
  EXPECT_FALSE(client->WaitForActivity(5.0));
  EXPECT_EQ(script->WaitCalls(), 0);
  // Held back for three polls, so there is nothing to deliver yet and the client has to ask the
  // transport to wait. The count then goes from 0 to 1.
  script->Answer(ScriptedHttpTransport::Ok(""), 3);
  client->Send(Make("GET", "http://game/"), nullptr);
  EXPECT_TRUE(client->WaitForActivity(5.0));
  EXPECT_EQ(script->WaitCalls(), 1);
}

TEST_F(ScriptedClient, DestroyingTheClient_DropsPendingCallbacksUncalled) {
  script->Answer(ScriptedHttpTransport::Ok(""), 5);
  bool called = false;
  client->Send(Make("GET", "http://game/"), [&](const HttpResult&) { called = true; });
  // This destroys the transport as well, so script must not be used from here on.
  client.reset();
  EXPECT_FALSE(called);
}

}  // namespace
