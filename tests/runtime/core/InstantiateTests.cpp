/*
 * Drives template parsing, instantiation and dumping end to end on one car template. Text goes
 * through ParseTemplate into a shared Template, Instantiate or InstantiateScene builds live nodes
 * in the current Scene, and the assertions then follow the references between them. The same
 * Instantiate also copies a live tree, and DumpObject turns a tree back into text that must parse
 * again. Each test declares its Scene before it instantiates anything. The call log and the layer
 * names are shared by the whole process, so the fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace runtime;
using coretest::Calls;
using coretest::Everything;
using coretest::Recorder;

namespace {
// The layer name has to be set after the reset and before a test instantiates kCar, because the
// template names its layer "cars" and an unknown layer name makes Instantiate fail.
struct InstantiateTest : ::testing::Test {
  void SetUp() override {
    coretest::RegisterTestComponents();
    Calls().clear();
    Layers::ResetToDefaults();
    Layers::SetName(8, "cars");
  }
  // A function that returns a value cannot use gtest's ASSERT macros, so a parse failure is
  // recorded with its message and the null template still goes back to the caller.
  std::shared_ptr<const Template> Parse(const std::string& text) {
    std::string error;
    auto t = ParseTemplate(text, "test.json", &error);
    EXPECT_TRUE(t) << error;
    return t;
  }
};

// A "ref" is a path that starts below the template's root, so "car_body" is a direct child and the
// empty path is the root itself. The component refers to children listed further down, so
// references can only be resolved once the whole tree exists.
const char* kCar = R"({
  "name": "enemy_car", "layer": "cars", "position": [1, 2, 3], "rotation": [0, 90, 0],
  "components": [
    { "type": "Everything", "flag": true, "count": 7, "speed": 2.5, "label": "car",
      "offset": [1, 0, 0], "colour": "#ff000080", "turn": [0, 180, 0], "mode": 2,
      "node": { "ref": "car_body" }, "where": { "ref": "tail_flame" },
      "recorder": { "ref": "car_body" }, "list": [ { "ref": "" }, { "ref": "car_body" }, null ],
      "names": ["a", "b"], "tuning": { "power": 3, "steps": [1, 2] },
      "table": [ { "power": 4 }, { "steps": [9] } ] }
  ],
  "children": [
    { "name": "car_body", "components": [ { "type": "Recorder", "tag": "body" } ] },
    { "name": "tail_flame", "active": false, "position": [0, 0, -1] }
  ]
})";
}  // namespace

TEST_F(InstantiateTest, TemplateBuildsNodesComponentsFieldsAndReferences) {
  Scene scene;
  auto t = Parse(kCar);
  GameObject* car = Instantiate(*t);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->name(), "enemy_car");
  EXPECT_EQ(car->layer(), 8);
  EXPECT_FLOAT_EQ(car->transform().position().z, 3);
  auto* e = car->GetComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, 7);
  EXPECT_FLOAT_EQ(e->speed, 2.5f);
  EXPECT_EQ(e->label, "car");
  // The colour is written as red, green, blue, alpha in hex pairs. The last pair, 80, is 128, so
  // alpha is 128 / 255, about 0.502.
  EXPECT_NEAR(e->colour.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(e->mode, coretest::Mode::C);
  GameObject* body = car->transform().Find("car_body") ? &car->transform().Find("car_body")->gameObject() : nullptr;
  EXPECT_EQ(e->node.Get(), body);
  EXPECT_EQ(e->where.Get(), car->transform().Find("tail_flame"));
  // The path leads to a node, but the field is a Ref to a Recorder, so the reference lands on that
  // node's component of the field's type.
  EXPECT_EQ(e->recorder.Get(), body->GetComponent<Recorder>());
  ASSERT_EQ(e->list.size(), 3u);
  EXPECT_EQ(e->list[0].Get(), car);
  EXPECT_EQ(e->list[1].Get(), body);
  // A null entry keeps its place as an empty reference, which is why the list has three entries
  // and not two.
  EXPECT_FALSE(e->list[2]);
  EXPECT_EQ(e->names, (std::vector<std::string>{"a", "b"}));
  EXPECT_FLOAT_EQ(e->tuning.power, 3);
  EXPECT_EQ(e->tuning.steps, (std::vector<int>{1, 2}));
  ASSERT_EQ(e->table.size(), 2u);
  EXPECT_FLOAT_EQ(e->table[0].power, 4);
  // The second row gives only "steps" and the first only "power", so rows of a table may leave
  // fields out.
  EXPECT_EQ(e->table[1].steps, std::vector<int>{9});
  EXPECT_FALSE(car->transform().Find("tail_flame")->gameObject().activeSelf());
  // The tree woke only once complete.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"body.Awake", "body.OnEnable"}));
}

TEST_F(InstantiateTest, LiveCopyRemapsInnerReferencesAndKeepsOuterOnes) {
  Scene scene;
  GameObject* outside = GameObject::Create("outside");
  auto t = Parse(kCar);
  GameObject* car = Instantiate(*t);
  auto* e = car->GetComponent<Everything>();
  // This node is not part of the car's tree, so the copy has nothing to swap it for and must keep
  // pointing at the same object.
  e->list.push_back(Ref<GameObject>(outside));
  // The template says 7, so finding 42 in the copy shows that it was made from the live
  // component's state.
  e->count = 42;

  GameObject* copy = Instantiate(*car);
  ASSERT_NE(copy, car);
  auto* ce = copy->GetComponent<Everything>();
  ASSERT_NE(ce, nullptr);
  EXPECT_EQ(ce->count, 42);
  GameObject* copyBody = &copy->transform().Find("car_body")->gameObject();
  EXPECT_EQ(ce->node.Get(), copyBody);
  EXPECT_EQ(ce->recorder.Get(), copyBody->GetComponent<Recorder>());
  EXPECT_EQ(ce->where.Get(), copy->transform().Find("tail_flame"));
  // The first entry pointed at the original root and must now point at the copied root, while the
  // last entry still names the outside node.
  EXPECT_EQ(ce->list[0].Get(), copy);
  EXPECT_EQ(ce->list.back().Get(), outside);
  EXPECT_EQ(ce->tuning.steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(copy->layer(), 8);
  EXPECT_FALSE(copy->transform().Find("tail_flame")->gameObject().activeSelf());
  // Destroying the original leaves the copy whole.
  Destroy(car);
  // Destroy only takes effect at the end of a frame. After this the original car_body is gone, so
  // a copy that still pointed at it would read null below.
  scene.RunFrame(0.02f);
  EXPECT_TRUE(ce->node);
}

TEST_F(InstantiateTest, BadTemplatesYieldNoneWithOneErrorNamingFileAndProblem) {
  struct Case {
    const char* json;
    const char* problem;
  };
  // Each text is well-formed JSON, so it passes Parse, and the problem only shows when Instantiate
  // resolves types, fields, layers, references or nested templates.
  const Case cases[] = {
      {R"({"name": "x", "components": [{"type": "NoSuchThing"}]})", "unknown component 'NoSuchThing'"},
      {R"({"name": "x", "components": [{"type": "Everything", "count": "seven"}]})", "field 'count'"},
      {R"({"name": "x", "components": [{"type": "Everything", "speeed": 1}]})", "no field 'speeed'"},
      {R"({"name": "x", "components": [{"type": "Everything", "node": {"ref": "nowhere"}}]})", "no node at 'nowhere'"},
      {R"({"name": "x", "components": [{"type": "Everything", "recorder": {"ref": ""}}]})", "nothing of the referenced type"},
      {R"({"name": "x", "layer": "no_layer"})", "unknown layer"},
      {R"({"name": "x", "children": [{"name": "y", "position": [1, 2]}]})", "\"position\""},
      {R"({"name": "x", "children": [{"template": "Prefab/Missing"}]})", "template not found"},
  };
  for (const Case& c : cases) {
    Scene scene;
    auto t = Parse(c.json);
    // The capture starts after Parse, so the single error expected below comes from Instantiate.
    Log::Capture cap;
    GameObject* go = Instantiate(*t);
    EXPECT_EQ(go, nullptr) << c.json;
    ASSERT_EQ(cap.Errors().size(), 1u) << c.json;
    EXPECT_NE(cap.Errors()[0].find("test.json"), std::string::npos) << cap.Errors()[0];
    EXPECT_NE(cap.Errors()[0].find(c.problem), std::string::npos) << cap.Errors()[0];
    // No frame has run since the failure, so nodes built before the problem was found must already
    // be gone.
    EXPECT_EQ(scene.ObjectCount(), 0u) << "nothing left behind: " << c.json;
  }
}

TEST_F(InstantiateTest, BrokenJsonIsRefusedAtParse) {
  std::string error;
  EXPECT_EQ(ParseTemplate("{ not json", "broken.json", &error), nullptr);
  EXPECT_NE(error.find("broken.json"), std::string::npos);
  // This is valid JSON, but its top level is a list and not an object, which is refused as well.
  EXPECT_EQ(ParseTemplate("[1, 2]", "list.json", &error), nullptr);
}

// In a scene file the first part of a path names a root, so "UI/Panel" is Panel under the root UI.
// Board comes before UI in the list, so references must wait until all the roots are built.
TEST_F(InstantiateTest, SceneFileResolvesReferencesAcrossRoots) {
  Scene scene;
  auto t = Parse(R"({"nodes": [
    {"name": "Board", "components": [{"type": "Everything", "node": {"ref": "UI/Panel"}}]},
    {"name": "UI", "children": [{"name": "Panel"}]}
  ]})");
  auto roots = InstantiateScene(*t);
  ASSERT_EQ(roots.size(), 2u);
  auto* e = roots[0]->GetComponent<Everything>();
  EXPECT_EQ(e->node.Get(), &roots[1]->transform().Find("Panel")->gameObject());
}

TEST_F(InstantiateTest, DumpReadsBackAsTheSameTree) {
  Scene scene;
  GameObject* car = Instantiate(*Parse(kCar));
  std::string dumped = DumpObject(*car);
  GameObject* again = Instantiate(*Parse(dumped));
  ASSERT_NE(again, nullptr) << dumped;
  auto* e = again->GetComponent<Everything>();
  EXPECT_EQ(e->count, 7);
  EXPECT_EQ(e->node.Get(), &again->transform().Find("car_body")->gameObject());
  // Comparing the two dumps covers every field that is written out. Both cars are alive in one
  // scene with equal names, so the check on node above also shows that paths resolve inside their
  // own tree.
  EXPECT_EQ(DumpObject(*again), dumped);
}
