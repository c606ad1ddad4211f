// The HTTP client over real curl against a real server process on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "runtime/services/CurlHttpTransport.h"
#include "runtime/services/HttpClient.h"

using runtime::CurlHttpOptions;
using runtime::HttpClient;
using runtime::HttpRequest;
using runtime::HttpResult;
using runtime::HttpResultKind;

namespace {

// Checks HttpClient end to end by sending real requests to one server process that all the tests
// share. The suite set-up starts the server, reads its port and builds the base address; SetUp
// stops each test if that failed. Most tests build a request with Get and pass it to Exchange,
// which makes a fresh client, sends, and polls until the callback has filled the result. Tests
// about polling, waiting, several requests at once or destruction create their own client and
// drive Send, WaitForActivity and Poll themselves.
class CurlClient : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // An empty optional means the server could not be started. The pointer lets the tear-down end
    // the process at a fixed moment instead of leaving it to static destruction.
    server = new std::optional<servicestest::ChildProcess>(servicestest::ChildProcess::Spawn({QUARO_HTTP_SERVER}));
    std::string line;
    if (*server && (*server)->ReadLine(line, 10000)) base = "http://127.0.0.1:" + line;
  }
  static void TearDownTestSuite() {
    // Closing stdin has to come before Wait, which would otherwise block on a server still waiting
    // for its input to end.
    if (*server) {
      (*server)->CloseStdin();  // the server exits when its stdin closes
      (*server)->Wait();
    }
    delete server;
    server = nullptr;
  }
  // A fatal failure here makes the test framework skip the test body, so no request goes out with
  // an address that has no host.
  void SetUp() override { ASSERT_FALSE(base.empty()) << "the test server did not start"; }

  static HttpRequest Get(const std::string& path, double timeout = 10) {
    HttpRequest request;
    request.url = base + path;
    request.timeoutSeconds = timeout;
    return request;
  }

  // Polls like a frame loop (with a real wait between frames) until nothing is pending.
  static void RunUntilDone(HttpClient& client, int maxFrames = 20000) {
    // The frame cap keeps a stuck exchange from hanging the run: 20000 waits of up to 0.05 s come
    // to about 1000 s. Reaching it is not reported here; the caller notices because its callback
    // has not run.
    for (int frame = 0; client.HasPending() && frame < maxFrames; ++frame) {
      client.WaitForActivity(0.05);
      client.Poll();
    }
  }

  // Sends one request and runs the loop until its answer arrives.
  static HttpResult Exchange(HttpRequest request, const CurlHttpOptions& options = {}) {
    auto client = HttpClient::CreateCurl(options);
    HttpResult seen;
    // The callback writes through a reference to a local, so the loop must finish before this
    // method returns. If the answer never comes, the caller gets a default-constructed result.
    client->Send(std::move(request), [&](const HttpResult& r) { seen = r; });
    RunUntilDone(*client);
    return seen;
  }

  // Static because the framework builds a new fixture object for each test, while the process and
  // its address must last for the whole suite.
  static std::optional<servicestest::ChildProcess>* server;
  static std::string base;
};

std::optional<servicestest::ChildProcess>* CurlClient::server = nullptr;
std::string CurlClient::base;

TEST_F(CurlClient, Get_DeliversStatusHeadersAndBody) {
  HttpRequest request = Get("/echo");
  request.headers = {{"X-Test", "hello"}};
  const HttpResult r = Exchange(request);
  EXPECT_EQ(r.kind, HttpResultKind::Ok) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.error, "");
  // The two spellings of the name check that the lookup ignores case. The assertion also guards
  // the dereference that follows.
  ASSERT_TRUE(r.FindHeader("x-echo-method"));
  EXPECT_EQ(*r.FindHeader("X-Echo-Method"), "GET");
  ASSERT_TRUE(r.FindHeader("X-Echo-Test"));
  EXPECT_EQ(*r.FindHeader("X-Echo-Test"), "hello");
}

TEST_F(CurlClient, Methods_SendTheirVerbAndBody) {
  for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    HttpRequest request = Get("/echo");
    request.method = method;
    // The body carries the length of the verb, so POST sends n as 4 and DELETE sends 6.
    request.body = std::string(R"({"UUId":"p1","n":)") + std::to_string(std::string(method).size()) + "}";
    request.headers = {{"Content-Type", "application/json;charset=utf-8"}};
    const HttpResult r = Exchange(request);
    ASSERT_EQ(r.kind, HttpResultKind::Ok) << r.error;
    EXPECT_EQ(*r.FindHeader("X-Echo-Method"), method);
    EXPECT_EQ(r.body, request.body);
    EXPECT_EQ(*r.FindHeader("X-Echo-Content-Type"), "application/json;charset=utf-8");
  }
}

// For large posts curl may announce the body with an Expect header and hold it back until the
// server agrees. The server echoes the header it saw, or "(none)". The body is 204800 bytes.
TEST_F(CurlClient, LargePost_GoesOutWithoutExpectContinue) {
  HttpRequest request = Get("/echo");
  request.method = "POST";
  request.body = std::string(200 * 1024, 'b');
  const HttpResult r = Exchange(request);
  ASSERT_EQ(r.kind, HttpResultKind::Ok) << r.error;
  EXPECT_EQ(r.body.size(), request.body.size());
  EXPECT_EQ(*r.FindHeader("X-Echo-Expect"), "(none)");
  // No type named, none sent (not a guessed web form).
  EXPECT_EQ(*r.FindHeader("X-Echo-Content-Type"), "");
}

// The split lies between 399 and 400: redirects count as Ok, and an HttpError still carries its
// status and body.
TEST_F(CurlClient, StatusCodes_SplitIntoOkAndHttpError) {
  const struct {
    int status;
    HttpResultKind kind;
  } cases[] = {{200, HttpResultKind::Ok},        {204, HttpResultKind::Ok},
               {302, HttpResultKind::Ok},        {399, HttpResultKind::Ok},
               {400, HttpResultKind::HttpError}, {404, HttpResultKind::HttpError},
               {500, HttpResultKind::HttpError}, {503, HttpResultKind::HttpError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const HttpResult r = Exchange(Get("/status/" + std::to_string(c.status)));
    EXPECT_EQ(r.kind, c.kind) << r.error;
    EXPECT_EQ(r.status, c.status);
    if (c.kind == HttpResultKind::HttpError) {
      // The body of an error answer is kept, and the error text names the status.
      EXPECT_EQ(r.body, "status " + std::to_string(c.status));
      // Searching backwards from position 0 can only match at the start, so this tests for a
      // prefix such as "HTTP 404".
      EXPECT_EQ(r.error.rfind("HTTP " + std::to_string(c.status), 0), 0u) << r.error;
    } else {
      EXPECT_EQ(r.error, "");
    }
  }
}

TEST_F(CurlClient, RepeatedHeaders_AreAllKeptInOrder) {
  const HttpResult r = Exchange(Get("/headers"));
  ASSERT_EQ(r.kind, HttpResultKind::Ok);
  std::vector<std::string> cookies;
  for (const auto& h : r.headers)
    if (h.name == "Set-Cookie") cookies.push_back(h.value);
  EXPECT_EQ(cookies, (std::vector<std::string>{"a=1", "b=2"}));
}

TEST_F(CurlClient, RefusedConnection_IsConnectionFailed) {
  // A socket bound but not listening: connecting to its port is refused at once.
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the system picks a free one; getsockname then reads it back
  // for the URL.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t length = sizeof addr;
  getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &length);
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/pop/config";
  request.method = "POST";
  const HttpResult r = Exchange(request);
  // Closed only after the exchange, since the bound socket keeps other processes from taking the
  // port and answering on it.
  close(sock);
  EXPECT_EQ(r.kind, HttpResultKind::ConnectionFailed);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());
}

// The two slow answers sit within ten times of their time-outs, so a time-out given to curl in the
// wrong unit (ten times too long or too short) turns one of them round.
TEST_F(CurlClient, SlowServer_PastTheTimeout_IsTimeout) {
  // The answer is due after 1.5 s. A limit ten times too long would be 3 s, and the request would
  // succeed.
  const HttpResult r = Exchange(Get("/slow?ms=1500", 0.3));
  EXPECT_EQ(r.kind, HttpResultKind::Timeout);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(r.body, "");
}

TEST_F(CurlClient, SlowServer_WithinTheTimeout_IsOk) {
  // A limit ten times too short would be 0.4 s, which runs out before the 1 s answer.
  const HttpResult r = Exchange(Get("/slow?ms=1000", 4));
  EXPECT_EQ(r.kind, HttpResultKind::Ok) << r.error;
  EXPECT_EQ(r.body, "slow");
}

TEST_F(CurlClient, UnsupportedScheme_IsOtherError) {
  HttpRequest request;
  // curl itself can read file URLs, so the empty body matters as much as the error kind.
  request.url = "file:///etc/passwd";
  const HttpResult r = Exchange(request);
  EXPECT_EQ(r.kind, HttpResultKind::OtherError);
  EXPECT_EQ(r.body, "");
}

TEST_F(CurlClient, Redirect_IsNotFollowed) {
  const HttpResult r = Exchange(Get("/status/302"));
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.body, "status 302");
}

TEST_F(CurlClient, AnswerSizes_AreCappedWithoutHoldingTheWholeAnswer) {
  const struct {
    const char* path;
    std::size_t cap;
    HttpResultKind kind;
  } cases[] = {
      {"/big?bytes=524288", 1u << 20, HttpResultKind::Ok},
      {"/big?bytes=2097152", 1u << 20, HttpResultKind::OtherError},         // announced length
      {"/bigchunked?bytes=2097152", 1u << 20, HttpResultKind::OtherError},  // no length given
      {"/big?bytes=2097152", 4u << 20, HttpResultKind::Ok},                 // a larger cap allows it
  };
  // The cap of 1u << 20 is 1048576 bytes: 524288 fits and 2097152 does not, until the cap is
  // raised to 4194304.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CurlHttpOptions options;
    options.maxResponseBytes = c.cap;
    const HttpResult r = Exchange(Get(c.path), options);
    EXPECT_EQ(r.kind, c.kind) << r.error;
    if (c.kind == HttpResultKind::Ok) {
      // The expected length is taken from the digits after "=" in the path, and the server fills
      // the body with "x".
      EXPECT_EQ(r.body, std::string(std::stoul(std::string(c.path).substr(std::string(c.path).find('=') + 1)), 'x'));
    } else {
      EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
      // Nothing of an oversized answer is handed on, not even the part below the cap.
      EXPECT_EQ(r.body, "");
    }
  }
}

TEST_F(CurlClient, HeldAnswer_NeverBlocksTheFrame) {
  // The server holds the first answer until a second request releases it. If Send or Poll
  // waited for the network, the held answer would come back 504 after 5 s within the frames.
  auto client = HttpClient::CreateCurl();
  HttpResult held;
  bool heldDone = false;
  client->Send(Get("/hold?token=frame"), [&](const HttpResult& r) {
    held = r;
    heldDone = true;
  });
  EXPECT_TRUE(client->HasPending());
  for (int frame = 0; frame < 200; ++frame) client->Poll();
  EXPECT_FALSE(heldDone);
  EXPECT_TRUE(client->HasPending());

  bool releaseDone = false;
  // The release goes through the same client while the first request is still open, so both must
  // progress side by side. Each test uses its own token to keep the holds apart.
  client->Send(Get("/release?token=frame"), [&](const HttpResult&) { releaseDone = true; });
  RunUntilDone(*client);
  EXPECT_TRUE(releaseDone);
  ASSERT_TRUE(heldDone);
  EXPECT_EQ(held.kind, HttpResultKind::Ok) << held.error;
  EXPECT_EQ(held.body, "released");
}

TEST_F(CurlClient, WaitForActivity_WaitsInsteadOfSpinning) {
  auto client = HttpClient::CreateCurl();
  bool done = false;
  client->Send(Get("/slow?ms=300"), [&](const HttpResult& r) { done = r.IsOk(); });
  int waits = 0;
  while (client->HasPending() && waits < 10000) {
    // The 10 s maximum is far longer than the 300 ms answer, so the wait has to be ended by
    // network activity.
    client->WaitForActivity(10.0);
    client->Poll();
    ++waits;
  }
  EXPECT_TRUE(done);
  // A wait that returned at once would loop many thousand times in 300 ms.
  EXPECT_LT(waits, 50);
}

TEST_F(CurlClient, WaitForActivity_ReturnsByItsMaximum) {
  auto client = HttpClient::CreateCurl();
  bool done = false;
  client->Send(Get("/hold?token=bounded"), [&](const HttpResult&) { done = true; });
  client->Poll();
  EXPECT_TRUE(client->WaitForActivity(0.05));
  client->Poll();
  // Had the wait run to the answer, the server's 5 s limit would have answered by now.
  EXPECT_FALSE(done);
  // Sent without a callback, as only the held answer matters. It lets that request finish now
  // instead of at the server's limit.
  client->Send(Get("/release?token=bounded"), nullptr);
  RunUntilDone(*client);
  EXPECT_TRUE(done);
}

TEST_F(CurlClient, ManyExchangesAtOnce_EachGetsItsOwnAnswerOnce) {
  auto client = HttpClient::CreateCurl();
  std::vector<int> calls(12, 0);
  std::vector<std::string> bodies(12);
  for (int i = 0; i < 12; ++i) {
    HttpRequest request = Get("/echo");
    request.method = "POST";
    request.body = "body-" + std::to_string(i);
    // The index is captured by value because the loop variable moves on before any callback runs;
    // the vectors are captured by reference and already have their full size.
    client->Send(request, [&, i](const HttpResult& r) {
      ++calls[static_cast<size_t>(i)];
      bodies[static_cast<size_t>(i)] = r.body;
    });
  }
  // Nothing has been polled yet, so all twelve must still count as pending.
  EXPECT_EQ(client->PendingCount(), 12u);
  RunUntilDone(*client);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(calls[static_cast<size_t>(i)], 1);
    EXPECT_EQ(bodies[static_cast<size_t>(i)], "body-" + std::to_string(i));
  }
}

TEST_F(CurlClient, Callbacks_RunOnTheThreadThatPolls) {
  auto client = HttpClient::CreateCurl();
  std::thread::id callbackThread;
  client->Send(Get("/echo"), [&](const HttpResult&) { callbackThread = std::this_thread::get_id(); });
  RunUntilDone(*client);
  // A default thread id equals that of no running thread, so this also fails if the callback never
  // ran.
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(CurlClient, DestroyedWithExchangesInFlight_CallsNothing) {
  // Declared outside the inner scope so that it is still alive while the client is destroyed with
  // its answer outstanding.
  bool called = false;
  {
    auto client = HttpClient::CreateCurl();
    client->Send(Get("/slow?ms=500"), [&](const HttpResult&) { called = true; });
    client->Poll();
  }
  EXPECT_FALSE(called);
}

}  // namespace
