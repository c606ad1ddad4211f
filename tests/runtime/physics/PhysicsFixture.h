#pragma once
// A headless physics world in a few lines: a scene, boxes, bodies, a ground, and a component that
// writes down every contact and trigger notification its node receives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"

namespace physicstest {

// Notifications as text: "enter X", "exit X" for contacts, "trigger-enter X", "trigger-exit X"
// for triggers, X being the node of the other side (its body's node for contacts).
class ContactLog : public runtime::Component {
public:
  std::vector<std::string> events;
  std::vector<runtime::Collision> enters;

  void OnCollisionEnter(const runtime::Collision& c) override {
    events.push_back("enter " + NameOf(c));
    enters.push_back(c);
  }
  void OnCollisionExit(const runtime::Collision& c) override { events.push_back("exit " + NameOf(c)); }
  void OnTriggerEnter(runtime::Collider& other) override {
    events.push_back("trigger-enter " + other.gameObject().name());
  }
  void OnTriggerExit(runtime::Collider& other) override {
    events.push_back("trigger-exit " + other.gameObject().name());
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (auto& e : events) n += e == event ? 1 : 0;
    return n;
  }

private:
  static std::string NameOf(const runtime::Collision& c) {
    runtime::GameObject* go = c.gameObject();
    return go ? go->name() : "<none>";
  }
};

class PhysicsTest : public ::testing::Test {
protected:
  PhysicsTest() {
    runtime::RegisterCoreComponents();
    runtime::RegisterPhysicsComponents();
    runtime::Physics::ResetSettings();
    runtime::Layers::ResetToDefaults();
  }
  ~PhysicsTest() override {
    runtime::Physics::ResetSettings();
    runtime::Layers::ResetToDefaults();
  }

  // A node with one box collider.
  runtime::GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1),
                           runtime::GameObject* parent = nullptr) {
    runtime::GameObject* go = scene.CreateGameObject(name, parent);
    go->transform().SetLocalPosition(position);
    go->AddComponent<runtime::BoxCollider>().SetSize(size);
    return go;
  }
  runtime::BoxCollider* Trigger(const std::string& name, glm::vec3 position, glm::vec3 size) {
    runtime::GameObject* go = Box(name, position, size);
    auto* c = go->GetComponent<runtime::BoxCollider>();
    c->SetTrigger(true);
    return c;
  }
  // A simulated box.
  runtime::Rigidbody* BodyBox(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1),
                              float mass = 1.0f) {
    runtime::GameObject* go = Box(name, position, size);
    auto& rb = go->AddComponent<runtime::Rigidbody>();
    rb.SetMass(mass);
    return &rb;
  }
  // A static floor whose top is at y = 0.
  runtime::GameObject* Ground(float half = 50.0f) {
    return Box("ground", {0, -0.5f, 0}, {half * 2, 1, half * 2});
  }
  // A car as the game builds one: a body with a solid root box, a solid "car_body" child box and
  // a trigger box on the root.
  runtime::Rigidbody* Car(const std::string& name, glm::vec3 position, float mass = 1.0f) {
    runtime::GameObject* root = scene.CreateGameObject(name);
    root->transform().SetLocalPosition(position);
    auto& box = root->AddComponent<runtime::BoxCollider>();
    box.SetSize({1.0f, 0.6f, 2.0f});
    box.SetCenter({0, 0.3f, 0});
    runtime::GameObject* body = Box("car_body", {0, 0.8f, 0}, {0.8f, 0.4f, 2.0f}, root);
    (void)body;
    auto& trigger = root->AddComponent<runtime::BoxCollider>();
    trigger.SetSize({1.1f, 0.7f, 2.1f});
    trigger.SetCenter({0, 0.35f, 0});
    trigger.SetTrigger(true);
    auto& rb = root->AddComponent<runtime::Rigidbody>();
    rb.SetMass(mass);
    return &rb;
  }
  ContactLog& Log(runtime::GameObject* go) {
    if (auto* log = go->GetComponent<ContactLog>()) return *log;
    return go->AddComponent<ContactLog>();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(0.02f);
  }
  runtime::PhysicsSystem& system() { return runtime::Physics::EnsureSystem(scene); }

  runtime::Scene scene;
};

}  // namespace physicstest
