/*
 * Accepts loopback connections and serves each on its own thread: one request is read, a fault is
 * drawn for it, and the answer is passed on, spoiled or withheld. Serve() is the whole path of an
 * exchange; faults that spare the server return before it connects upstream, the others first
 * fetch the real answer and then alter it. The random engine and the statistics are shared by all
 * connection threads and guarded by one mutex. Start() is called once; Stop() ends the accept loop
 * first and then waits for the connections still active, since their detached threads use the
 * proxy object.
 */
#include "tools/faultproxy/FaultProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>

namespace faultproxy {
namespace {
// Limit for head and body together, 4,194,304 bytes. ReadMessage() checks it before each further
// read, so the buffer can pass it by at most one read of 16384 bytes.
constexpr size_t kMaxMessage = 4 * 1024 * 1024;

// Reads one HTTP message (head and a Content-Length body, or until the peer closes when
// `untilClose`); none when the peer went away first or it is too big.
std::optional<std::string> ReadMessage(int fd, bool untilClose, int timeoutMs) {
  std::string data;
  char buf[16384];
  // npos stands for "not known yet" in both. `want` is the size of the whole message, head
  // included.
  size_t headEnd = std::string::npos, want = std::string::npos;
  for (;;) {
    if (headEnd == std::string::npos) {
      // Searched from the start of the data after each read, so a blank line split between two
      // reads is still found.
      headEnd = data.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        headEnd += 4;
        std::string head = data.substr(0, headEnd);
        for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The leading line break ties the match to the start of a header, so "X-Content-Length:"
        // doesn't match. The 17 below is the length of this search text. With a head of 100 bytes
        // and "Content-Length: 63", `want` becomes 163.
        const size_t at = head.find("\r\ncontent-length:");
        if (at != std::string::npos) want = headEnd + std::strtoull(head.c_str() + at + 17, nullptr, 10);
        else if (!untilClose) want = headEnd;
      }
    }
    // Bytes beyond the message are dropped, as each connection carries one exchange.
    if (want != std::string::npos && data.size() >= want) return data.substr(0, want);
    if (data.size() > kMaxMessage) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      // The peer's close ends an answer that gave no length. It also ends one shorter than its
      // announced length, which is then returned as far as it came.
      if (untilClose && headEnd != std::string::npos) return data;
      return std::nullopt;
    }
    data.append(buf, static_cast<size_t>(n));
  }
}

// send() may take less than it was given, hence the loop. MSG_NOSIGNAL turns writing to a closed
// connection into an error; otherwise SIGPIPE could end the process.
bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// A complete answer made by the proxy itself. It announces the close because Serve() closes the
// connection after it.
std::string Answer(int status, const char* reason, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The request as sent on to the server: on a connection of its own, closed after the answer,
// with `extraHeader` (a whole line) when given.
std::string ForUpstream(const std::string& request, const std::string& extraHeader = "") {
  // The message must contain the blank line that ends its head; ReadMessage() returns nothing
  // without one.
  const size_t headEnd = request.find("\r\n\r\n");
  // The + 2 keeps the line break of the last header, so that every line in the loop below has an
  // end to find.
  std::string head = request.substr(0, headEnd + 2), out;
  size_t start = 0;
  while (start < head.size()) {
    const size_t end = head.find("\r\n", start);
    std::string line = head.substr(start, end - start);
    start = end + 2;
    std::string lower = line;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Dropped whatever their case, since a single "Connection: close" is added at the end. That
    // header asks the server to close after its answer, which ends an answer without a length.
    if (lower.rfind("connection:", 0) == 0 || lower.rfind("keep-alive:", 0) == 0) continue;
    out += line + "\r\n";
  }
  return out + extraHeader + "Connection: close\r\n\r\n" + request.substr(headEnd + 4);
}

// The server's answer with its Connection header made "close".
std::string ForClient(const std::string& answer) { return ForUpstream(answer); }

// The connected socket, which the caller must close, or -1. `host` has to be a numeric IPv4
// address, as inet_pton() looks up no names.
int ConnectUpstream(const std::string& host, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

// Finds the id by plain text search, not by parsing JSON, so the key must be written exactly like
// this, without a space after the colon. Requests without a complete id share one address.
std::string PlayerAddress(const std::string& requestBody) {
  const std::string key = "\"app-uuid\":\"";
  const size_t at = requestBody.find(key);
  std::string id;
  if (at != std::string::npos) {
    const size_t end = requestBody.find('"', at + key.size());
    if (end != std::string::npos) id = requestBody.substr(at + key.size(), end - at - key.size());
  }
  // FNV-1a: the same player always has the same address.
  uint32_t h = 2166136261u;
  // The bytes are taken as unsigned, so that those above 127 give the same hash on every platform;
  // the multiplication wraps at 32 bits as the algorithm requires.
  for (unsigned char c : id) h = (h ^ c) * 16777619u;
  // The last part stays within 1 to 254: a low byte of 253 gives 254, while 254 wraps round to 1.
  // The top eight bits of the hash go unused, so two players can share an address.
  return "10." + std::to_string((h >> 16) & 255) + "." + std::to_string((h >> 8) & 255) + "." +
         std::to_string(1 + (h & 255) % 254);
}

// These names are also the keys under "faults" in ToJson(). With no default label, a compiler can
// warn when a new kind has no name here.
const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::None: return "none";
    case Fault::Slow: return "slow";
    case Fault::Error500Before: return "http500_before";
    case Fault::Error500After: return "http500_after";
    case Fault::Garbage: return "garbage";
    case Fault::Truncated: return "truncated";
    case Fault::DropBefore: return "dropped_before";
    case Fault::DropAfter: return "dropped_after";
    case Fault::Count: break;
  }
  return "?";
}

FaultRates FaultRates::Uniform(double each, double slow) {
  FaultRates r;
  // Starts at 1 to leave None at zero; Slow is then overwritten. Uniform(0.05, 0.02) adds up to 6
  // * 0.05 + 0.02 = 0.32, so 68 % of requests pass.
  for (size_t i = 1; i < r.chance.size(); ++i) r.chance[i] = each;
  r.chance[static_cast<size_t>(Fault::Slow)] = slow;
  return r;
}

// `requests` equals `passed` plus all faults. `server_away` is counted on top of these, as such a
// request already stands under one of them.
std::string ProxyStats::ToJson() const {
  std::string out = "{\"requests\":" + std::to_string(requests) + ",\"passed\":" + std::to_string(passed) +
                    ",\"server_away\":" + std::to_string(serverAway) + ",\"faults\":{";
  for (size_t i = 1; i < faults.size(); ++i)
    out += std::string(i > 1 ? "," : "") + "\"" + FaultName(static_cast<Fault>(i)) + "\":" + std::to_string(faults[i]);
  return out + "}}";
}

FaultProxy::FaultProxy(std::string upstreamHost, int upstreamPort, FaultRates rates, uint64_t seed)
    : _host(std::move(upstreamHost)), _upstreamPort(upstreamPort), _rates(rates), _engine(seed) {}

FaultProxy::~FaultProxy() { Stop(); }

// Lays the chances end to end from 0 and returns the one that a single random number falls into.
// With Uniform(0.05, 0.02), Slow covers 0 to 0.02 and Error500Before 0.02 to 0.07, so 0.05 gives
// Error500Before; from 0.32 on the request passes. It takes the mutex, so it must not be called
// while that is held.
Fault FaultProxy::Draw() {
  std::lock_guard lock(_mutex);
  const double u = std::uniform_real_distribution<double>(0.0, 1.0)(_engine);
  double acc = 0;
  for (size_t i = 1; i < _rates.chance.size(); ++i) {
    acc += _rates.chance[i];
    if (u < acc) return static_cast<Fault>(i);
  }
  return Fault::None;
}

ProxyStats FaultProxy::stats() const {
  std::lock_guard lock(_mutex);
  return _stats;
}

bool FaultProxy::Start(int port, std::string* error) {
  _listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // Lets a fixed port be bound again while old connections from an earlier run still linger on it.
  setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(_listen, 128) != 0) {
    if (error) *error = std::string("cannot listen: ") + std::strerror(errno);
    close(_listen);
    _listen = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  // Port 0 lets the system choose, so the real number has to be asked for. This is done before the
  // thread starts, so port() is right once Start() returns.
  getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
  _port = ntohs(addr.sin_port);
  _acceptor = std::thread([this] { AcceptLoop(); });
  return true;
}

void FaultProxy::Stop() {
  // The first call does the work and later ones return at once, such as the destructor's after an
  // explicit Stop(). The flag is not cleared again, so a stopped proxy can't be restarted.
  if (_stopping.exchange(true)) return;
  if (_listen >= 0) shutdown(_listen, SHUT_RDWR);
  // Joined before the socket is closed, so the loop can't poll a descriptor number that has been
  // reused. It also means that no new connection can raise _active during the wait below.
  if (_acceptor.joinable()) _acceptor.join();
  if (_listen >= 0) close(_listen);
  _listen = -1;
  // Connections still being served see _stopping (a slow answer stops waiting) and end soon.
  while (_active > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void FaultProxy::AcceptLoop() {
  while (!_stopping) {
    pollfd p{_listen, POLLIN, 0};
    // Wakes every 200 ms to look at _stopping even when nobody connects.
    if (poll(&p, 1, 200) <= 0) continue;
    const int client = accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Raised here and not in the new thread: otherwise Stop() could see zero before that thread
    // had begun and let the proxy be destroyed under it. Lowering it is the thread's last use of
    // the proxy.
    ++_active;
    std::thread([this, client] {
      Serve(client);
      --_active;
    }).detach();
  }
}

void FaultProxy::Serve(int client) {
  auto count = [this](auto&& change) {
    std::lock_guard lock(_mutex);
    change(_stats);
  };
  const auto request = ReadMessage(client, false, 30000);
  if (!request) {
    close(client);
    return;
  }
  // Drawn even for the first requests that pass anyway, so passFirst doesn't shift the sequence:
  // the third request gets the third draw.
  Fault fault = Draw();
  count([&](ProxyStats& s) {
    // Compared and counted under one lock, so requests arriving together can't exceed the quota.
    // With passFirst = 2, counts 0 and 1 pass and the fault stands from 2 on.
    if (s.requests < _rates.passFirst) fault = Fault::None;
    ++s.requests;
    if (fault == Fault::None) ++s.passed;
    else ++s.faults[static_cast<size_t>(fault)];
  });
  // Ends the exchange and closes the client's socket, so each path from here on calls it exactly
  // once. An empty string means closing without an answer.
  auto finish = [&](const std::string& out) {
    if (!out.empty()) SendAll(client, out);
    shutdown(client, SHUT_WR);
    close(client);
  };
  if (fault == Fault::DropBefore) return finish("");
  if (fault == Fault::Error500Before) return finish(Answer(500, "Internal Server Error", "{\"resCode\":\"ERR\"}"));

  std::optional<std::string> answer;
  const int up = ConnectUpstream(_host, _upstreamPort);
  if (up >= 0) {
    std::string forwarded;
    if (_rates.forwardPerPlayer) {
      const size_t bodyAt = request->find("\r\n\r\n");
      // Ends with its own line break, because ForUpstream() inserts it as a whole line.
      forwarded = "X-Forwarded-For: " + PlayerAddress(request->substr(bodyAt + 4)) + "\r\n";
    }
    if (SendAll(up, ForUpstream(*request, forwarded))) answer = ReadMessage(up, true, 30000);
    close(up);
  }
  // Covers a failed connect or send, a timeout and a close before the head was complete. The
  // client gets the 502 whatever fault was drawn, and the request stays counted under that fault.
  if (!answer) {
    count([](ProxyStats& s) { ++s.serverAway; });
    return finish(Answer(502, "Bad Gateway", ""));
  }
  const std::string passOn = ForClient(*answer);
  // Measured in the rewritten answer, since changing the headers moves the end of the head.
  const size_t headEnd = passOn.find("\r\n\r\n") + 4;
  switch (fault) {
    case Fault::Slow: {
      // The delay starts when the server's answer is in, so the server's own time comes on top.
      // Stop() cuts it short, and the answer is then sent early.
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(_rates.slowSeconds);
      while (!_stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return finish(passOn);
    }
    case Fault::Error500After: return finish(Answer(500, "Internal Server Error", "{\"resCode\":\"ERR\"}"));
    case Fault::Garbage: {
      std::string body = "\x1f\x8b<html>not json \xff\xfe{{{";
      std::string head = passOn.substr(0, headEnd);
      // Same head, the new length.
      std::string lower = head;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const size_t at = lower.find("\r\ncontent-length:");
      if (at != std::string::npos) {
        // The + 2 steps over the line break that begins the match; without it the search would
        // find that one and not the end of the header.
        const size_t end = head.find("\r\n", at + 2);
        head = head.substr(0, at) + "\r\nContent-Length: " + std::to_string(body.size()) + head.substr(end);
      }
      return finish(head + body);
    }
    // Keeps the head with its full Content-Length and half of the body, rounded down: 31 of 63
    // bytes.
    case Fault::Truncated: return finish(passOn.substr(0, headEnd + (passOn.size() - headEnd) / 2));
    case Fault::DropAfter: return finish("");
    // Requests without a fault end here; the two kinds that spare the server have returned above.
    default: return finish(passOn);
  }
}

}  // namespace faultproxy
