#pragma once
// How the native part talks back: text messages addressed to a scene node by name, with the name
// of the operation to run ("PelmoMessage", "onMessage", json). The native part may send from any
// thread; the messages wait in a queue and the frame loop delivers them on the main thread at the
// start of the next frame, in the order they were sent. A message sent while messages are being
// delivered (by a receiver, or by a native call a receiver made) waits for the next frame, so no
// receiver ever runs from inside the call that caused the message.
#include <string>
#include <string_view>

#include "runtime/core/Scene.h"

// A component that takes native messages. Answers false for an operation it does not have.
class NativeMessageReceiver {
public:
  virtual ~NativeMessageReceiver() = default;
  virtual bool ReceiveNativeMessage(std::string_view operation, const std::string& text) = 0;
};

class NativeMessages {
public:
  static void Send(std::string nodeName, std::string operation, std::string text);
  // Main thread: delivers what was queued before the call to the first active node of that name
  // in the current scene. A message for a node that is not there, or for an operation no
  // component of it has, is dropped with one error line (its text is not logged).
  static void Deliver();
  static std::size_t Pending();
  // Forgets queued messages (tests, a new run).
  static void Clear();
};

// The frame loop's delivery step.
class NativeMessageSystem final : public runtime::SceneSystem {
public:
  void OnInput(runtime::Scene&) override { NativeMessages::Deliver(); }
};

// Adds the delivery step to the scene (once).
void AddNativeMessageSystem(runtime::Scene& scene);
