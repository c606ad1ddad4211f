#pragma once
// The HTTP client in the frame loop: answers are delivered at the start of a frame, on the main
// thread; a virtual-clock run waits for exchanges on the wire instead of racing ahead.
#include <memory>

#include "runtime/core/Scene.h"
#include "runtime/services/HttpClient.h"

namespace runtime {

class HttpSystem final : public SceneSystem {
public:
  explicit HttpSystem(HttpClient& client) : _client(client) {}
  void OnInput(Scene&) override { _client.Poll(); }
  bool HasPendingWork() const override { return _client.HasInFlight(); }
  void WaitForWork(double seconds) override {
    _client.WaitForActivity(seconds);
    _client.Progress();
  }

private:
  HttpClient& _client;
};

// The game's one HTTP client: curl, unless a test has put another in place.
HttpClient& GameHttpClient();
void SetGameHttpClient(std::unique_ptr<HttpClient> client);
// Takes the client in place out (none when none was made yet), to be put back later.
std::unique_ptr<HttpClient> TakeGameHttpClient();
// Adds the system for the game's client to the scene (once).
void AddHttpSystem(Scene& scene);

}  // namespace runtime
