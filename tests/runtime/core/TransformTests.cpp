/*
 * Checks the transform's conventions with small hand-computed cases: the Euler order, the
 * left-handed axes, and how world values follow from local ones through the parent. Most tests set
 * local values on a few nodes and then read world position, scale or direction back. The results
 * are floating point, so they are compared within a tolerance. Angles are compared as rotations,
 * because one rotation can be written with several sets of angles.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "TestComponents.h"

using namespace runtime;

namespace {
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, EulerOrderIsZThenXThenY) {
  // q = qy * qx * qz: rotating forward by z first changes nothing, then x pitches it down, then y
  // turns it.
  glm::quat q = Transform::EulerToQuat({90, 90, 0});
  // Forward (0,0,1) pitched by +90 about x points down (0,-1,0) in a left-handed world; turning
  // about y keeps it pointing down.
  ExpectNear(q * glm::vec3(0, 0, 1), {0, -1, 0});
  // Right (1,0,0) is untouched by x, then turned 90 about y -> (0,0,-1).
  ExpectNear(q * glm::vec3(1, 0, 0), {0, 0, -1});
  // Order matters: qx * qy differs.
  glm::quat other = Transform::EulerToQuat({90, 0, 0}) * Transform::EulerToQuat({0, 90, 0});
  // In this order, right is first turned to (0,0,-1) about y and then pitched by x to (0,1,0).
  // That is about 1.41 away from (0,0,-1), well over the limit.
  EXPECT_GT(glm::length((other * glm::vec3(1, 0, 0)) - glm::vec3(0, 0, -1)), 0.5f);
}

TEST(Transform, EulerRoundTrips) {
  const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 180, 0}, {45, 300, 270}, {350, 5, 90}};
  for (const auto& e : cases) {
    glm::quat q = Transform::EulerToQuat(e);
    glm::quat back = Transform::EulerToQuat(Transform::QuatToEuler(q));
    // The angles that come back may differ from the ones put in, so the rotations are compared. q
    // and -q are the same rotation, hence the absolute value: a dot product near 1 or -1 is a
    // match.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Transform, WorldFollowsParentAndSetParentKeepsWorldWhenAsked) {
  Scene scene;
  GameObject* parent = GameObject::Create("p");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  GameObject* child = GameObject::Create("c");
  child->transform().SetLocalPosition({0, 0, 1});

  child->transform().SetParent(&parent->transform(), true);
  ExpectNear(child->transform().position(), {0, 0, 1});
  // The parent's scale is 2, so keeping the world scale at 1 means the child's local scale became
  // 0.5.
  ExpectNear(child->transform().lossyScale(), {1, 1, 1});

  GameObject* other = GameObject::Create("o");
  other->transform().SetLocalPosition({0, 0, 1});
  // Here the local values are kept instead, so the node jumps in the world to wherever the parent
  // puts it.
  other->transform().SetParent(&parent->transform(), false);
  // Local (0,0,1) scaled by 2, turned 90 about y -> (2,0,0), plus (10,0,0).
  ExpectNear(other->transform().position(), {12, 0, 0});
  // Only the parent's turn affects the direction. Its scale of 2 must not lengthen the vector.
  ExpectNear(other->transform().forward(), {1, 0, 0});

  parent->transform().SetPosition({0, 5, 0});
  // The child keeps its offset of (2,0,0) from the parent, so it lands at (0,5,0) + (2,0,0).
  ExpectNear(other->transform().position(), {2, 5, 0});
  ExpectNear(other->transform().InverseTransformPoint(other->transform().TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(Transform, SiblingOrderAndRefusedCycles) {
  Scene scene;
  GameObject* root = GameObject::Create("root");
  GameObject* a = scene.CreateGameObject("a", root);
  GameObject* b = scene.CreateGameObject("b", root);
  GameObject* c = scene.CreateGameObject("c", root);
  // The order goes from a, b, c to c, a, b, which puts a at index 1. Moving b to index 0 below
  // then gives b, c, a.
  c->transform().SetAsFirstSibling();
  EXPECT_EQ(root->transform().GetChild(0), &c->transform());
  EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
  b->transform().SetSiblingIndex(0);
  EXPECT_EQ(root->transform().GetChild(0), &b->transform());

  Log::Capture cap;
  // The node a is a child of root, so this would close a loop. The call is refused with one error
  // and root stays at the top level.
  root->transform().SetParent(&a->transform());
  EXPECT_EQ(root->transform().parent(), nullptr);
  EXPECT_EQ(cap.Errors().size(), 1u);
  // There are three children, and an index past the end gives null.
  EXPECT_EQ(root->transform().GetChild(7), nullptr);
}

TEST(Transform, WorldVersionChangesWithAncestors) {
  Scene scene;
  GameObject* p = GameObject::Create("p");
  GameObject* c = scene.CreateGameObject("c", p);
  uint64_t v = c->transform().WorldVersion();
  p->transform().SetLocalPosition({1, 0, 0});
  // Only a difference is required. Code that caches world values can compare versions to notice
  // that an ancestor moved, even though the child itself was not touched.
  EXPECT_NE(c->transform().WorldVersion(), v);
}

TEST(Transform, LookAtIsLeftHanded) {
  Scene scene;
  GameObject* cam = GameObject::Create("cam");
  cam->transform().SetPosition({0, 0, 0});
  cam->transform().LookAt({5, 0, 0});
  ExpectNear(cam->transform().forward(), {1, 0, 0});
  ExpectNear(cam->transform().up(), {0, 1, 0});
  // With forward on +x and up on +y, right is up cross forward, which is (0,0,-1). A right-handed
  // frame would give (0,0,1).
  ExpectNear(cam->transform().right(), {0, 0, -1});
}
