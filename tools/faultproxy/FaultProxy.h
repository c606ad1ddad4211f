#pragma once
// FaultProxy: a loopback HTTP proxy between the game and its server that breaks exchanges on
// purpose, the way a poor mobile network and a troubled server do: answers slower than the game
// waits, HTTP 500 before or after the server did the work, garbage or cut-off bodies, connections
// dropped with or without the server having answered, and (seen from here) the server being away
// while it restarts. Each request draws its fate from a seeded engine; everything else passes
// through unchanged. One detached thread per connection; each request goes to the server on a connection of
// its own and every answer closes the connection.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace faultproxy {

enum class Fault : int {
  None = 0,
  Slow,           // the answer comes after `slowSeconds` (longer than the game waits)
  Error500Before, // 500 without asking the server
  Error500After,  // the server did the work, the game hears 500
  Garbage,        // the server's answer with its body replaced by bytes that are not JSON
  Truncated,      // the server's answer cut off in the middle of its body
  DropBefore,     // the connection closed without asking the server
  DropAfter,      // the server did the work, the connection closes without an answer
  Count
};
const char* FaultName(Fault fault);
// The address a player's requests come from under forwardPerPlayer: 10.x.y.z from its app-uuid.
std::string PlayerAddress(const std::string& requestBody);

struct FaultRates {
  // Chance per request of each fault (the rest pass through); their sum must stay below 1.
  std::array<double, static_cast<size_t>(Fault::Count)> chance{};
  double slowSeconds = 11.0;
  // The first this many requests pass untouched (the players' start-up).
  uint64_t passFirst = 0;
  // Each player as if from an address of its own: an X-Forwarded-For made from the request's
  // "app-uuid" (all games of a soak come from loopback; a server that counts new players per
  // address would otherwise see one crowd).
  bool forwardPerPlayer = false;
  // Every kind at `each`, slow ones at `slow`.
  static FaultRates Uniform(double each, double slow);
};

struct ProxyStats {
  uint64_t requests = 0;
  uint64_t passed = 0;
  uint64_t serverAway = 0;  // the server could not be reached (a restart): the game got a 502
  std::array<uint64_t, static_cast<size_t>(Fault::Count)> faults{};
  std::string ToJson() const;
};

class FaultProxy {
public:
  FaultProxy(std::string upstreamHost, int upstreamPort, FaultRates rates, uint64_t seed);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  // Listens on 127.0.0.1:port (0: a free one); false with the reason.
  bool Start(int port, std::string* error);
  void Stop();
  int port() const { return _port; }
  ProxyStats stats() const;

  // The fault for the next request (exposed for tests of the rates).
  Fault Draw();

private:
  void AcceptLoop();
  void Serve(int client);

  std::string _host;
  int _upstreamPort;
  FaultRates _rates;
  mutable std::mutex _mutex;
  std::mt19937_64 _engine;
  ProxyStats _stats;
  int _listen = -1;
  int _port = 0;
  std::atomic<bool> _stopping{false};
  std::thread _acceptor;
  std::atomic<int> _active{0};  // connections being served (their threads are detached)
};

}  // namespace faultproxy
