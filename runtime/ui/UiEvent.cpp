/*
 * Keeps one table from method names to actions and runs authored listener calls through it. The
 * built-in action is there from the table's first use; registering a name again replaces its
 * action.
 */
#include "runtime/ui/UiEvent.h"

#include <mutex>
#include <unordered_map>

#include "runtime/core/Fields.h"
#include "runtime/core/Log.h"

namespace runtime {
namespace {
std::unordered_map<std::string, UiAction>& Actions() {
  static std::unordered_map<std::string, UiAction> actions = [] {
    std::unordered_map<std::string, UiAction> a;
    // Any argument but these three spellings, the empty one included, deactivates the object.
    a["GameObject.SetActive"] = [](GameObject& go, const std::string& arg) {
      go.SetActive(arg == "true" || arg == "1" || arg == "True");
    };
    return a;
  }();
  return actions;
}
}  // namespace

void PersistentCall::Reflect(Fields& f) {
  f("target", target);
  f("method", method);
  f("argument", argument);
}

void RegisterUiAction(const std::string& name, UiAction action) { Actions()[name] = std::move(action); }

void InvokePersistentCall(const PersistentCall& call) {
  auto it = Actions().find(call.method);
  if (it == Actions().end()) {
    Log::Error("UI listener: unknown method \"" + call.method + "\"");
    return;
  }
  GameObject* target = call.target.Get();
  if (!target) {
    Log::Error("UI listener \"" + call.method + "\": its target is gone");
    return;
  }
  it->second(*target, call.argument);
}

namespace detail {
ListenerId NextListenerId() {
  // Ids start at 1, so the 0 that AddListener returns for an empty function names no listener.
  static ListenerId next = 0;
  return ++next;
}
}  // namespace detail

}  // namespace runtime
