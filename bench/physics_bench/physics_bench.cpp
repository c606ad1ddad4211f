// Per-step cost of physics through the runtime (components, placement sync, contact and trigger
// notifications) against the same bodies driven through Bullet directly, in the same run.
// Board-like scenes: N cars, each a body with a solid root box, a solid "car_body" child box and
// one trigger box, dropped onto a ground between four walls; some drive into the others and a few
// get kicked, so the scene both collides and comes to rest. Each benchmark iteration is one whole
// scenario of kSteps steps (the first step, where the runtime builds its Bullet objects, is not
// timed). The ratio comes from a second pass that runs the two ways in turns.
// Prints "physics overhead ratio at 100 cars: X.XX" last.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/physics/Rigidbody.h"

namespace {

constexpr int kSteps = 200;  // 4 s of game time
constexpr float kDt = 0.02f;
constexpr float kMass = 500;
constexpr int kRowWidth = 3;
constexpr float kRowLength = 2.8f;
// Same material and sleep settings as the runtime's world.
constexpr float kFriction = 0.7745967f;
constexpr float kSleep = 0.2f;

// Car geometry (local to the car's node).
const glm::vec3 kRootCentre(0, 0.3f, 0), kRootSize(1, 0.6f, 2);
const glm::vec3 kBodyCentre(0, 0.8f, 0), kBodySize(0.8f, 0.4f, 1.6f);
const glm::vec3 kTriggerCentre(0, 0.35f, 0), kTriggerSize(1.1f, 0.7f, 2.1f);

struct Placement {
  glm::vec3 position;
  float yaw;
  glm::vec3 velocity;
};

// The cars' start, the same for both worlds: a grid with a little spread, every fifth car
// driving down the street into the ones ahead.
std::vector<Placement> Layout(int cars) {
  std::vector<Placement> out;
  for (int i = 0; i < cars; ++i) {
    int row = i / kRowWidth, col = i % kRowWidth;
    Placement p;
    p.position = {(col - 1) * 1.8f, 0.15f + 0.1f * static_cast<float>(i % 3), row * kRowLength};
    p.yaw = static_cast<float>((i * 37) % 30 - 15);
    p.velocity = i % 5 == 0 ? glm::vec3(0, 0, 6) : glm::vec3(0);
    out.push_back(p);
  }
  return out;
}

float StreetLength(int cars) { return (cars / kRowWidth + 2) * kRowLength + 4; }

// Steps at which a few cars are kicked, as merges and bombs do.
bool KickStep(int step) { return step == 60 || step == 120; }
glm::vec3 Kick(int i) { return glm::vec3(static_cast<float>(i % 3) - 1.0f, 2.0f, 1.0f) * (kMass * 3.0f); }

// ---- through the runtime ----

struct CarEvents : runtime::Component {
  int enters = 0, triggers = 0;
  void OnCollisionEnter(const runtime::Collision&) override { ++enters; }
  void OnTriggerEnter(runtime::Collider&) override { ++triggers; }
};

struct RuntimeScene {
  runtime::Scene scene;
  std::vector<runtime::Rigidbody*> cars;

  explicit RuntimeScene(int n) {
    float length = StreetLength(n);
    auto box = [&](const char* name, glm::vec3 p, glm::vec3 s) {
      runtime::GameObject* go = scene.CreateGameObject(name);
      go->transform().SetLocalPosition(p);
      go->AddComponent<runtime::BoxCollider>().SetSize(s);
    };
    box("ground", {0, -0.5f, length / 2 - 4}, {8, 1, length + 8});
    box("collider_block_left", {-3.1f, 1, length / 2 - 4}, {0.2f, 2, length + 8});
    box("collider_block_right", {3.1f, 1, length / 2 - 4}, {0.2f, 2, length + 8});
    box("collider_block_front", {0, 1, -3}, {6, 2, 0.2f});
    box("collider_block_back", {0, 1, length - 2}, {6, 2, 0.2f});
    for (const Placement& p : Layout(n)) {
      runtime::GameObject* car = scene.CreateGameObject("enemy_car");
      car->transform().SetLocalPosition(p.position);
      car->transform().SetLocalEulerAngles({0, p.yaw, 0});
      auto& root = car->AddComponent<runtime::BoxCollider>();
      root.SetCenter(kRootCentre);
      root.SetSize(kRootSize);
      runtime::GameObject* body = scene.CreateGameObject("car_body", car);
      body->transform().SetLocalPosition(kBodyCentre);
      body->AddComponent<runtime::BoxCollider>().SetSize(kBodySize);
      auto& trigger = car->AddComponent<runtime::BoxCollider>();
      trigger.SetCenter(kTriggerCentre);
      trigger.SetSize(kTriggerSize);
      trigger.SetTrigger(true);
      car->AddComponent<CarEvents>();
      auto& rb = car->AddComponent<runtime::Rigidbody>();
      rb.SetMass(kMass);
      rb.SetVelocity(p.velocity);
      cars.push_back(&rb);
    }
  }

  void Step(int step) {
    if (KickStep(step))
      for (size_t i = 0; i < cars.size(); i += 10) cars[i]->AddForce(Kick(static_cast<int>(i)), runtime::ForceMode::Impulse);
    scene.RunFrame(kDt);
  }
};

// ---- Bullet directly ----

btVector3 Bt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }

struct DirectScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  struct Car {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionObject> trigger;
    btTransform triggerOffset;
  };
  std::vector<Car> cars;
  std::vector<btTransform> placed;  // what the game would read back each step
  btVector3 com;

  btBoxShape* Box(const glm::vec3& size) {
    shapes.push_back(std::make_unique<btBoxShape>(Bt(size * 0.5f)));
    return static_cast<btBoxShape*>(shapes.back().get());
  }

  explicit DirectScene(int n) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    float length = StreetLength(n);
    auto fixed = [&](glm::vec3 p, glm::vec3 s) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(Box(s));
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p)));
      o->setFriction(kFriction);
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      o->forceActivationState(ISLAND_SLEEPING);
      statics.push_back(std::move(o));
    };
    fixed({0, -0.5f, length / 2 - 4}, {8, 1, length + 8});
    fixed({-3.1f, 1, length / 2 - 4}, {0.2f, 2, length + 8});
    fixed({3.1f, 1, length / 2 - 4}, {0.2f, 2, length + 8});
    fixed({0, 1, -3}, {6, 2, 0.2f});
    fixed({0, 1, length - 2}, {6, 2, 0.2f});

    // One compound for every car, mass centre at the volume centre of its two boxes.
    float vRoot = kRootSize.x * kRootSize.y * kRootSize.z, vBody = kBodySize.x * kBodySize.y * kBodySize.z;
    glm::vec3 c = (kRootCentre * vRoot + kBodyCentre * vBody) / (vRoot + vBody);
    com = Bt(c);
    auto* compound = new btCompoundShape(true, 2);
    shapes.emplace_back(compound);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), Bt(kRootCentre - c)), Box(kRootSize));
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), Bt(kBodyCentre - c)), Box(kBodySize));
    btVector3 inertia;
    compound->calculateLocalInertia(kMass, inertia);
    btBoxShape* triggerShape = Box(kTriggerSize);

    for (const Placement& p : Layout(n)) {
      btQuaternion yaw(btVector3(0, 1, 0), p.yaw * SIMD_PI / 180);
      btTransform node(yaw, Bt(p.position));
      btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, compound, inertia);
      info.m_friction = kFriction;
      info.m_linearSleepingThreshold = kSleep;
      info.m_angularSleepingThreshold = kSleep;
      info.m_startWorldTransform = node * btTransform(btQuaternion::getIdentity(), com);
      Car car;
      car.body = std::make_unique<btRigidBody>(info);
      car.body->setLinearVelocity(Bt(p.velocity));
      world.addRigidBody(car.body.get());
      car.trigger = std::make_unique<btCollisionObject>();
      car.trigger->setCollisionShape(triggerShape);
      car.trigger->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
      car.trigger->setIgnoreCollisionCheck(car.body.get(), true);
      car.triggerOffset = btTransform(btQuaternion::getIdentity(), Bt(kTriggerCentre) - com);
      car.trigger->setWorldTransform(car.body->getWorldTransform() * car.triggerOffset);
      world.addCollisionObject(car.trigger.get(), btBroadphaseProxy::SensorTrigger,
                               btBroadphaseProxy::AllFilter);
      cars.push_back(std::move(car));
    }
    placed.resize(cars.size());
  }

  ~DirectScene() {
    for (auto& c : cars) {
      world.removeCollisionObject(c.trigger.get());
      world.removeRigidBody(c.body.get());
    }
    for (auto& s : statics) world.removeCollisionObject(s.get());
  }

  void Step(int step) {
    if (KickStep(step))
      for (size_t i = 0; i < cars.size(); i += 10) {
        cars[i].body->activate(true);
        cars[i].body->applyCentralImpulse(Bt(Kick(static_cast<int>(i))));
      }
    world.stepSimulation(kDt, 0);
    btTransform back(btQuaternion::getIdentity(), -com);
    for (size_t i = 0; i < cars.size(); ++i) {
      Car& c = cars[i];
      bool awake = c.body->isActive();
      if (awake) placed[i] = c.body->getWorldTransform() * back;
      c.trigger->setWorldTransform(c.body->getWorldTransform() * c.triggerOffset);
      c.trigger->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
    }
  }
};

template <class SceneT>
void RunScenario(benchmark::State& state) {
  int cars = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<SceneT>(cars);
    scene->Step(0);  // the runtime builds its Bullet objects in its first step: not a step's cost
    state.ResumeTiming();
    for (int s = 1; s <= kSteps; ++s) scene->Step(s);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Runtime(benchmark::State& state) { RunScenario<RuntimeScene>(state); }
void BM_Bullet(benchmark::State& state) { RunScenario<DirectScene>(state); }

BENCHMARK(BM_Runtime)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Bullet)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// CPU seconds of this thread: other work on a shared machine does not count.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class SceneT>
double TimedScenario(int cars) {
  auto scene = std::make_unique<SceneT>(cars);
  scene->Step(0);
  double start = ThreadSeconds();
  for (int s = 1; s <= kSteps; ++s) scene->Step(s);
  double seconds = ThreadSeconds() - start;
  return seconds / kSteps;
}

}  // namespace

int main(int argc, char** argv) {
  runtime::RegisterCoreComponents();
  runtime::RegisterPhysicsComponents();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  // The ratio: both ways run in turns, and each keeps its best run, so a busy moment on the
  // machine does not land on one side only.
  constexpr int kRounds = 7;
  double ratio100 = 0;
  for (int cars : {30, 100, 300}) {
    double ours = 1e9, direct = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      ours = std::min(ours, TimedScenario<RuntimeScene>(cars));
      direct = std::min(direct, TimedScenario<DirectScene>(cars));
    }
    double ratio = ours / direct;
    if (cars == 100) ratio100 = ratio;
    std::printf("%d cars: %.1f us per step through the runtime, %.1f us through Bullet directly, ratio %.2f\n",
                cars, ours * 1e6, direct * 1e6, ratio);
  }
  std::printf("physics overhead ratio at 100 cars: %.2f\n", ratio100);
  return 0;
}
