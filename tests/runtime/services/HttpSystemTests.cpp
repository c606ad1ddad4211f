/*
 * Runs a scene under a virtual clock and checks that the loop waits for a pending HTTP answer
 * instead of racing ahead of it. A component sends a request from Start and records the frame in
 * which its callback runs.
 */
#include <gtest/gtest.h>

#include "runtime/app/HostLoop.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Core.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/services/ScriptedHttpTransport.h"

using namespace runtime;

namespace {
struct Asker : Component {
  HttpClient* client = nullptr;
  int64_t answeredFrame = -1;
  // Start uses client without a check, so the test sets it after AddComponent and before RunLoop.
  void Start() override {
    HttpRequest r;
    r.method = "POST";
    r.url = "http://127.0.0.1:1/vendra/pop/config";
    client->Send(r, [this](const HttpResult&) { answeredFrame = Time::frameCount(); });
  }
};
}  // namespace

TEST(HttpSystem, AVirtualClockRunWaitsForTheAnswerAndGetsItDuringTheNextFrame) {
  auto transport = std::make_unique<ScriptedHttpTransport>();
  // The reference is taken before the transport moves into the client, which then keeps it alive.
  ScriptedHttpTransport& script = *transport;
  // A slow server: the answer needs many rounds of waiting.
  script.Answer(ScriptedHttpTransport::Ok(R"({"resCode":"SUC-ERR"})"), 25);
  HttpClient client(std::move(transport));
  Scene scene;
  scene.AddSystem<HttpSystem>(client);
  auto& asker = GameObject::Create("asker")->AddComponent<Asker>();
  asker.client = &client;
  auto clock = MakeVirtualClock();
  LoopSettings s;
  s.seconds = 0.1;
  RunLoop(scene, *clock, s);
  EXPECT_EQ(asker.answeredFrame, 2);  // sent in frame 1, answered as frame 2 began
  EXPECT_GT(script.WaitCalls(), 0);
  EXPECT_FALSE(client.HasPending());
}
