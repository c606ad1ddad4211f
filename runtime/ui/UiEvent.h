#pragma once
// UiEvent: the listeners of a button click or a value change. Two kinds of listener:
//   - authored ones from content (`persistent`): {"target": {"ref": "path"}, "method":
//     "GameObject.SetActive", "argument": "false"}; they always stay;
//   - code-added ones (AddListener), which can be removed one by one (RemoveListener(id)) or all
//     together (RemoveAllListeners: the authored ones stay).
// Invoke calls the authored listeners, then the code-added ones, as they were when it began.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/GameObject.h"
#include "runtime/core/Ref.h"

namespace runtime {

class Fields;
using ListenerId = uint64_t;

struct PersistentCall {
  Ref<GameObject> target;
  std::string method;    // "GameObject.SetActive" or a name registered with RegisterUiAction
  std::string argument;  // passed as text ("true", "3", "Main")
  void Reflect(Fields& f);
};

// Authored listeners call actions by name. The UI registers "GameObject.SetActive"; the game adds
// its own ("BasePanel.PanelClose").
using UiAction = std::function<void(GameObject& target, const std::string& argument)>;
void RegisterUiAction(const std::string& name, UiAction action);
// Runs one authored call; a missing target or unknown method logs one error line.
void InvokePersistentCall(const PersistentCall& call);

namespace detail {
ListenerId NextListenerId();
}

template <class... Args>
class UiEvent {
public:
  std::vector<PersistentCall> persistent;

  ListenerId AddListener(std::function<void(Args...)> listener) {
    if (!listener) return 0;
    ListenerId id = detail::NextListenerId();
    _listeners.emplace_back(id, std::move(listener));
    return id;
  }
  bool RemoveListener(ListenerId id) {
    for (auto it = _listeners.begin(); it != _listeners.end(); ++it)
      if (it->first == id) {
        _listeners.erase(it);
        return true;
      }
    return false;
  }
  void RemoveAllListeners() { _listeners.clear(); }
  size_t listenerCount() const { return _listeners.size(); }
  size_t persistentCount() const { return persistent.size(); }

  void Invoke(Args... args) {
    if (!persistent.empty()) {
      auto calls = persistent;
      for (const PersistentCall& c : calls) InvokePersistentCall(c);
    }
    if (_listeners.empty()) return;
    auto snapshot = _listeners;
    for (auto& [id, fn] : snapshot) fn(args...);
  }

private:
  std::vector<std::pair<ListenerId, std::function<void(Args...)>>> _listeners;
};

}  // namespace runtime
