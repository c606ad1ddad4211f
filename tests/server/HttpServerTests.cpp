// The server's HTTP/1.1 layer: how requests are framed and refused, the limits a client cannot
// push past, and how the event loops deliver answers given later from other threads, over real
// loopback sockets and real curl.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/HttpServer.h"

namespace {

using namespace server::http;

struct CurlReply;
CurlReply CurlPost(void* curl, int port, const std::string& path, const std::string& body);

// A server on a free loopback port whose /later requests are answered by the test, from its
// own thread, when it chooses.
class HttpServerTest : public ::testing::Test {
 protected:
  // Sets up the routes and the log before the server's thread starts, then runs the server there
  // because Run blocks until the server is stopped. Call it once per test, before connecting.
  void Start(ServerSettings settings = {}) {
    settings.bind = "127.0.0.1";
    // Port 0 lets the system pick a free port; Bind returns the one chosen.
    settings.port = 0;
    _server = std::make_unique<Server>(settings);
    _server->Route("POST", "/echo", [](const Request& req, Responder r) {
      r.Send(Response{200, "text/plain", req.body, {}, {}});
    });
    _server->Route("POST", "/inspect", [](const Request& req, Responder r) {
      r.Send(Response{200, "text/plain",
                      req.method + "|" + req.path + "|" + req.target + "|" + std::string(req.Find("ref-sign-count")) +
                          "|" + (req.keepAlive ? "keep" : "close") + "|" + req.peer + "|" + req.body,
                      {}, {}});
    });
    // Returns without answering: the stored responder keeps the request open until the test sends
    // something through it.
    _server->Route("POST", "/later", [this](const Request& req, Responder r) {
      std::lock_guard lock(_mutex);
      _waiting.push_back({req.body, r});
      _changed.notify_all();
    });
    // The first callback formats a line into the server's buffer, the second receives the
    // collected text. It takes the lock because the text arrives on a server thread while a test
    // may be reading _log.
    _server->SetLog([](std::string& buffer, const Request& req, const Response& res,
                       double) { buffer += req.path + " " + std::to_string(res.status) + "\n"; },
                    [this](std::string_view text) {
                      std::lock_guard lock(_mutex);
                      _log += text;
                    });
    _port = _server->Bind();
    _thread = std::thread([this] {
      _server->Run();
      _returned = true;
    });
  }
  // Stop has to come before the join, or Run would not return. A test that already joined the
  // thread itself leaves it unjoinable, and the join is skipped.
  void TearDown() override {
    if (_server) _server->Stop();
    if (_thread.joinable()) _thread.join();
  }

  // Waits until `n` /later requests are waiting; returns them, and forgets them.
  std::vector<std::pair<std::string, Responder>> Waiting(std::size_t n) {
    std::unique_lock lock(_mutex);
    // After 10 s the wait gives up and whatever has arrived is returned, so callers check the
    // size; more than `n` may come back as well.
    _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _waiting.size() >= n; });
    auto out = std::move(_waiting);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
    // requests are added.
    _waiting.clear();
    return out;
  }

  // A connection from `from`, any address of 127.0.0.0/8 (all of it is loopback).
  int Connect(const char* from = nullptr) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from != nullptr) {
      // The port stays zero, so the system picks a free one and only the source address is fixed.
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << from;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Reads give up after 10 s, so a missing answer fails the test instead of hanging it.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
  static void SendAll(int fd, std::string_view text) {
    while (!text.empty()) {
      // One send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a connection
      // closed by the peer into an error return instead of a SIGPIPE that would end the process; a
      // server refusing a request early can cause just that.
      const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Reads until `count` answers have arrived (by their Content-Length) or the server closes.
  static std::string ReadAnswers(int fd, int count, bool* closed = nullptr) {
    std::string text;
    char buffer[4096];
    while (true) {
      // The count starts again from the beginning of the text after each read, because an answer
      // may arrive in pieces or together with others.
      int complete = 0;
      std::size_t pos = 0;
      while (true) {
        const std::size_t head = text.find("\r\n\r\n", pos);
        if (head == std::string::npos) break;
        const std::size_t lengthAt = text.find("Content-Length: ", pos);
        // "Content-Length: " is 16 characters long, and stoul stops at the line end after the
        // digits. With a length of 3, the answer is complete once 3 bytes follow the 4 of the
        // blank line.
        const std::size_t length = std::stoul(text.substr(lengthAt + 16));
        if (text.size() < head + 4 + length) break;
        pos = head + 4 + length;
        ++complete;
      }
      if (complete >= count) break;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // Zero is the server's close; a negative result, such as the receive timeout, ends the
      // reading too.
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  // A client thread posting `body` to /later; `answer` holds what came back once it ends.
  std::thread PostLater(std::string body, std::string& answer) const;

  // True when the server has closed `fd` (a read sees the end), within 10 s.
  static bool ClosedByServer(int fd) {
    char c;
    // Only an orderly end gives 0. An unread byte gives 1 and a timeout gives -1, so answers must
    // be read off before this is asked.
    return ::recv(fd, &c, 1, 0) == 0;
  }

  std::unique_ptr<Server> _server;
  std::thread _thread;
  int _port = 0;
  // Set on the server's thread after Run has returned and read by the test, hence atomic.
  std::atomic<bool> _returned{false};
  // Guards _waiting and _log, which server threads fill while the test reads them.
  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<std::pair<std::string, Responder>> _waiting;
  std::string _log;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

struct CurlReply {
  long status = 0;
  std::string body;
  // New connections opened for this transfer: 0 when curl reused the one it had.
  long connects = 0;
};

// The handle belongs to the caller: passing the same one again lets curl reuse its connection. The
// URL, body and reply options are set anew on each call, as curl keeps pointers to the body and to
// this call's reply.
CurlReply CurlPost(void* handle, int port, const std::string& path, const std::string& body) {
  CURL* curl = static_cast<CURL*>(handle);
  CurlReply reply;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &reply.connects);
  }
  return reply;
}

// The body is moved into the thread, which outlives this call, but `answer` is only referenced: it
// must outlive the thread and be read after the join. The thread makes its own curl handle because
// a handle must not be used by two threads at once.
std::thread HttpServerTest::PostLater(std::string body, std::string& answer) const {
  return std::thread([this, body = std::move(body), &answer] {
    CURL* curl = curl_easy_init();
    answer = CurlPost(curl, _port, "/later", body).body;
    curl_easy_cleanup(curl);
  });
}

TEST_F(HttpServerTest, AnswersGivenLaterFromAnotherThreadReachTheirOwnClients) {
  Start();
  constexpr int kClients = 24;
  // Sized up front, so each client thread writes to its own element and the vector never
  // reallocates under them.
  std::vector<std::string> answers(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      CURL* curl = curl_easy_init();
      answers[static_cast<std::size_t>(i)] = CurlPost(curl, _port, "/later", "client " + std::to_string(i)).body;
      curl_easy_cleanup(curl);
    });
  // Every request is in flight at once, on 4 loop threads, and the last comes back first.
  auto waiting = Waiting(kClients);
  ASSERT_EQ(waiting.size(), static_cast<std::size_t>(kClients));
  std::thread answerer([&] {
    // Answering in reverse order of arrival would show up any mix-up between responders and
    // connections, since each text names the client it is meant for.
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
      it->second.Send(Response{200, "text/plain", "answer to " + it->first, {}, {}});
      // A responder takes one answer; if this one got through, the client's text would differ or
      // its connection would carry a stray reply.
      it->second.Send(Response{500, "text/plain", "a second answer is ignored", {}, {}});
    }
  });
  answerer.join();
  for (auto& t : clients) t.join();
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(answers[static_cast<std::size_t>(i)], "answer to client " + std::to_string(i));
}

TEST_F(HttpServerTest, KeepsTheConnectionAndTakesPipelinedRequestsInOrder) {
  Start();
  CURL* curl = curl_easy_init();
  for (int i = 0; i < 3; ++i) {
    const CurlReply reply = CurlPost(curl, _port, "/echo", "n" + std::to_string(i));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "n" + std::to_string(i));
    // The first transfer opens the connection and the next two must reuse it, which holds only if
    // the server kept it open.
    EXPECT_EQ(reply.connects, i == 0 ? 1 : 0) << "request " << i << " opened a new connection";
  }
  curl_easy_cleanup(curl);

  const int fd = Connect();
  // Three requests go out back to back without waiting for answers. Only the last asks for the
  // connection to be closed, so all three must be answered before that happens.
  SendAll(fd,
          "POST /echo HTTP/1.1\r\nContent-Length: 3\r\n\r\none"
          "POST /echo HTTP/1.1\r\nContent-Length: 3\r\n\r\ntwo"
          "POST /echo HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nthree");
  bool closed = false;
  const std::string text = ReadAnswers(fd, 3, &closed);
  const auto one = text.find("\r\n\r\none");
  const auto two = text.find("\r\n\r\ntwo");
  const auto three = text.find("\r\n\r\nthree");
  ASSERT_NE(three, std::string::npos) << text;
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
  EXPECT_NE(text.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(ClosedByServer(fd));
  ::close(fd);

  // A client that sends its request and then shuts its side still gets the answer.
  const int halfClosed = Connect();
  // HTTP/1.0 without a keep-alive header means the server closes after answering, which is checked
  // below.
  SendAll(halfClosed, "POST /echo HTTP/1.0\r\nContent-Length: 4\r\n\r\ndone");
  ::shutdown(halfClosed, SHUT_WR);
  EXPECT_NE(ReadAnswers(halfClosed, 1).find("\r\n\r\ndone"), std::string::npos);
  EXPECT_TRUE(ClosedByServer(halfClosed));
  ::close(halfClosed);
}

TEST_F(HttpServerTest, RefusesWhatItCannotFrameAndClosesAfterwards) {
  Start();
  struct Case {
    const char* name;
    std::string request;
    const char* status;
    bool closes;  // nothing after a request that cannot be framed can be trusted
  };
  const std::string post = "POST /echo HTTP/1.1\r\n";
  // Requests whose end is still known keep the connection, even with a 404 or with a repeated but
  // equal length. Differing lengths (2 and 3), or a length beside a transfer coding, leave the end
  // of the body ambiguous, so they are refused and the connection is closed. With 70000 announced
  // and no body sent, the 413 must come from the header alone.
  const std::vector<Case> cases = {
      {"framed by its length", post + "Content-Length: 2\r\n\r\n{}", "200", false},
      {"the same length twice", post + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", "200", false},
      {"a list of one length", post + "Content-Length: 2, 2\r\n\r\n{}", "200", false},
      {"no such path", "POST /nowhere HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "404", false},
      {"the path takes POST only", "GET /echo HTTP/1.1\r\n\r\n", "404", false},
      {"not HTTP", "GARBAGE\r\n\r\n", "400", true},
      {"two different lengths", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", "400", true},
      {"a length with a sign", post + "Content-Length: +2\r\n\r\n{}", "400", true},
      {"length past 64 bits", post + "Content-Length: 99999999999999999999999\r\n\r\n", "400", true},
      {"a length and a coding", post + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}", "400", true},
      {"chunked body", post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", "501", true},
      {"another coding", post + "Transfer-Encoding: gzip\r\n\r\n", "501", true},
      {"body over the limit", post + "Content-Length: 99999\r\n\r\n" + std::string(99999, 'x'), "413", true},
      {"body over the limit, not sent", post + "Content-Length: 70000\r\n\r\n", "413", true},
      {"HTTP/1.2", "POST /echo HTTP/1.2\r\nContent-Length: 0\r\n\r\n", "400", true},
      {"HTTP/0.9", "POST /echo HTTP/0.9\r\nContent-Length: 0\r\n\r\n", "400", true},
      {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", "400", true},
      {"no version", "GET /\r\n\r\n", "400", true},
      {"absolute target", "GET http://a/ HTTP/1.1\r\n\r\n", "400", true},
      {"space in the target", "GET /a b HTTP/1.1\r\n\r\n", "400", true},
      {"bare line feeds", "GET /echo HTTP/1.1\nHost: a\n\n", "400", true},
      {"header without a colon", "GET / HTTP/1.1\r\nnonsense\r\n\r\n", "400", true},
      {"space before the colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", "400", true},
      {"control character in a value", std::string("GET / HTTP/1.1\r\nA: b\x01\r\n\r\n"), "400", true},
      {"unknown expectation", post + "Expect: magic\r\nContent-Length: 2\r\n\r\n{}", "417", true},
      {"head over the limit", "GET / HTTP/1.1\r\nA: " + std::string(20000, 'a') + "\r\n\r\n", "431", true},
      {"endless head", "GET / HTTP/1.1\r\nA: " + std::string(20000, 'a'), "431", true},
  };
  for (const Case& c : cases) {
    const int fd = Connect();
    SendAll(fd, c.request);
    const std::string text = ReadAnswers(fd, 1);
    // The first 12 characters are "HTTP/1.1 " and the three digits of the status.
    EXPECT_EQ(text.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.name;
    if (c.closes) {
      EXPECT_NE(text.find("Connection: close"), std::string::npos) << c.name;
      // The refusal has already been read in full, so the next read can see only the end of the
      // stream.
      EXPECT_TRUE(ClosedByServer(fd)) << c.name;
    } else {
      // The connection goes on to the next request.
      SendAll(fd, post + "Content-Length: 4\r\n\r\nnext");
      EXPECT_NE(ReadAnswers(fd, 1).find("\r\n\r\nnext"), std::string::npos) << c.name;
    }
    ::close(fd);
  }
  // The loops go on serving.
  CURL* curl = curl_easy_init();
  // The same curl handle serves the three calls below; the refused one in the middle may cost it
  // its connection, and curl then opens another.
  EXPECT_EQ(CurlPost(curl, _port, "/echo", "still here").body, "still here");
  // A body over the limit sent by a real client, which sends it whole before it reads.
  EXPECT_EQ(CurlPost(curl, _port, "/echo", std::string(100000, 'y')).status, 413);
  // A 3 KB body: curl asks for "100 Continue" first.
  EXPECT_EQ(CurlPost(curl, _port, "/echo", std::string(3000, 'z')).body, std::string(3000, 'z'));
  curl_easy_cleanup(curl);
  std::lock_guard lock(_mutex);
  // A request that matches no route is logged as well, by its path and status.
  EXPECT_NE(_log.find("/nowhere 404\n"), std::string::npos) << _log;
}

TEST_F(HttpServerTest, HandsTheHandlerWhatItNeeds) {
  Start();
  struct Case {
    std::string request;
    std::string seen;  // method|path|target|sign count|keep-alive|peer|body
  };
  // The first case shows the query kept in the target but cut from the path, header names matched
  // in any case, and spaces around a value removed. HTTP/1.0 closes unless keep-alive is asked
  // for, while HTTP/1.1 keeps the connection by default. Of a repeated header the handler finds
  // the first value, here "a".
  const std::vector<Case> cases = {
      {"POST /inspect?x=1 HTTP/1.1\r\nHost: a\r\nREF-Sign-Count:  g1 \r\nContent-Length: 4\r\n"
       "Connection: close\r\n\r\nbody",
       "POST|/inspect|/inspect?x=1|g1|close|127.0.0.7|body"},
      {"POST /inspect HTTP/1.0\r\nContent-Length: 0\r\n\r\n", "POST|/inspect|/inspect||close|127.0.0.7|"},
      {"POST /inspect HTTP/1.0\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nk",
       "POST|/inspect|/inspect||keep|127.0.0.7|k"},
      {"POST /inspect HTTP/1.1\r\nContent-Length: 3\r\nref-sign-count: a\r\nref-sign-count: b\r\n\r\nabc",
       "POST|/inspect|/inspect|a|keep|127.0.0.7|abc"},
  };
  for (const Case& c : cases) {
    const int fd = Connect("127.0.0.7");
    SendAll(fd, c.request);
    const std::string text = ReadAnswers(fd, 1);
    const auto body = text.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << c.request;
    EXPECT_EQ(text.substr(body + 4), c.seen);
    ::close(fd);
  }
}

TEST_F(HttpServerTest, ReadsOneRequestAtATime) {
  Start();
  // Fifty requests sent ahead on one connection: the handler has one of them at any time, the
  // next only once the answer to the one before has been written.
  const int fd = Connect();
  std::string burst;
  // The bodies run from "10" to "59", so each has the two bytes its length announces and tells its
  // place in the order.
  for (int i = 0; i < 50; ++i) burst += "POST /later HTTP/1.1\r\nContent-Length: 2\r\n\r\n" + std::to_string(10 + i);
  SendAll(fd, burst);
  for (int i = 0; i < 3; ++i) {
    // Waiting also empties the list, so anything found in it after the pause below is a request
    // handed on too early.
    auto waiting = Waiting(1);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].first, std::to_string(10 + i));
    // Gives a request that was wrongly handed on time to show up; without the pause the check
    // could pass by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
      std::lock_guard lock(_mutex);
      EXPECT_TRUE(_waiting.empty()) << "a request was handed on before the one ahead of it was answered";
    }
    waiting[0].second.Send(Response{200, "text/plain", "answer " + waiting[0].first, {}, {}});
    EXPECT_NE(ReadAnswers(fd, 1).find("answer " + std::to_string(10 + i)), std::string::npos);
  }
  ::close(fd);
  // The request under way when the client left is still answered, to nobody; nothing is left over.
  auto last = Waiting(1);
  // An open request holds back the server's shutdown, so it is answered here before TearDown stops
  // the server and joins its thread.
  for (auto& w : last) w.second.Send(Response{200, "text/plain", "gone", {}, {}});
}

TEST_F(HttpServerTest, AWholeRequestMustArriveWithinItsDeadlineHoweverSlowlyItComes) {
  ServerSettings settings;
  settings.readSeconds = 1;
  // Far longer than the read limit, so a close within 3 s cannot come from the idle limit.
  settings.idleSeconds = 30;
  Start(settings);
  // One byte every 100 ms: each read is quick, the request never ends.
  const int fd = Connect();
  // The text is 229 bytes long and has no final blank line: at one byte per 100 ms it would take
  // about 23 s, so only the deadline can end it early.
  const std::string slow = "POST /echo HTTP/1.1\r\nX-Slow: " + std::string(200, 'a');
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  for (std::size_t i = 0; i < slow.size() && !closed; ++i) {
    if (::send(fd, &slow[i], 1, MSG_NOSIGNAL) != 1) closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char c;
    // Without blocking, 0 means the server has closed, while -1 usually means there is nothing to
    // read yet and the sending goes on.
    if (::recv(fd, &c, 1, MSG_DONTWAIT) == 0) closed = true;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(closed) << "a request trickling in for " << seconds << " s was never closed";
  EXPECT_LT(seconds, 3.0);
  EXPECT_GE(_server->Counts().timedOut, 1u);
  ::close(fd);
}

// Full, the server makes room by closing the connection idle the longest, as well-kept servers
// do: connections that reconnect when closed cannot keep a newcomer out. A connection with a
// request in progress is never closed for it, and when none is idle the newcomer is refused.
TEST_F(HttpServerTest, LimitsConnectionsPerAddress_AndWhenFullClosesTheLongestIdle) {
  ServerSettings settings;
  settings.maxConnections = 4;
  settings.maxPerAddress = 2;
  // A connection counts as idle once its answer's write has finished, which the client may not
  // wait for: with one loop, connections become idle in the order they were answered, as the
  // test reads them. And none is closed for idling while a loaded machine runs the test.
  settings.threads = 1;
  settings.idleSeconds = 60;
  Start(settings);
  auto answered = [&](int fd) {
    SendAll(fd, "POST /echo HTTP/1.1\r\nContent-Length: 2\r\n\r\nok");
    return ReadAnswers(fd, 1).find("\r\n\r\nok") != std::string::npos;
  };
  auto closedByServer = [&](int fd) {
    char byte;
    return ::recv(fd, &byte, 1, 0) == 0;
  };
  const int first = Connect("127.0.0.2");
  ASSERT_TRUE(answered(first));
  const int second = Connect("127.0.0.2");
  ASSERT_TRUE(answered(second));
  const int third = Connect("127.0.0.2");  // that address has its share
  EXPECT_FALSE(answered(third));
  ::close(third);
  const int busy = Connect("127.0.0.3");
  SendAll(busy, "POST /later HTTP/1.1\r\nContent-Length: 4\r\n\r\nbusy");
  auto waiting = Waiting(1);
  ASSERT_EQ(waiting.size(), 1u);
  const int fourth = Connect("127.0.0.3");
  ASSERT_TRUE(answered(fourth));
  EXPECT_EQ(_server->Counts().open, 4);

  // Full: each newcomer closes the longest-idle connection, oldest first.
  const int fifth = Connect("127.0.0.4");
  EXPECT_TRUE(answered(fifth));
  EXPECT_TRUE(closedByServer(first));
  const int sixth = Connect("127.0.0.4");
  EXPECT_TRUE(answered(sixth));
  EXPECT_TRUE(closedByServer(second));
  const int seventh = Connect("127.0.0.5");
  EXPECT_TRUE(answered(seventh));
  EXPECT_TRUE(closedByServer(fourth));

  // The one waiting for its answer was passed over every time and still gets it.
  waiting[0].second.Send(Response{200, "text/plain", "done", {}, {}});
  EXPECT_NE(ReadAnswers(busy, 1).find("\r\n\r\ndone"), std::string::npos);

  const ConnectionCounts counts = _server->Counts();
  EXPECT_EQ(counts.open, 4);
  EXPECT_EQ(counts.evicted, 3u);
  EXPECT_EQ(counts.refusedPerAddress, 1u);
  EXPECT_EQ(counts.refusedTotal, 0u);
  for (int fd : {first, second, fourth, fifth, sixth, seventh, busy}) ::close(fd);
}

TEST_F(HttpServerTest, WhenFullAndNothingIsIdle_TheNewcomerIsRefused) {
  ServerSettings settings;
  settings.maxConnections = 2;
  Start(settings);
  const int a = Connect();
  const int b = Connect();
  SendAll(a, "POST /later HTTP/1.1\r\nContent-Length: 1\r\n\r\na");
  SendAll(b, "POST /later HTTP/1.1\r\nContent-Length: 1\r\n\r\nb");
  auto waiting = Waiting(2);
  ASSERT_EQ(waiting.size(), 2u);
  const int late = Connect();
  SendAll(late, "POST /echo HTTP/1.1\r\nContent-Length: 2\r\n\r\nok");
  bool closed = false;
  EXPECT_EQ(ReadAnswers(late, 1, &closed).find("ok"), std::string::npos);
  EXPECT_TRUE(closed);
  EXPECT_EQ(_server->Counts().refusedTotal, 1u);
  EXPECT_EQ(_server->Counts().evicted, 0u);
  for (auto& w : waiting) w.second.Send(Response{200, "text/plain", w.first, {}, {}});
  EXPECT_NE(ReadAnswers(a, 1).find("\r\n\r\na"), std::string::npos);
  EXPECT_NE(ReadAnswers(b, 1).find("\r\n\r\nb"), std::string::npos);
  for (int fd : {a, b, late}) ::close(fd);
}

TEST_F(HttpServerTest, AClientThatLeavesBeforeItsAnswerCostsNothing) {
  Start();
  const int fd = Connect();
  SendAll(fd, "POST /later HTTP/1.1\r\nContent-Length: 4\r\n\r\ngone");
  auto waiting = Waiting(1);
  ASSERT_EQ(waiting.size(), 1u);
  ::close(fd);
  // Gives the server time to notice that the client has left, so the answer comes for a connection
  // already gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  waiting[0].second.Send(Response{200, "text/plain", "nobody reads this", {}, {}});
  CURL* curl = curl_easy_init();
  EXPECT_EQ(CurlPost(curl, _port, "/echo", "next").body, "next");
  curl_easy_cleanup(curl);
}

TEST_F(HttpServerTest, StopAnswersTheRequestsInFlightFirst) {
  Start();
  std::string answer;
  std::thread client = PostLater("in flight", answer);
  auto waiting = Waiting(1);
  ASSERT_EQ(waiting.size(), 1u);
  // An idle keep-alive connection is simply closed.
  const int idle = Connect();
  // One answered request makes this a kept connection with nothing in flight, unlike the one
  // waiting on /later.
  SendAll(idle, "POST /echo HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi");
  EXPECT_NE(ReadAnswers(idle, 1).find("\r\n\r\nhi"), std::string::npos);
  // Stop must return without waiting for open requests: the answer that lets Run finish is sent
  // further down on this same thread.
  _server->Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(_returned) << "Run returned with a request still unanswered";
  waiting[0].second.Send(Response{200, "text/plain", "finished", {}, {}});
  client.join();
  // Joining here leaves nothing for TearDown to join.
  _thread.join();  // Run returns once the last answer is out
  EXPECT_EQ(answer, "finished");
  EXPECT_TRUE(ClosedByServer(idle));
  ::close(idle);
}

TEST_F(HttpServerTest, PostedWorkRunsOnTheConnectionsLoopAndAlwaysRuns) {
  Start();
  std::string answer;
  std::thread client = PostLater("task", answer);
  auto waiting = Waiting(1);
  ASSERT_EQ(waiting.size(), 1u);
  Responder responder = waiting[0].second;
  // Starts as true, so the check at the end fails if the task never ran.
  std::atomic<bool> onCaller{true};
  std::thread other([&] {
    const auto caller = std::this_thread::get_id();
    // The task may run after `other` has ended, so that thread's local `caller` is captured by
    // value. The other captures belong to the test, which waits for the client before going on.
    responder.Post([&, caller] {
      // Stored before the answer is sent: once the client has its answer, the value is there to be
      // checked.
      onCaller = std::this_thread::get_id() == caller;
      responder.Send(Response{200, "text/plain", "made on the loop", {}, {}});
    });
  });
  other.join();
  client.join();
  EXPECT_EQ(answer, "made on the loop");
  EXPECT_FALSE(onCaller);

  // Once the loops have ended, posted work runs where it is posted.
  _server->Stop();
  _thread.join();
  // A plain bool is enough, because the task has to run on this thread before Post returns.
  bool ran = false;
  responder.Post([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(HttpServerTest, ClosesIdleConnectionsAndHalfSentRequests) {
  ServerSettings settings;
  settings.idleSeconds = 1;
  settings.readSeconds = 1;
  Start(settings);
  const int idle = Connect();
  const int half = Connect();
  // Ten bytes are announced and three sent, so the request stays incomplete, while the idle
  // connection sends nothing at all.
  SendAll(half, "POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  // The first read must already see the end, so the server has to close both connections without
  // writing anything to them.
  EXPECT_TRUE(ClosedByServer(idle));
  EXPECT_TRUE(ClosedByServer(half));
  ::close(idle);
  ::close(half);
}

}  // namespace
