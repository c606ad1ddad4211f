#include "server/HttpServer.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace server::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;
// Sockets bound to one loop's own context: no type-erased executor on the hot path.
using Socket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;

constexpr std::size_t kKeepRoom = 16 * 1024;  // buffer room a connection may keep between requests
constexpr auto kSweepEvery = std::chrono::milliseconds(250);
constexpr auto kStopSweepEvery = std::chrono::milliseconds(20);
constexpr auto kLinger = std::chrono::seconds(2);
constexpr auto kStopGrace = std::chrono::seconds(10);
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr Clock::time_point kNever = Clock::time_point::max();

// A process serving thousands of connections needs more than the usual 1,024 descriptors.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsParseError(const ErrorCode& ec) {
  return ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
         ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message && ec != bhttp::error::need_more;
}

}  // namespace

// The loop's part that other threads may touch: whether it still runs, and where to post.
struct LoopShared {
  std::mutex mutex;
  bool alive = true;
  asio::io_context* context = nullptr;
};

namespace {
// The loop whose thread is running, so an answer given on it skips the lock.
thread_local LoopShared* tCurrentLoop = nullptr;
}  // namespace

struct Loop;

// One client connection. It lives on one loop and is only ever touched on that loop's thread.
struct Connection : std::enable_shared_from_this<Connection> {
  enum class Phase { Idle, Reading, Busy, Writing, Lingering, Closed };

  Loop& loop;
  Server& server;
  Socket socket;
  std::string address;
  beast::flat_buffer buffer;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser;
  bhttp::response<bhttp::string_body> answer;
  Request current;
  std::uint64_t ticket = 0;  // changes with every request and at close: stale answers are dropped
  int served = 0;
  Phase phase = Phase::Idle;
  bool closeAfter = false;
  bool refused = false;  // the request was malformed: nothing after it can be trusted
  Clock::time_point deadline = kNever;
  Clock::time_point started;
  std::size_t index = 0;  // in the loop's list
  // While idle, its place in the loop's idle list (oldest first), for closing the longest-idle
  // when the server is full.
  std::list<Connection*>::iterator idlePlace;
  bool listedIdle = false;
  Clock::time_point idleSince;
  std::unique_ptr<std::array<char, 1024>> drop;
  // Held while a handler has the request and no read or write is pending on the socket.
  std::shared_ptr<Connection> awaitingAnswer;

  Connection(Loop& l, Server& s, Socket sock, std::string addr);
  ~Connection();

  void Start();
  void WaitForRequest();
  void ReadHeader();
  void OnHeader(const ErrorCode& ec);
  void ReadBody();
  void OnReadError(const ErrorCode& ec);
  void OnRequest();
  void Refuse(int status, std::string_view message);
  void Complete(std::uint64_t forTicket, Response response);
  void AfterWrite();
  void Finish();
  void Linger();
  void Close();
  Response ErrorAnswer(int status, std::string_view message) const;
};

struct Loop {
  Server& server;
  int index;
  std::shared_ptr<LoopShared> shared = std::make_shared<LoopShared>();
  std::vector<Connection*> connections;
  std::list<Connection*> idle;  // idle connections, the longest-idle first
  // Read by the accepting thread to choose where to close one: how many are idle here and since
  // when the longest-idle has been (steady-clock ticks; max when none).
  std::atomic<int> idleCount{0};
  std::atomic<Clock::rep> oldestIdle{Clock::time_point::max().time_since_epoch().count()};
  std::string logBuffer;
  bool flushPosted = false;
  bool stopping = false;
  Clock::time_point stopDeadline;
  // Declared last, so it goes first: handlers it still holds may own connections.
  asio::io_context context{1};
  asio::steady_timer sweep{context};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;

  Loop(Server& s, int i) : server(s), index(i) { shared->context = &context; }
  ~Loop() {
    // A loop that never ran takes no more work either: late answers are dropped, tasks run
    // where they are posted.
    std::lock_guard lock(shared->mutex);
    shared->alive = false;
  }

  void Add(Connection* c) {
    c->index = connections.size();
    connections.push_back(c);
  }
  void ListIdle(Connection* c) {
    if (c->listedIdle) idle.erase(c->idlePlace);
    c->idleSince = Clock::now();
    c->idlePlace = idle.insert(idle.end(), c);
    c->listedIdle = true;
    PublishIdle();
  }
  void UnlistIdle(Connection* c) {
    if (!c->listedIdle) return;
    idle.erase(c->idlePlace);
    c->listedIdle = false;
    PublishIdle();
  }
  void PublishIdle() {
    idleCount.store(static_cast<int>(idle.size()), std::memory_order_relaxed);
    oldestIdle.store(idle.empty() ? Clock::time_point::max().time_since_epoch().count()
                                  : idle.front()->idleSince.time_since_epoch().count(),
                     std::memory_order_relaxed);
  }
  // Makes room for a new connection: closes the one idle the longest, if any still is.
  void EvictOldestIdle();

  void Remove(Connection* c) {
    UnlistIdle(c);
    if (c->index >= connections.size() || connections[c->index] != c) return;
    connections[c->index] = connections.back();
    connections[c->index]->index = c->index;
    connections.pop_back();
  }

  void Log(const Request& request, const Response& response, double ms) {
    if (!server._logLine) return;
    server._logLine(logBuffer, request, response, ms);
    if (flushPosted) return;
    // Written once the handlers already queued have run: one write for a burst of answers.
    flushPosted = true;
    asio::post(context, [this] {
      flushPosted = false;
      FlushLog();
    });
  }
  void FlushLog() {
    if (logBuffer.empty()) return;
    if (server._logSink) server._logSink(logBuffer);
    logBuffer.clear();
  }

  void ArmSweep() {
    sweep.expires_after(stopping ? kStopSweepEvery : kSweepEvery);
    sweep.async_wait([this](const ErrorCode& ec) {
      if (!ec) Sweep();
    });
  }
  void Sweep();
  void BeginStop();
  void Run();
};

struct Server::State {
  // Counted across the loops; declared before them so they outlive every connection.
  mutable std::mutex countMutex;
  std::unordered_map<std::string, int> perAddress;
  std::int64_t open = 0;
  std::uint64_t refusedTotal = 0;
  std::uint64_t refusedPerAddress = 0;
  std::uint64_t evicted = 0;   // idle connections closed to make room for a new one
  int evictionsPending = 0;    // asked of a loop and not yet done
  std::atomic<std::uint64_t> timedOut{0};
  std::atomic<bool> stopping{false};
  std::vector<std::unique_ptr<Loop>> loops;
  std::size_t nextLoop = 0;
  // On the first loop; declared after the loops so it goes before their contexts.
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> acceptRetry;

  void Release(const std::string& address) {
    std::lock_guard lock(countMutex);
    --open;
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
  }
};

// ---- Responder

void Responder::Send(Response response) const {
  if (!_loop) return;
  auto deliver = [connection = _connection, ticket = _ticket, response = std::move(response)]() mutable {
    if (auto c = connection.lock()) c->Complete(ticket, std::move(response));
  };
  // Always through the queue, even on the loop's own thread: a handler that answers at once
  // returns before its answer is written.
  if (tCurrentLoop == _loop.get()) {
    asio::post(*_loop->context, std::move(deliver));
    return;
  }
  std::lock_guard lock(_loop->mutex);
  if (!_loop->alive) return;
  asio::post(*_loop->context, std::move(deliver));
}

void Responder::Post(std::function<void()> task) const {
  if (!_loop || tCurrentLoop == _loop.get()) {
    task();
    return;
  }
  {
    std::lock_guard lock(_loop->mutex);
    if (_loop->alive) {
      asio::post(*_loop->context, std::move(task));
      return;
    }
  }
  task();  // the loop has ended
}

// ---- Connection

Connection::Connection(Loop& l, Server& s, Socket sock, std::string addr)
    : loop(l), server(s), socket(std::move(sock)), address(std::move(addr)),
      buffer(s._settings.limits.maxHead + s._settings.limits.maxBody) {}

Connection::~Connection() { Close(); }

void Connection::Start() {
  loop.Add(this);
  if (loop.stopping) return Close();
  ErrorCode ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  WaitForRequest();
}

void Connection::WaitForRequest() {
  if (phase == Phase::Closed) return;
  if (loop.stopping) return Close();
  if (buffer.size() > 0) return ReadHeader();  // the client sent its next request ahead
  // An idle connection does not keep the room a large request or answer once needed.
  if (buffer.capacity() > kKeepRoom) buffer.shrink_to_fit();
  phase = Phase::Idle;
  loop.ListIdle(this);
  deadline = Clock::now() + std::chrono::seconds(server._settings.idleSeconds);
  // Waiting needs no buffer: a thousand idle connections hold a thousand sockets and no more.
  socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const ErrorCode& ec) {
    if (ec) return self->Close();
    self->ReadHeader();
  });
}

void Connection::ReadHeader() {
  if (phase == Phase::Closed) return;
  loop.UnlistIdle(this);
  phase = Phase::Reading;
  // From the first byte, the whole request has this long; a client sending a byte now and then
  // does not move it.
  deadline = Clock::now() + std::chrono::seconds(server._settings.readSeconds);
  parser.emplace();
  parser->header_limit(static_cast<std::uint32_t>(server._settings.limits.maxHead));
  parser->body_limit(server._settings.limits.maxBody);
  bhttp::async_read_header(socket, buffer, *parser,
                           [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->OnHeader(ec); });
}

void Connection::OnHeader(const ErrorCode& ec) {
  if (phase == Phase::Closed) return;
  if (ec) return OnReadError(ec);
  const auto& head = parser->get();
  // The library takes HTTP/1.0 and HTTP/1.1 only; any other version is malformed to it.
  if (head.target().empty() || head.target().front() != '/') return Refuse(400, "the target must be a path");
  // A body is framed by its Content-Length only: no length from a coding that a proxy in front
  // might read differently.
  if (head.find(bhttp::field::transfer_encoding) != head.end()) return Refuse(501, "transfer codings are not taken");
  const auto expect = head.find(bhttp::field::expect);
  if (expect != head.end()) {
    if (Lower(Trim(std::string_view(expect->value().data(), expect->value().size()))) != "100-continue")
      return Refuse(417, "only 100-continue is understood");
    if (!parser->is_done() && buffer.size() == 0 && head.version() == 11) {
      asio::async_write(socket, asio::buffer(kContinue.data(), kContinue.size()),
                        [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                          if (error) return self->Close();
                          self->ReadBody();
                        });
      return;
    }
  }
  ReadBody();
}

void Connection::ReadBody() {
  if (phase == Phase::Closed) return;
  if (parser->is_done()) return OnRequest();
  bhttp::async_read(socket, buffer, *parser, [self = shared_from_this()](const ErrorCode& ec, std::size_t) {
    if (self->phase == Phase::Closed) return;
    if (ec) return self->OnReadError(ec);
    self->OnRequest();
  });
}

void Connection::OnReadError(const ErrorCode& ec) {
  if (ec == bhttp::error::body_limit || ec == bhttp::error::buffer_overflow)
    return Refuse(413, "the body is over the limit");
  if (ec == bhttp::error::header_limit) return Refuse(431, "the request head is over the limit");
  if (IsParseError(ec)) return Refuse(400, "malformed request: " + ec.message());
  // The client went away or stopped half-way, or a deadline closed the socket.
  Close();
}

void Connection::OnRequest() {
  auto message = parser->release();
  parser.reset();
  Request& r = current;
  r.method.assign(message.method_string().data(), message.method_string().size());
  r.target.assign(message.target().data(), message.target().size());
  r.path = r.target.substr(0, r.target.find('?'));
  r.minorVersion = message.version() == 10 ? 0 : 1;
  r.headers.clear();
  for (const auto& field : message) {
    const auto value = field.value();
    r.headers.push_back(Header{Lower(std::string_view(field.name_string().data(), field.name_string().size())),
                               std::string(Trim(std::string_view(value.data(), value.size())))});
  }
  r.body = std::move(message.body());
  r.keepAlive = message.keep_alive();
  r.peer = address;

  phase = Phase::Busy;
  deadline = kNever;  // a request with its handler is always answered
  awaitingAnswer = shared_from_this();
  ++ticket;
  ++served;
  started = Clock::now();
  Responder responder;
  responder._loop = loop.shared;
  responder._connection = weak_from_this();
  responder._ticket = ticket;
  bool pathKnown = false;
  const Handler* handler = server.FindRoute(current, pathKnown);
  if (handler == nullptr) {
    responder.Send(ErrorAnswer(404, pathKnown ? "this path takes another method" : "no such path"));
    return;
  }
  try {
    (*handler)(current, responder);
  } catch (const std::exception&) {
    responder.Send(ErrorAnswer(500, "server error"));
  }
}

void Connection::Refuse(int status, std::string_view message) {
  refused = true;
  closeAfter = true;
  current = Request{};
  current.method = "-";
  current.peer = address;
  // The request line is kept as soon as it is read, even when the head fails after it.
  if (parser && !parser->get().target().empty()) {
    const auto& head = parser->get();
    current.method.assign(head.method_string().data(), head.method_string().size());
    current.target.assign(head.target().data(), head.target().size());
    current.path = current.target.substr(0, current.target.find('?'));
    current.minorVersion = head.version() == 10 ? 0 : 1;
  }
  parser.reset();
  phase = Phase::Busy;
  ++ticket;
  started = Clock::now();
  Complete(ticket, ErrorAnswer(status, message));
}

Response Connection::ErrorAnswer(int status, std::string_view message) const {
  if (server._errorAnswer) return server._errorAnswer(status, message);
  Response r;
  r.status = status;
  r.contentType = "text/plain";
  r.body = std::string(message);
  return r;
}

void Connection::Complete(std::uint64_t forTicket, Response response) {
  if (phase != Phase::Busy || forTicket != ticket) return;
  const auto hold = std::move(awaitingAnswer);
  ++ticket;  // any later answer to the same request is dropped
  const int keepAliveMax = server._settings.keepAliveMax;
  const bool keep = current.keepAlive && !closeAfter && !loop.stopping &&
                    (keepAliveMax == 0 || served < keepAliveMax);
  if (!keep) closeAfter = true;
  answer = {};
  answer.result(static_cast<unsigned>(response.status));
  answer.version(current.minorVersion == 0 ? 10 : 11);
  if (!response.contentType.empty()) answer.set(bhttp::field::content_type, response.contentType);
  answer.keep_alive(keep);
  answer.body() = std::move(response.body);
  answer.prepare_payload();
  const auto now = Clock::now();
  loop.Log(current, response, std::chrono::duration<double, std::milli>(now - started).count());
  phase = Phase::Writing;
  deadline = now + std::chrono::seconds(server._settings.writeSeconds);
  bhttp::async_write(socket, answer, [self = shared_from_this()](const ErrorCode& ec, std::size_t) {
    if (ec) return self->Close();
    self->AfterWrite();
  });
}

void Connection::AfterWrite() {
  if (phase == Phase::Closed) return;
  if (answer.body().capacity() > kKeepRoom) std::string().swap(answer.body());
  if (current.body.capacity() > kKeepRoom) std::string().swap(current.body);
  if (closeAfter) return Finish();
  WaitForRequest();
}

// Closes after the last answer. When the client may still be sending (a refused body, more
// requests), shut for writing and read out the rest first: closing with unread data would
// reset the connection and the client could lose the answer.
void Connection::Finish() {
  ErrorCode ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  const bool clientDone = !refused && !current.keepAlive && buffer.size() == 0;
  if (clientDone) return Close();
  buffer.consume(buffer.size());
  buffer.shrink_to_fit();
  drop = std::make_unique<std::array<char, 1024>>();
  phase = Phase::Lingering;
  deadline = Clock::now() + kLinger;
  Linger();
}

void Connection::Linger() {
  socket.async_read_some(asio::buffer(*drop), [self = shared_from_this()](const ErrorCode& ec, std::size_t) {
    if (ec) return self->Close();
    self->Linger();
  });
}

void Connection::Close() {
  if (phase == Phase::Closed) return;
  const auto hold = std::move(awaitingAnswer);  // may be the last owner: this goes at the end
  phase = Phase::Closed;
  ++ticket;
  deadline = kNever;
  ErrorCode ignored;
  socket.close(ignored);  // what is pending ends with an error and lets go of the connection
  loop.Remove(this);
  server._state->Release(address);
}

// ---- Loop

void Loop::EvictOldestIdle() {
  {
    std::lock_guard lock(server._state->countMutex);
    --server._state->evictionsPending;
  }
  if (idle.empty()) return;
  Connection* c = idle.front();
  {
    std::lock_guard lock(server._state->countMutex);
    ++server._state->evicted;
  }
  c->Close();
}

void Loop::Sweep() {
  const auto now = Clock::now();
  // Backwards: closing one moves the last into its place, which has been looked at already.
  for (std::size_t i = connections.size(); i-- > 0;) {
    if (i >= connections.size()) continue;
    Connection* c = connections[i];
    if (stopping) {
      const bool answering = c->phase == Connection::Phase::Busy || c->phase == Connection::Phase::Writing;
      if (!answering || now > stopDeadline) {
        c->Close();
        continue;
      }
      c->closeAfter = true;
    }
    if (c->deadline <= now) {
      // Counted before the close, so whoever sees the connection end sees it counted.
      server._state->timedOut.fetch_add(1);
      c->Close();
    }
  }
  FlushLog();
  if (stopping && connections.empty()) {
    work.reset();  // nothing left to answer: Run may return
    return;
  }
  ArmSweep();
}

void Loop::BeginStop() {
  if (stopping) return;
  stopping = true;
  stopDeadline = Clock::now() + kStopGrace;
  if (index == 0) {
    auto& state = *server._state;
    // Closing the socket refuses the connections still waiting to be accepted.
    ErrorCode ignored;
    if (state.acceptor) state.acceptor->close(ignored);
    if (state.acceptRetry) state.acceptRetry->cancel();
  }
  sweep.cancel();
  Sweep();
}

void Loop::Run() {
  tCurrentLoop = shared.get();
  context.run();
  {
    std::lock_guard lock(shared->mutex);
    shared->alive = false;
  }
  // What was queued before the loop was marked ended still runs: a posted task always runs, and
  // answers to connections that are gone are dropped.
  context.restart();
  context.poll();
  FlushLog();
  tCurrentLoop = nullptr;
}

// ---- Server

namespace {

void Accept(Server::State& state, Server& server, const ServerSettings& settings);

}  // namespace

Server::Server(ServerSettings settings) : _settings(std::move(settings)), _state(std::make_unique<State>()) {
  const int threads = std::max(1, _settings.threads);
  for (int i = 0; i < threads; ++i) _state->loops.push_back(std::make_unique<Loop>(*this, i));
}

Server::~Server() {
  // The connections let go of their counts as their loops go: the state must still be there.
  _state->acceptRetry.reset();
  _state->acceptor.reset();
  _state->loops.clear();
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

ConnectionCounts Server::Counts() const {
  ConnectionCounts counts;
  std::lock_guard lock(_state->countMutex);
  counts.open = _state->open;
  counts.refusedTotal = _state->refusedTotal;
  counts.refusedPerAddress = _state->refusedPerAddress;
  counts.evicted = _state->evicted;
  counts.timedOut = _state->timedOut.load();
  return counts;
}

int Server::Bind() {
  RaiseDescriptorLimit();
  Loop& first = *_state->loops.front();
  const std::string port = std::to_string(_settings.port);
  const std::string where = _settings.bind + ":" + port;
  ErrorCode ec;
  tcp::resolver resolver(first.context);
  const auto found = resolver.resolve(_settings.bind, port,
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) throw std::runtime_error("cannot listen on " + where + ": unknown address");
  if (_settings.loopbackOnly)
    for (const auto& entry : found)
      if (!entry.endpoint().address().is_loopback())
        throw std::runtime_error("cannot listen on " + where + ": only a loopback address is allowed");
  std::string error = "no usable address";
  for (const auto& entry : found) {
    tcp::acceptor acceptor(first.context);
    ErrorCode step;
    acceptor.open(entry.endpoint().protocol(), step);
    if (!step) acceptor.set_option(tcp::acceptor::reuse_address(true), step);
    if (!step) acceptor.bind(entry.endpoint(), step);
    if (!step) acceptor.listen(asio::socket_base::max_listen_connections, step);
    if (!step) {
      _state->acceptor.emplace(std::move(acceptor));
      break;
    }
    error = step.message();
  }
  if (!_state->acceptor) throw std::runtime_error("cannot listen on " + where + ": " + error);
  return _state->acceptor->local_endpoint().port();
}

namespace {

template <typename Start>
void Admit(Server::State& state, const ServerSettings& settings, Loop& target, Socket socket, Start&& start) {
  ErrorCode ec;
  const auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string address = peer.address().to_string();
  {
    std::lock_guard lock(state.countMutex);
    auto found = state.perAddress.find(address);
    if (settings.maxPerAddress > 0 && found != state.perAddress.end() && found->second >= settings.maxPerAddress) {
      ++state.refusedPerAddress;
      return;  // the socket closes as it goes
    }
    if (state.open - state.evictionsPending >= settings.maxConnections) {
      // Full: the connection idle the longest makes room, as long as one is idle that is not
      // already being closed for another newcomer. A connection with a request in progress is
      // never closed for it.
      Loop* from = nullptr;
      int idle = 0;
      Clock::rep oldest = Clock::time_point::max().time_since_epoch().count();
      for (auto& loop : state.loops) {
        idle += loop->idleCount.load(std::memory_order_relaxed);
        const Clock::rep since = loop->oldestIdle.load(std::memory_order_relaxed);
        if (loop->idleCount.load(std::memory_order_relaxed) > 0 && since <= oldest) {
          oldest = since;
          from = loop.get();
        }
      }
      if (from == nullptr || idle <= state.evictionsPending) {
        ++state.refusedTotal;
        return;
      }
      ++state.evictionsPending;
      asio::post(from->context, [from] { from->EvictOldestIdle(); });
    }
    ++state.perAddress[address];
    ++state.open;
  }
  start(target, std::move(socket), std::move(address));
}

void Accept(Server::State& state, Server& server, const ServerSettings& settings) {
  if (!state.acceptor || !state.acceptor->is_open()) return;
  Loop& target = *state.loops[state.nextLoop];
  state.nextLoop = (state.nextLoop + 1) % state.loops.size();
  state.acceptor->async_accept(target.context, [&state, &server, &settings, &target](const ErrorCode& ec,
                                                                                     Socket socket) {
    if (!state.acceptor->is_open() || state.stopping.load()) return;
    if (ec) {
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
          ec == asio::error::no_memory) {
        // Out of descriptors: wait for the deadlines to close some before accepting again.
        state.acceptRetry->expires_after(kAcceptRetry);
        state.acceptRetry->async_wait([&state, &server, &settings](const ErrorCode& error) {
          if (!error) Accept(state, server, settings);
        });
        return;
      }
      return Accept(state, server, settings);
    }
    Admit(state, settings, target, std::move(socket), [&server](Loop& loop, Socket s, std::string a) {
      // The connection starts on its own loop; its socket already belongs to that loop.
      asio::post(loop.context, [&loop, &server, s = std::move(s), a = std::move(a)]() mutable {
        std::make_shared<Connection>(loop, server, std::move(s), std::move(a))->Start();
      });
    });
    Accept(state, server, settings);
  });
}

}  // namespace

void Server::Run() {
  State& state = *_state;
  for (auto& loop : state.loops) {
    loop->work.emplace(loop->context.get_executor());
    asio::post(loop->context, [l = loop.get()] {
      if (!l->stopping) l->ArmSweep();
    });
  }
  if (state.acceptor) {
    state.acceptRetry.emplace(state.loops.front()->context);
    asio::post(state.loops.front()->context, [this, &state] {
      if (!state.stopping.load()) Accept(state, *this, _settings);
    });
  }
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < state.loops.size(); ++i) others.emplace_back([&state, i] { state.loops[i]->Run(); });
  state.loops.front()->Run();
  for (std::thread& t : others) t.join();
}

void Server::Stop() {
  _state->stopping.store(true);
  for (auto& loop : _state->loops) asio::post(loop->context, [l = loop.get()] { l->BeginStop(); });
}

}  // namespace server::http
