#include "server/HttpServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace server::http {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kKeepRoom = 16 * 1024;  // buffer room an idle connection may keep
constexpr int kAcceptBurst = 64;
constexpr auto kSweepEvery = std::chrono::milliseconds(250);
constexpr auto kLinger = std::chrono::seconds(2);
constexpr auto kStopGrace = std::chrono::seconds(10);
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// The loop whose thread is running, so an answer given on it skips the lock and the wake-up.
thread_local LoopShared* tCurrentLoop = nullptr;

// A process serving thousands of connections needs more than the usual 1,024 descriptors.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

struct Completion {
  int fd;
  std::uint64_t ticket;
  Response response;
  std::function<void()> task;  // instead of an answer: work to run on the loop
};

// What other threads may touch of a loop: its inbox and the descriptor that wakes it.
struct LoopShared {
  std::mutex mutex;
  std::vector<Completion> inbox;
  std::vector<int> adopted;  // new connections handed over by the accepting loop
  bool alive = true;
  int wakeFd = -1;
  std::vector<Completion> local;  // answers given on the loop's own thread

  ~LoopShared() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
  void Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
  }
};

void Responder::Send(Response response) const {
  if (!_loop) return;
  if (tCurrentLoop == _loop.get()) {
    _loop->local.push_back(Completion{_fd, _ticket, std::move(response), {}});
    return;
  }
  bool wake = false;
  {
    std::lock_guard lock(_loop->mutex);
    if (!_loop->alive) return;
    wake = _loop->inbox.empty();
    _loop->inbox.push_back(Completion{_fd, _ticket, std::move(response), {}});
  }
  if (wake) _loop->Wake();
}

void Responder::Post(std::function<void()> task) const {
  if (!_loop || tCurrentLoop == _loop.get()) {
    task();
    return;
  }
  bool wake = false;
  bool queued = false;
  {
    std::lock_guard lock(_loop->mutex);
    if (_loop->alive) {
      wake = _loop->inbox.empty();
      _loop->inbox.push_back(Completion{-1, 0, {}, std::move(task)});
      queued = true;
    }
  }
  if (!queued) {
    task();  // the loop has ended
    return;
  }
  if (wake) _loop->Wake();
}

struct Conn {
  bool open = false;
  std::uint64_t ticket = 0;  // changes with every request and at close: stale answers are dropped
  bool busy = false;         // a handler has the current request
  bool closeAfter = false;   // close once the answer has left
  bool lingering = false;    // answered and shut for writing; reading what is left before closing
  bool peerDone = false;     // the client will send nothing more
  bool reading = true;
  bool writing = false;
  bool continueSent = false;
  bool refused = false;      // the request was malformed: nothing after it can be trusted
  std::size_t waitFor = 0;   // the size of the request under way, once its head is read
  int served = 0;
  std::string in;
  std::string out;
  std::size_t outSent = 0;
  Request current;
  Clock::time_point lastActive;
  Clock::time_point started;
};

struct Loop {
  Server& server;
  int index;
  int epollFd = -1;
  std::shared_ptr<LoopShared> shared = std::make_shared<LoopShared>();
  std::vector<Conn> conns;  // by descriptor
  int open = 0;
  int nextTarget = 0;  // the accepting loop hands connections round the loops
  int listenFd = -1;  // the accepting loop's listening socket
  bool listening = false;
  std::string logBuffer;
  Clock::time_point lastSweep = Clock::now();
  std::optional<Clock::time_point> stopDeadline;

  Loop(Server& s, int i) : server(s), index(i) {
    epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    shared->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd < 0 || shared->wakeFd < 0) throw std::runtime_error("cannot create an event loop");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = shared->wakeFd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, shared->wakeFd, &ev);
  }
  ~Loop() {
    RunLeftoverTasks();
    for (std::size_t fd = 0; fd < conns.size(); ++fd)
      if (conns[fd].open) ::close(static_cast<int>(fd));
    if (epollFd >= 0) ::close(epollFd);
  }

  void Listen(int fd) {
    listenFd = fd;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
    listening = true;
  }

  void Watch(int fd, Conn& c) {
    epoll_event ev{};
    // A connection that reads nothing must not hear the client's end of stream over and over.
    ev.events = (c.reading ? EPOLLIN | EPOLLRDHUP : 0u) | (c.writing ? EPOLLOUT : 0u);
    ev.data.fd = fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev);
  }

  void Adopt(int fd) {
    if (static_cast<std::size_t>(fd) >= conns.size()) conns.resize(static_cast<std::size_t>(fd) + 64);
    Conn& c = conns[static_cast<std::size_t>(fd)];
    const std::uint64_t ticket = c.ticket + 1;
    c = Conn{};
    c.ticket = ticket;
    c.open = true;
    c.lastActive = Clock::now();
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd;
    if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
      c.open = false;
      ::close(fd);
      server._open.fetch_sub(1);
      return;
    }
    ++open;
  }

  void Close(int fd) {
    Conn& c = conns[static_cast<std::size_t>(fd)];
    if (!c.open) return;
    ::close(fd);  // leaves the epoll set with it
    c.open = false;
    ++c.ticket;
    std::string().swap(c.in);
    std::string().swap(c.out);
    c.current = Request{};
    --open;
    server._open.fetch_sub(1);
  }

  void Accept() {
    for (int i = 0; i < kAcceptBurst; ++i) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE) {
          // Out of descriptors: stop accepting until the next sweep has closed some.
          ::epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
          listening = false;
        }
        return;
      }
      if (server._open.fetch_add(1) >= server._settings.maxConnections) {
        server._open.fetch_sub(1);
        ::close(fd);
        continue;
      }
      int yes = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      Loop& target = *server._loops[static_cast<std::size_t>(nextTarget)];
      nextTarget = (nextTarget + 1) % static_cast<int>(server._loops.size());
      if (&target == this) {
        Adopt(fd);
      } else {
        bool wake = false;
        {
          std::lock_guard lock(target.shared->mutex);
          wake = target.shared->inbox.empty() && target.shared->adopted.empty();
          target.shared->adopted.push_back(fd);
        }
        if (wake) target.shared->Wake();
      }
    }
  }

  void OnReadable(int fd) {
    Conn& c = conns[static_cast<std::size_t>(fd)];
    char buffer[kReadChunk];
    while (c.open) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        c.lastActive = Clock::now();
        if (c.lingering) continue;  // what is left of a refused request: read and drop
        c.in.append(buffer, static_cast<std::size_t>(n));
        // Hold no more than one request's worth while the current one is answered.
        const auto& limits = server._settings.limits;
        if (c.busy && c.in.size() > limits.maxHead + limits.maxBody) {
          c.reading = false;
          Watch(fd, c);
          break;
        }
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
        continue;
      }
      if (n == 0) {
        // The client has finished sending; what it sent before may still be a request to answer.
        c.peerDone = true;
        if (c.lingering || (!c.busy && c.out.empty() && c.in.empty())) {
          Close(fd);
          return;
        }
        c.reading = false;
        Watch(fd, c);
        break;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR) continue;
      Close(fd);
      return;
    }
    if (c.open) Dispatch(fd);
    // An unfinished request from a client that sends no more will never be complete.
    if (c.open && c.peerDone && !c.busy && c.out.empty()) Close(fd);
  }

  void OnWritable(int fd) { Flush(fd); }

  // Starts the next request waiting in the connection's buffer, if any.
  void Dispatch(int fd) {
    Conn& c = conns[static_cast<std::size_t>(fd)];
    if (!c.open || c.busy || c.closeAfter || c.lingering || c.in.empty()) return;
    if (c.waitFor > 0 && c.in.size() < c.waitFor) return;
    const ParseResult r = ParseRequest(c.in, server._settings.limits, c.current);
    if (r.state == ParseState::NeedMore) {
      if (r.headRead) {
        c.waitFor = r.size;
        if (r.expectContinue && !c.continueSent) {
          c.continueSent = true;
          c.out.append(kContinue);
          Flush(fd);
        }
      }
      return;
    }
    c.in.erase(0, r.state == ParseState::Complete ? r.size : c.in.size());
    c.waitFor = 0;
    c.continueSent = false;
    c.busy = true;
    ++c.served;
    ++c.ticket;
    c.started = Clock::now();
    c.lastActive = c.started;
    Responder responder;
    responder._loop = shared;
    responder._fd = fd;
    responder._ticket = c.ticket;
    if (r.state == ParseState::Error) {
      // The stream cannot be trusted past a malformed request: answer and close.
      c.closeAfter = true;
      c.refused = true;
      if (c.current.method.empty()) c.current.method = "-";
      responder.Send(ErrorAnswer(r.status, r.message));
      return;
    }
    bool pathKnown = false;
    const Handler* handler = server.FindRoute(c.current, pathKnown);
    if (handler == nullptr) {
      responder.Send(ErrorAnswer(404, pathKnown ? "this path takes another method" : "no such path"));
      return;
    }
    try {
      (*handler)(c.current, responder);
    } catch (const std::exception&) {
      responder.Send(ErrorAnswer(500, "server error"));
    }
  }

  Response ErrorAnswer(int status, std::string_view message) const {
    if (server._errorAnswer) return server._errorAnswer(status, message);
    Response r;
    r.status = status;
    r.contentType = "text/plain";
    r.body = std::string(message);
    return r;
  }

  void Complete(Completion& done) {
    const int fd = done.fd;
    if (fd < 0 || static_cast<std::size_t>(fd) >= conns.size()) return;
    Conn& c = conns[static_cast<std::size_t>(fd)];
    if (!c.open || !c.busy || c.ticket != done.ticket) return;
    c.busy = false;
    const int keepAliveMax = server._settings.keepAliveMax;
    const bool keep = c.current.keepAlive && !c.closeAfter && !c.peerDone && !server._stopping.load() &&
                      (keepAliveMax == 0 || c.served < keepAliveMax);
    if (!keep) c.closeAfter = true;
    Response& r = done.response;
    WriteResponse(c.out, r.status, r.contentType, r.body, keep, c.current.minorVersion);
    c.lastActive = Clock::now();
    if (server._logLine) {
      const double ms = std::chrono::duration<double, std::milli>(c.lastActive - c.started).count();
      server._logLine(logBuffer, c.current, r, ms);
    }
    Flush(fd);
    if (c.open && !c.closeAfter) {
      if (!c.reading) {
        c.reading = true;
        Watch(fd, c);
      }
      Dispatch(fd);
    }
  }

  void Flush(int fd) {
    Conn& c = conns[static_cast<std::size_t>(fd)];
    while (c.outSent < c.out.size()) {
      const ssize_t n = ::send(fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
      if (n > 0) {
        c.outSent += static_cast<std::size_t>(n);
        c.lastActive = Clock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!c.writing) {
          c.writing = true;
          Watch(fd, c);
        }
        return;
      }
      Close(fd);
      return;
    }
    c.out.clear();
    c.outSent = 0;
    // An idle connection should not keep the room a large request or answer once needed.
    if (c.out.capacity() > kKeepRoom) std::string().swap(c.out);
    if (c.in.empty() && c.in.capacity() > kKeepRoom) std::string().swap(c.in);
    if (c.writing) {
      c.writing = false;
      Watch(fd, c);
    }
    if (c.closeAfter && !c.busy) Finish(fd);
  }

  // Closes after the last answer. When the client may still be sending (a refused body, more
  // requests), shut for writing and read out the rest first: closing with unread data would
  // reset the connection and the client could lose the answer.
  void Finish(int fd) {
    Conn& c = conns[static_cast<std::size_t>(fd)];
    const bool clientClosing = !c.refused && !c.current.keepAlive && c.in.empty();
    if (c.peerDone || clientClosing || (server._stopping.load() && c.in.empty())) {
      Close(fd);
      return;
    }
    if (c.lingering) return;
    ::shutdown(fd, SHUT_WR);
    c.lingering = true;
    c.in.clear();
    c.lastActive = Clock::now();
    if (!c.reading) {
      c.reading = true;
      Watch(fd, c);
    }
  }

  void DrainInbox() {
    std::vector<Completion> inbox;
    std::vector<int> adopted;
    {
      std::lock_guard lock(shared->mutex);
      inbox.swap(shared->inbox);
      adopted.swap(shared->adopted);
    }
    for (int fd : adopted) {
      if (server._stopping.load()) {
        ::close(fd);
        server._open.fetch_sub(1);
      } else {
        Adopt(fd);
      }
    }
    for (Completion& done : inbox) {
      if (done.task) {
        RunTask(done.task);
        DrainLocal();
      } else {
        Complete(done);
      }
    }
  }

  static void RunTask(std::function<void()>& task) {
    try {
      task();
    } catch (const std::exception&) {
      // A task answers through its Responder; one that throws has nothing left to say here.
    }
  }

  void DrainLocal() {
    while (!shared->local.empty()) {
      std::vector<Completion> local;
      local.swap(shared->local);
      for (Completion& done : local) Complete(done);
    }
  }

  void Sweep(Clock::time_point now) {
    lastSweep = now;
    const auto& s = server._settings;
    for (std::size_t i = 0; i < conns.size(); ++i) {
      Conn& c = conns[i];
      if (!c.open || c.busy) continue;  // a request with its handler is always answered
      const auto quiet = now - c.lastActive;
      const int fd = static_cast<int>(i);
      if (c.lingering) {
        if (quiet > kLinger) Close(fd);
      } else if (!c.out.empty()) {
        if (quiet > std::chrono::seconds(s.writeSeconds)) Close(fd);
      } else if (!c.in.empty()) {
        if (quiet > std::chrono::seconds(s.readSeconds)) Close(fd);
      } else if (quiet > std::chrono::seconds(s.idleSeconds)) {
        Close(fd);
      }
    }
    if (listenFd >= 0 && !listening && !server._stopping.load()) Listen(listenFd);
  }

  // Once stopping: no new connections, idle ones close, the others close after their answer.
  void WindDown() {
    if (!stopDeadline) {
      stopDeadline = Clock::now() + kStopGrace;
      // Closing the socket refuses the connections still waiting to be accepted.
      if (listenFd >= 0) {
        ::close(listenFd);
        listenFd = -1;
        server._listenFd = -1;
        listening = false;
      }
    }
    for (std::size_t i = 0; i < conns.size(); ++i) {
      Conn& c = conns[i];
      if (!c.open) continue;
      if (Clock::now() > *stopDeadline || (!c.busy && c.out.empty())) Close(static_cast<int>(i));
      else c.closeAfter = true;
    }
  }

  void FlushLog() {
    if (logBuffer.empty()) return;
    if (server._logSink) server._logSink(logBuffer);
    logBuffer.clear();
  }

  void Run() {
    tCurrentLoop = shared.get();
    epoll_event events[256];
    while (true) {
      const bool stopping = server._stopping.load();
      if (stopping) {
        WindDown();
        if (open == 0) break;
      }
      const int n = ::epoll_wait(epollFd, events, 256, stopping ? 20 : 250);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        const std::uint32_t what = events[i].events;
        if (fd == shared->wakeFd) {
          std::uint64_t count = 0;
          [[maybe_unused]] const ssize_t r = ::read(fd, &count, sizeof count);
          DrainInbox();
        } else if (fd == listenFd && listenFd >= 0) {
          Accept();
        } else if (static_cast<std::size_t>(fd) < conns.size() && conns[static_cast<std::size_t>(fd)].open) {
          if (what & (EPOLLHUP | EPOLLERR)) {
            // Reset or gone both ways: nobody is left to read an answer.
            Close(fd);
            DrainLocal();
            continue;
          }
          if (what & (EPOLLIN | EPOLLRDHUP)) OnReadable(fd);
          if ((what & EPOLLOUT) && conns[static_cast<std::size_t>(fd)].open) OnWritable(fd);
        }
        DrainLocal();
      }
      const auto now = Clock::now();
      if (now - lastSweep >= kSweepEvery) Sweep(now);
      FlushLog();
    }
    FlushLog();
    {
      std::lock_guard lock(shared->mutex);
      for (int fd : shared->adopted) {
        ::close(fd);
        server._open.fetch_sub(1);
      }
      shared->adopted.clear();
    }
    tCurrentLoop = nullptr;
    RunLeftoverTasks();
  }

  // Once the loop has ended nothing more is queued; what was queued still runs (a task always
  // runs), and answers to connections that are gone are dropped.
  void RunLeftoverTasks() {
    std::vector<Completion> left;
    {
      std::lock_guard lock(shared->mutex);
      shared->alive = false;
      left.swap(shared->inbox);
    }
    for (Completion& c : left)
      if (c.task) RunTask(c.task);
    shared->local.clear();
  }
};

Server::Server(ServerSettings settings) : _settings(std::move(settings)) {
  const int threads = std::max(1, _settings.threads);
  for (int i = 0; i < threads; ++i) _loops.push_back(std::make_unique<Loop>(*this, i));
}

Server::~Server() {
  _loops.clear();
  if (_listenFd >= 0) ::close(_listenFd);
}

void Server::Route(std::string method, std::string path, Handler handler) {
  _routes.push_back(Route_{std::move(method), std::move(path), std::move(handler)});
}

void Server::SetErrorAnswer(std::function<Response(int, std::string_view)> make) { _errorAnswer = std::move(make); }

void Server::SetLog(std::function<void(std::string&, const Request&, const Response&, double)> line,
                    std::function<void(std::string_view)> sink) {
  _logLine = std::move(line);
  _logSink = std::move(sink);
}

const Handler* Server::FindRoute(const Request& request, bool& pathKnown) const {
  pathKnown = false;
  for (const Route_& r : _routes) {
    if (r.path != request.path) continue;
    pathKnown = true;
    if (r.method == request.method) return &r.handler;
  }
  return nullptr;
}

int Server::Bind() {
  RaiseDescriptorLimit();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(_settings.port);
  const std::string where = _settings.bind + ":" + port;
  if (::getaddrinfo(_settings.bind.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
    throw std::runtime_error("cannot listen on " + where + ": unknown address");
  std::string error = "no usable address";
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
      _listenFd = fd;
      break;
    }
    error = std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (_listenFd < 0) throw std::runtime_error("cannot listen on " + where + ": " + error);
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&bound), &size);
  const int actual = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                 : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  _loops.front()->Listen(_listenFd);
  return actual;
}

void Server::Run() {
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < _loops.size(); ++i) others.emplace_back([this, i] { _loops[i]->Run(); });
  _loops.front()->Run();
  for (std::thread& t : others) t.join();
}

void Server::Stop() {
  _stopping.store(true);
  for (auto& loop : _loops) loop->shared->Wake();
}

}  // namespace server::http
