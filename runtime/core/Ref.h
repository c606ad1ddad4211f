#pragma once
// Ref<T>: a weak reference to a scene object that reads null once the object is destroyed.
// Delayed callbacks, tweens, routines and HTTP answers hold Refs, never raw pointers.
#include <cstddef>
#include <memory>
#include <type_traits>

#include "runtime/core/Object.h"

namespace runtime {

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : _ptr(object) {
    if (object) _handle = static_cast<const Object*>(object)->Handle();
  }
  Ref(T& object) : Ref(&object) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : _handle(other.RawHandle()), _ptr(other.RawPointer()) {}

  T* Get() const { return (_handle && _handle->object) ? _ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }
  void Reset() {
    _handle.reset();
    _ptr = nullptr;
  }

  // Two refs are equal when they name the same live object, or are both null.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(AsObject()) == static_cast<const void*>(other.AsObject());
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* other) const { return Get() == other; }

  const std::shared_ptr<ObjectHandle>& RawHandle() const { return _handle; }
  T* RawPointer() const { return _ptr; }
  const Object* AsObject() const { return Get() ? static_cast<const Object*>(_ptr) : nullptr; }

private:
  std::shared_ptr<ObjectHandle> _handle;
  T* _ptr = nullptr;
};

}  // namespace runtime
