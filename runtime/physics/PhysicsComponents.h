#pragma once
// Registers the physics components under the names content uses: "Rigidbody", "BoxCollider".
namespace runtime {
void RegisterPhysicsComponents();
}
