#pragma once
// The two singleton bases every manager is reached through.
//   Singleton<T>: a plain manager, created on first access under a per-type lock.
//   MonoSingleton<T>: a scene component that registers itself when its node wakes; none before.
#include <atomic>
#include <mutex>

#include "runtime/core/Application.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

template <class T>
class Singleton {
public:
  static T& Instance() {
    T* p = s_Instance.load(std::memory_order_acquire);
    if (p) return *p;
    std::lock_guard<std::mutex> lock(s_Lock);
    p = s_Instance.load(std::memory_order_relaxed);
    if (!p) {
      p = new T();
      s_Instance.store(p, std::memory_order_release);
      runtime::SingletonRegistry::Register(&ResetForTests);
    }
    return *p;
  }
  static bool HasInstance() { return s_Instance.load(std::memory_order_acquire) != nullptr; }

protected:
  Singleton() = default;
  ~Singleton() = default;

private:
  // Test-only: drops the instance so the next access makes a fresh one.
  static void ResetForTests() {
    std::lock_guard<std::mutex> lock(s_Lock);
    delete s_Instance.exchange(nullptr);
  }
  static inline std::mutex s_Lock;
  static inline std::atomic<T*> s_Instance{nullptr};
};

template <class T>
class MonoSingleton : public runtime::Component {
public:
  // The registered component, or none when no such node has woken yet (or it is gone).
  static T* Instance() { return s_Instance.Get(); }

protected:
  // Registers on wake; a later-waking second component of the same type replaces the first.
  void Awake() final {
    s_Instance = runtime::Ref<T>(gameObject().template GetComponent<T>());
    OnAwake();
  }
  virtual void OnAwake() {}

private:
  static inline runtime::Ref<T> s_Instance;
};
