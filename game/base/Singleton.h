#pragma once
// The two singleton bases every manager is reached through.
//   Singleton<T>: a plain manager: the one the game context holds (Singleton<T>::Owned), or, with
//                 no context, the process's own, created on first access under a per-type lock.
//   MonoSingleton<T>: a scene component that registers itself when its node wakes; none before.
#include <atomic>
#include <mutex>

#include "runtime/core/Application.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

template <class T>
class Singleton {
public:
  // The instance of the game context in place (game/shell/GameContext.h); without one, the
  // process's own, made on first access.
  static T& Instance() {
    if (T* owned = s_Owned.load(std::memory_order_acquire)) return *owned;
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
  static bool HasInstance() {
    return s_Owned.load(std::memory_order_acquire) != nullptr || s_Instance.load(std::memory_order_acquire) != nullptr;
  }

  // An instance that its holder owns (a game context holds one of each manager): Instance()
  // answers it while it lives, and whatever it answered before once it is gone.
  class Owned {
  public:
    Owned() : _own(Make()), _before(s_Owned.exchange(_own, std::memory_order_acq_rel)) {}
    ~Owned() {
      s_Owned.store(_before, std::memory_order_release);
      Unmake(_own);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T& operator*() const { return *_own; }
    T* operator->() const { return _own; }

  private:
    T* _own;
    T* _before;
  };

protected:
  Singleton() = default;
  ~Singleton() = default;

private:
  static T* Make() { return new T(); }
  static void Unmake(T* p) { delete p; }
  // Test-only: drops the process's own instance so the next access makes a fresh one.
  static void ResetForTests() {
    std::lock_guard<std::mutex> lock(s_Lock);
    delete s_Instance.exchange(nullptr);
  }
  static inline std::mutex s_Lock;
  static inline std::atomic<T*> s_Instance{nullptr};
  static inline std::atomic<T*> s_Owned{nullptr};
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
