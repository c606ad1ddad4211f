#pragma once
// Base of everything the scene owns (game objects and components). Each object carries a small
// shared handle; Ref<T> keeps the handle, so a reference reads null once the object is gone.
#include <cstdint>
#include <memory>
#include <string>

namespace runtime {

class Object;

struct ObjectHandle {
  Object* object = nullptr;
};

class Object {
public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t InstanceId() const { return _id; }
  const std::shared_ptr<ObjectHandle>& Handle() const { return _handle; }
  // True from the Destroy call until the object is really gone at the end of the frame.
  bool IsDestroyPending() const { return _destroyPending; }

protected:
  friend class Scene;
  bool _destroyPending = false;

private:
  std::shared_ptr<ObjectHandle> _handle;
  uint64_t _id;
};

// Deferred destruction (end of the frame) of a game object with its children, or of a component.
void Destroy(Object* object);
// Immediate destruction, for tools and tests; the game uses Destroy.
void DestroyImmediate(Object* object);

}  // namespace runtime
