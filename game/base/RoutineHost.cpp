/*
 * Keeps one shared reference to the component that runs routines for others; Set must come before
 * Start.
 */
#include "game/base/RoutineHost.h"

#include "runtime/core/Application.h"
#include "runtime/core/Ref.h"

namespace RoutineHost {
namespace {

// A local static is built on first use, so it exists whenever another file's start-up code asks.
runtime::Ref<runtime::Component>& Slot() {
  static runtime::Ref<runtime::Component> host;
  return host;
}

void Forget() { Slot().Reset(); }

// Its constructor registers the reset before main, without any caller.
struct RegisterReset {
  RegisterReset() { runtime::SingletonRegistry::Register(&Forget); }
};
const RegisterReset g_registerReset;

}  // namespace

void Set(runtime::Component* host) { Slot() = runtime::Ref<runtime::Component>(host); }

runtime::Component* Get() { return Slot().Get(); }

bool Start(runtime::Routine routine) {
  runtime::Component* host = Get();
  if (!host) return false;
  host->StartRoutine(std::move(routine));
  return true;
}

}  // namespace RoutineHost
