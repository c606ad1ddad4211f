#include "runtime/physics/PhysicsComponents.h"

#include "runtime/core/Application.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"

namespace runtime {

void RegisterPhysicsComponents() {
  RegisterComponent<Rigidbody>("Rigidbody");
  RegisterComponent<BoxCollider>("BoxCollider");
  // The layer matrix and gravity are process-wide: tests start from the defaults.
  SingletonRegistry::Register(&Physics::ResetSettings);
}

}  // namespace runtime
