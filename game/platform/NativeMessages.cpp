/*
 * Carries messages from any sending thread to components on the main thread. Send appends to a
 * locked queue; Deliver takes the whole queue at once, finds each message's node in the current
 * scene and offers the message to the node's receivers.
 */
#include "game/platform/NativeMessages.h"

#include <deque>
#include <mutex>

#include "runtime/core/Component.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"

namespace {
struct Message {
  std::string node;
  std::string operation;
  std::string text;
};
struct Queue {
  std::mutex mutex;
  std::deque<Message> messages;
};
Queue& TheQueue() {
  static Queue queue;
  return queue;
}
}  // namespace

void NativeMessages::Send(std::string nodeName, std::string operation, std::string text) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.messages.push_back({std::move(nodeName), std::move(operation), std::move(text)});
}

void NativeMessages::Deliver() {
  std::deque<Message> batch;
  {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // Swapping empties the queue and frees the lock before receivers run. A receiver can therefore
    // call Send without deadlock, and its message lands in the next batch.
    batch.swap(q.messages);
  }
  // Without a current scene every message in the batch is dropped with an error line.
  runtime::Scene* scene = runtime::Scene::CurrentOrNull();
  for (Message& m : batch) {
    runtime::GameObject* node = scene ? scene->Find(m.node) : nullptr;
    if (!node) {
      runtime::Log::Error("native message for a node that is not there: " + m.node + "." + m.operation + " (dropped)");
      continue;
    }
    bool taken = false;
    // Receivers may add or remove components: walk a snapshot of references.
    std::vector<runtime::Ref<runtime::Component>> components;
    for (const auto& c : node->Components()) components.emplace_back(c.get());
    for (auto& ref : components) {
      runtime::Component* c = ref.Get();
      // An earlier receiver may have destroyed or disabled this component.
      if (!c || !c->isActiveAndEnabled()) continue;
      // The call stands left of the ||, so later receivers still run after one has taken the
      // message.
      if (auto* receiver = dynamic_cast<NativeMessageReceiver*>(c))
        taken = receiver->ReceiveNativeMessage(m.operation, m.text) || taken;
    }
    if (!taken) runtime::Log::Error("native message for an operation " + m.node + " does not have: " + m.operation + " (dropped)");
  }
}

std::size_t NativeMessages::Pending() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.messages.size();
}

void NativeMessages::Clear() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.messages.clear();
}

void AddNativeMessageSystem(runtime::Scene& scene) {
  if (!scene.GetSystem<NativeMessageSystem>()) scene.AddSystem<NativeMessageSystem>();
}
