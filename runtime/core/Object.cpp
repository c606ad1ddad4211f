/*
 * Gives each object a fresh id and a handle whose back pointer the destructor nulls; both destroy
 * functions skip null and otherwise need a current scene.
 */
#include "runtime/core/Object.h"

#include "runtime/core/Scene.h"

namespace runtime {
namespace {
uint64_t g_nextId = 1;
}

Object::Object() : _handle(std::make_shared<ObjectHandle>()), _id(g_nextId++) {
  _handle->object = this;
}

Object::~Object() { _handle->object = nullptr; }

void Destroy(Object* object) {
  if (object) Scene::Current().Destroy(object);
}

void DestroyImmediate(Object* object) {
  if (object) Scene::Current().DestroyImmediate(object);
}

}  // namespace runtime
