#pragma once
// Resumable routines on C++20 coroutines. A routine is started on a host component
// (host.StartRoutine(MyRoutine(...))), runs at once up to its first wait, and is resumed by the
// frame loop once per frame after Update. It stops when its host is destroyed.
//
//   runtime::Routine Blink(runtime::Ref<Lamp> lamp) {
//     co_await runtime::WaitForSeconds{0.5f};         // game time
//     co_await runtime::NextFrame{};
//     co_await runtime::WaitUntil{[=] { return lamp && lamp->ready; }};
//     co_await OtherRoutine();                          // runs it, resumes when it ends
//     std::string text = co_await answer;               // a Later<std::string>: sleeps until a
//   }                                                   // callback gives the value
//
// A routine's parameters are copied into its frame; a lambda coroutine's captures are NOT (the
// lambda object dies first), so write routines as functions taking what they need by value.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace runtime {

struct NextFrame {};
struct WaitForSeconds {
  float seconds = 0;
};
struct WaitUntil {
  std::function<bool()> predicate;
};

class RoutineRunner;

// A value that a callback hands to a routine later, such as an HTTP answer:
//
//   runtime::Later<runtime::HttpResult> answer;
//   client.Send(request, answer.Giver());           // the client's callback gives the value
//   runtime::HttpResult result = co_await answer;   // sleeps until it is given
//
// The routine resumes on the runner's first pass after the value is given, but never in the frame
// in which it began to wait (like every other wait), so what it does next always happens later
// than the call that started it. Copies share one value; the first value given counts.
template <class T>
class Later {
public:
  Later() : _state(std::make_shared<State>()) {}

  void Give(T value) const {
    if (_state->value) return;
    _state->value.emplace(std::move(value));
    _state->given = true;
  }
  // A callback that gives its argument.
  std::function<void(const T&)> Giver() const {
    return [state = _state](const T& value) { Later(state).Give(value); };
  }
  bool Given() const { return _state->given; }
  // The value given, moved out; only once Given.
  T Take() const { return std::move(*_state->value); }
  // Set once the value is given; what the waiting routine's runner looks at.
  std::shared_ptr<const bool> GivenFlag() const { return {_state, &_state->given}; }

private:
  struct State {
    std::optional<T> value;
    bool given = false;
  };
  explicit Later(std::shared_ptr<State> state) : _state(std::move(state)) {}
  std::shared_ptr<State> _state;
};

class Routine {
public:
  enum class Wait { None, NextFrame, Seconds, Until, Given, Child };

  struct promise_type {
    Wait wait = Wait::None;
    int64_t suspendFrame = 0;
    double resumeAt = 0;
    std::function<bool()> predicate;
    std::shared_ptr<const bool> given;
    std::coroutine_handle<promise_type> parent;
    bool done = false;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto parent = h.promise().parent;
        if (parent) return parent;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(const WaitUntil& w);
    template <class T>
    struct LaterAwaiter {
      Later<T> later;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      T await_resume() const { return later.Take(); }
    };
    template <class T>
    LaterAwaiter<T> await_transform(Later<T> later) {
      WaitForGiven(later.GivenFlag());
      return LaterAwaiter<T>{std::move(later)};
    }
    void WaitForGiven(std::shared_ptr<const bool> flag);
    struct ChildAwaiter {
      std::coroutine_handle<promise_type> child;
      bool await_ready() noexcept { return !child || child.done(); }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
      void await_resume() noexcept {}
    };
    ChildAwaiter await_transform(Routine&& child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : _handle(h) {}
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (_handle) _handle.destroy();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (_handle) _handle.destroy();
  }

  Handle Release() { return std::exchange(_handle, {}); }
  bool Valid() const { return static_cast<bool>(_handle); }

private:
  Handle _handle;
};

// Identifies a started routine, for StopRoutine. Zero is none.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

}  // namespace runtime
