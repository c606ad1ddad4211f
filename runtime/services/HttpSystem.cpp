/*
 * Keeps one shared HTTP client, created on first use, and connects it to scenes.
 */
#include "runtime/services/HttpSystem.h"

namespace runtime {
namespace {
std::unique_ptr<HttpClient>& Slot() {
  static std::unique_ptr<HttpClient> client;
  return client;
}
}  // namespace

HttpClient& GameHttpClient() {
  if (!Slot()) Slot() = HttpClient::CreateCurl();
  return *Slot();
}

// Destroys the previous client, to which an already added HttpSystem still holds a reference.
void SetGameHttpClient(std::unique_ptr<HttpClient> client) { Slot() = std::move(client); }

// Leaves the slot null, so the next GameHttpClient call creates a new curl client.
std::unique_ptr<HttpClient> TakeGameHttpClient() { return std::move(Slot()); }

void AddHttpSystem(Scene& scene) {
  if (!scene.GetSystem<HttpSystem>()) scene.AddSystem<HttpSystem>(GameHttpClient());
}

}  // namespace runtime
