/*
 * Checks when a component's hooks run, and in what order, as nodes are activated, components are
 * enabled and objects are destroyed. Recorder appends a line to the shared Calls() log from each
 * hook, and the tests compare that log, or counts taken from it, after they step the Scene by hand
 * with RunFrame. The frame time passed in decides how many fixed steps run, so 0.02 gives one and
 * 0.0 gives none. The log outlives each Scene and is cleared before every test.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace runtime;
using coretest::Calls;

namespace {
struct LifecycleTest : ::testing::Test {
  void SetUp() override {
    coretest::RegisterTestComponents();
    Calls().clear();
  }
};

// Matches the whole entry, tag included, so "r.Update" does not count "r.FixedUpdate" or another
// Recorder's "b.Update".
int CountOf(const std::string& name) {
  int n = 0;
  for (auto& c : Calls()) n += c == name ? 1 : 0;
  return n;
}
}  // namespace

TEST_F(LifecycleTest, HooksRunInOrder) {
  Scene scene;
  GameObject* go = GameObject::Create("go");
  go->AddComponent<coretest::Recorder>();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Calls().clear();
  scene.RunFrame(0.02f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  Calls().clear();
  Destroy(go);
  scene.RunFrame(0.0f);  // no fixed step owed
  // Destroy was called before the frame, yet the component still gets its Update and LateUpdate.
  // OnDisable and OnDestroy follow at the end of that frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveNodeWakesOnFirstActivation) {
  Scene scene;
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = scene.CreateGameObject("child", parent);
  // The parent has to be off before the component is added, because adding one to an active node
  // calls Awake and OnEnable at once.
  parent->SetActive(false);
  child->AddComponent<coretest::Recorder>();
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  scene.RunFrame(0.02f);
  EXPECT_TRUE(Calls().empty());

  parent->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  parent->SetActive(false);
  parent->SetActive(true);
  // Awake belongs to the first activation only. The second one repeats OnEnable, and the
  // switch-off between them gives the one OnDisable.
  EXPECT_EQ(CountOf("r.Awake"), 1);
  EXPECT_EQ(CountOf("r.OnEnable"), 2);
  EXPECT_EQ(CountOf("r.OnDisable"), 1);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
  Scene scene;
  GameObject* go = GameObject::Create("go");
  auto& rec = go->AddComponent<coretest::Recorder>();
  // Start has not run yet, since it waits for the first frame. Disabling the component here holds
  // it back until the first frame after it is enabled again.
  rec.SetEnabled(false);
  scene.RunFrame(0.02f);
  EXPECT_EQ(CountOf("r.Start"), 0);
  EXPECT_EQ(CountOf("r.Update"), 0);
  rec.SetEnabled(true);
  scene.RunFrame(0.0f);
  EXPECT_EQ(CountOf("r.Start"), 1);
  EXPECT_EQ(CountOf("r.Update"), 1);
}

TEST_F(LifecycleTest, FixedStepsFollowOwedTime) {
  Scene scene;
  GameObject::Create("go")->AddComponent<coretest::Recorder>();
  scene.RunFrame(0.05f);  // 0.04 owed: two steps, 0.01 carried
  EXPECT_EQ(CountOf("r.FixedUpdate"), 2);
  scene.RunFrame(0.01f);  // 0.02 owed now
  EXPECT_EQ(CountOf("r.FixedUpdate"), 3);
  EXPECT_NEAR(Time::time(), 0.06f, 1e-6f);
  EXPECT_EQ(Time::frameCount(), 2);
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsSafe) {
  // Requests its own destruction from inside its own Update, while the scene is still going
  // through its components.
  struct Killer : Component {
    Ref<GameObject> victim;
    void Update() override {
      if (victim) Destroy(victim.Get());
      Destroy(&gameObject());
    }
  };
  Scene scene;
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  b->AddComponent<coretest::Recorder>().tag = "b";
  a->AddComponent<Killer>().victim = b;
  scene.RunFrame(0.02f);
  // A second frame shows that nothing is destroyed twice: the count of b.OnDestroy below stays at
  // 1.
  scene.RunFrame(0.02f);
  EXPECT_EQ(scene.ObjectCount(), 0u);
  EXPECT_EQ(CountOf("b.OnDestroy"), 1);
}

TEST_F(LifecycleTest, ApplicationNotificationsReachLiveComponents) {
  struct Listener : Component {
    int pauses = 0, quits = 0;
    void OnApplicationPause(bool) override { ++pauses; }
    void OnApplicationQuit() override { ++quits; }
  };
  Scene scene;
  auto& l = GameObject::Create("l")->AddComponent<Listener>();
  scene.SendApplicationPause(true);
  scene.SendApplicationPause(false);
  scene.SendApplicationQuit();
  // The hook runs for pausing and for resuming, so true followed by false counts as 2.
  EXPECT_EQ(l.pauses, 2);
  EXPECT_EQ(l.quits, 1);
}
