/*
 * Pins down object lifetime, references and lookup, with short checks of the layer table and the
 * log. Destroy only marks an object, and RunFrame removes it at the end of the frame, while
 * DestroyImmediate removes it within the call. The tests therefore look at references, child
 * counts and GetComponent answers both before and after a frame. Layer names and the log's dev
 * mode are set through static calls, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace runtime;

TEST(Ref, ReadsNullOnceTheObjectIsDestroyedAtTheEndOfTheFrame) {
  Scene scene;
  GameObject* go = GameObject::Create("car");
  auto& rec = go->AddComponent<coretest::Recorder>();
  Ref<GameObject> refGo(go);
  Ref<coretest::Recorder> refRec(&rec);
  Ref<Transform> refT(&go->transform());
  // A reference to a base type made from a derived one must follow the same object and read null
  // along with it.
  Ref<Component> refBase = refRec;

  Destroy(go);
  // Still there until the frame ends.
  EXPECT_TRUE(refGo);
  EXPECT_TRUE(go->IsDestroyPending());
  scene.RunFrame(0.016f);
  EXPECT_FALSE(refGo);
  EXPECT_FALSE(refRec);
  EXPECT_FALSE(refT);
  EXPECT_FALSE(refBase);
  EXPECT_EQ(refGo.Get(), nullptr);
  EXPECT_TRUE(refGo == nullptr);
}

TEST(Ref, EqualityFollowsTheLiveObject) {
  Scene scene;
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  Ref<GameObject> ra(a), ra2(a), rb(b), none;
  EXPECT_TRUE(ra == ra2);
  EXPECT_FALSE(ra == rb);
  DestroyImmediate(a);
  // After its object is gone, a reference equals one that was never set, although it once pointed
  // somewhere.
  EXPECT_TRUE(ra == none);
}

TEST(Destroy, ChildStillCountsUntilTheFrameEndsButDetachIsImmediate) {
  Scene scene;
  GameObject* street = GameObject::Create("street");
  GameObject* car1 = scene.CreateGameObject("enemy_1", street);
  GameObject* car2 = scene.CreateGameObject("enemy_2", street);
  Destroy(car1);
  EXPECT_EQ(street->transform().childCount(), 2);
  car2->transform().SetParent(nullptr);
  // Moving car2 to the top level counts at once. The one child left is car1, which is marked for
  // destruction but stays until the frame ends.
  EXPECT_EQ(street->transform().childCount(), 1);
  scene.RunFrame(0.016f);
  EXPECT_EQ(street->transform().childCount(), 0);
  // The two left are street and car2. Since car2 left the tree before the frame ended, it would
  // also survive the removal of street.
  EXPECT_EQ(scene.ObjectCount(), 2u);
}

TEST(Destroy, TakesChildrenAlongAndComponentsAlone) {
  Scene scene;
  GameObject* root = GameObject::Create("root");
  GameObject* child = scene.CreateGameObject("child", root);
  Ref<GameObject> refChild(child);
  auto& rec = root->AddComponent<coretest::Recorder>();
  Ref<coretest::Recorder> refRec(&rec);

  // Destroying a component leaves its node and the node's children alone, whereas destroying the
  // node further down takes the child with it.
  Destroy(&rec);
  scene.RunFrame(0.016f);
  EXPECT_FALSE(refRec);
  EXPECT_EQ(root->GetComponent<coretest::Recorder>(), nullptr);
  EXPECT_TRUE(refChild);

  Destroy(root);
  scene.RunFrame(0.016f);
  EXPECT_FALSE(refChild);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST(GameObjectFind, ByNameAndByPath) {
  Scene scene;
  GameObject* ui = GameObject::Create("UI");
  GameObject* panels = scene.CreateGameObject("Panels", ui);
  GameObject* main = scene.CreateGameObject("main", panels);
  EXPECT_EQ(GameObject::Find("main"), main);
  EXPECT_EQ(GameObject::Find("UI/Panels/main"), main);
  EXPECT_EQ(ui->transform().Find("Panels/main"), &main->transform());
  EXPECT_EQ(ui->transform().Find("Panels/none"), nullptr);
  panels->SetActive(false);
  EXPECT_EQ(GameObject::Find("main"), nullptr);  // by name: active nodes only
  // A path also finds nodes that are switched off, so this still succeeds where the search by
  // plain name just failed.
  EXPECT_EQ(GameObject::Find("UI/Panels/main"), main);
}

TEST(Layers, NamedLayersAndMasks) {
  Layers::ResetToDefaults();
  Layers::SetName(8, "cars");
  Layers::SetName(9, "control_area");
  EXPECT_EQ(Layers::NameToLayer("cars"), 8);
  EXPECT_EQ(Layers::NameToLayer("nope"), -1);
  EXPECT_EQ(Layers::LayerToName(9), "control_area");
  // An unknown name adds no bit, although NameToLayer gives -1 for it. The mask is 256 + 512 =
  // 768.
  EXPECT_EQ(Layers::GetMask({"cars", "control_area", "nope"}), (1u << 8) | (1u << 9));
  Layers::ResetToDefaults();
}

TEST(Log, CaptureCollectsLinesAndDevLinesNeedDevMode) {
  Log::Capture cap;
  Log::SetDevMode(false);
  Log::Dev("hidden");
  Log::Error("shown");
  Log::SetDevMode(true);
  Log::Dev("trace");
  Log::SetDevMode(false);
  EXPECT_FALSE(cap.Contains("hidden"));
  // Only error lines appear here. The dev line "trace" is captured too, but has to be looked up
  // with Contains.
  EXPECT_EQ(cap.Errors(), std::vector<std::string>{"shown"});
  EXPECT_TRUE(cap.Contains("trace"));
}

namespace {
class Horn : public runtime::Component {};
class LoudHorn final : public Horn {};
}  // namespace

// A node remembers which component answers each type; adding and removing components must
// change the answer, and a base class must find a component of a derived one.
TEST(GetComponent, AnswersFollowAddedAndRemovedComponents) {
  Scene scene;
  GameObject* car = GameObject::Create("car");
  // Asking before anything has been added matters: if the node remembers "none" for Horn, adding a
  // LoudHorn below must replace that answer.
  EXPECT_EQ(car->GetComponent<Horn>(), nullptr);
  EXPECT_EQ(car->GetComponent<coretest::Recorder>(), nullptr);

  auto& loud = car->AddComponent<LoudHorn>();
  EXPECT_EQ(car->GetComponent<Horn>(), &loud);
  EXPECT_EQ(car->GetComponent<LoudHorn>(), &loud);
  // The transform is itself a component and comes before the added ones, so a search for the base
  // type ends there.
  EXPECT_EQ(car->GetComponent<Component>(), &car->transform());  // the first one
  EXPECT_EQ(car->GetComponent<coretest::Recorder>(), nullptr);

  auto& rec = car->AddComponent<coretest::Recorder>();
  EXPECT_EQ(car->GetComponent<coretest::Recorder>(), &rec);
  EXPECT_EQ(car->GetComponent<Horn>(), &loud);  // still the first Horn

  auto& plain = car->AddComponent<Horn>();
  // The remembered answer for Horn is the object removed here, so the next lookup must move on to
  // plain and not return a dead pointer.
  DestroyImmediate(&loud);
  EXPECT_EQ(car->GetComponent<Horn>(), &plain);
  EXPECT_EQ(car->GetComponent<LoudHorn>(), nullptr);

  Destroy(&plain);
  EXPECT_EQ(car->GetComponent<Horn>(), &plain);  // there until the frame ends
  scene.RunFrame(0.016f);
  EXPECT_EQ(car->GetComponent<Horn>(), nullptr);
  EXPECT_EQ(car->GetComponent<coretest::Recorder>(), &rec);
}
