// Ray casts, sphere overlaps, bounds and closest points.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "tests/runtime/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using runtime::BoxCollider;
using runtime::Collider;
using runtime::GameObject;
using runtime::Physics;
using runtime::Ray;
using runtime::RaycastHit;

using QueryTest = PhysicsTest;

// A portrait camera behind the start line looking down the street, as the board has it.
struct TestCamera {
  glm::vec3 eye{0, 6, -8};
  glm::vec3 target{0, 0, 4};
  glm::vec2 screen{540, 960};
  // The view is applied first and the projection second. Both are the left-handed versions, so +z
  // points away from the viewer; mixing in a right-handed one would mirror or flip the picture.
  glm::mat4 viewProjection() const {
    glm::mat4 proj = glm::perspectiveLH(glm::radians(60.0f), screen.x / screen.y, 0.3f, 1000.0f);
    return proj * glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
  }
  // Pixels from the bottom-left.
  glm::vec2 ToScreen(const glm::vec3& world) const {
    glm::vec4 clip = viewProjection() * glm::vec4(world, 1);
    // Dividing by w gives coordinates from -1 to 1 on the screen; the next line maps them to
    // pixels, so (0, 0) becomes (270, 480). The y axis is not flipped, which keeps the origin at
    // the bottom.
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return (ndc * 0.5f + 0.5f) * screen;
  }
  Ray ScreenPointToRay(const glm::vec2& pixel) const {
    // The exact reverse of the mapping in ToScreen: pixel (270, 480) gives (0, 0). The two must
    // change together, or the round trip in the test misses its target.
    glm::vec2 ndc = pixel / screen * 2.0f - 1.0f;
    glm::mat4 inv = glm::inverse(viewProjection());
    // Depth -1 is the near plane and 1 the far plane in glm's default clip range. The inverse of a
    // perspective matrix leaves a w other than 1, so both points need the divide before they can
    // be subtracted.
    glm::vec4 n = inv * glm::vec4(ndc, -1, 1), f = inv * glm::vec4(ndc, 1, 1);
    glm::vec3 nearPoint = glm::vec3(n) / n.w, farPoint = glm::vec3(f) / f.w;
    // The ray starts on the near plane, not at the eye, and its direction is about 1000 long or
    // more rather than a unit vector.
    return Ray(nearPoint, farPoint - nearPoint);
  }
};

TEST_F(QueryTest, CameraRayThroughAScreenPoint_HitsTheColliderUnderIt) {
  Ground();
  GameObject* left = Box("left", {-2, 0.5f, 6});
  GameObject* right = Box("right", {2, 0.5f, 6});
  GameObject* behind = Box("behind", {2, 0.5f, 12});  // hidden behind "right" from the camera
  (void)behind;
  TestCamera cam;

  struct Case {
    glm::vec3 aimAt;
    const char* expected;
  } cases[] = {
      {{2, 0.5f, 6}, "right"},
      {{-2, 0.5f, 6}, "left"},
      {{0, 0, 2}, "ground"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    RaycastHit hit;
    // Each aim point goes to a pixel and back to a ray, so the nearest collider along that line
    // must be the one aimed at. The ground point at x = 0 is seen through the gap between the two
    // boxes.
    ASSERT_TRUE(Physics::Raycast(cam.ScreenPointToRay(cam.ToScreen(c.aimAt)), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_GT(hit.distance, 0.0f);
    // The near plane is 0.3 ahead of the eye, a little more along a slanted ray, so the distance
    // from the eye exceeds hit.distance by just over 0.3.
    EXPECT_NEAR(glm::length(hit.point - cam.eye), hit.distance, 0.35f);  // from the near plane
  }
  // The hit point lies on the face that looks at the camera.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(cam.ScreenPointToRay(cam.ToScreen({2, 0.5f, 6})), hit));
  EXPECT_EQ(hit.transform(), &right->transform());
  EXPECT_NEAR(hit.point.x, 2.0f, 0.5f);
  // The box spans z 5.5 to 6.5. The line from the eye to its centre runs along (2, -5.5, 14) and
  // enters through the front face 1/28 before the centre, at about (1.93, 0.70, 5.5).
  EXPECT_GE(hit.point.z, 5.5f - 1e-4f);
  EXPECT_LE(hit.point.z, 6.5f);
  EXPECT_TRUE(hit.normal == glm::vec3(0, 0, -1) || hit.normal == glm::vec3(0, 1, 0));
  // Above the horizon there is nothing.
  EXPECT_FALSE(Physics::Raycast(cam.ScreenPointToRay({270, 955})));
  (void)left;
}

TEST_F(QueryTest, Raycast_LayerMaskTriggersAndDistance) {
  runtime::Layers::SetName(8, "cars");
  BoxCollider* trigger = Trigger("trigger", {0, 0, 2}, glm::vec3(1));
  GameObject* wall = Box("wall", {0, 0, 5}, glm::vec3(1));
  GameObject* car = Box("car", {0, 0, 8}, glm::vec3(1));
  car->SetLayer(8);
  (void)trigger;
  // Along this ray the near faces lie at z = 1.5 for the trigger, 4.5 for the wall and 7.5 for the
  // car.
  Ray ray({0, 0, 0}, {0, 0, 1});

  RaycastHit hit;
  // With no further arguments a ray also hits triggers, so the trigger hides the wall behind it.
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "trigger");
  EXPECT_FLOAT_EQ(hit.distance, 1.5f);
  EXPECT_EQ(hit.point, glm::vec3(0, 0, 1.5f));
  EXPECT_EQ(hit.normal, glm::vec3(0, 0, -1));

  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Physics::kAllLayers,
                               runtime::QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
  // The mask filters before the nearest hit is chosen: the ray passes the trigger and the wall,
  // which are not on layer 8.
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, runtime::Layers::GetMask({"cars"})));
  EXPECT_EQ(hit.collider->gameObject().name(), "car");
  // The trigger's face is at 1.5, so a limit of 1.4 ends just short of it.
  EXPECT_FALSE(Physics::Raycast(ray, 1.4f));
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, -1})));

  auto all = Physics::RaycastAll(ray);
  // All three colliders are reported, trigger included, and in order of distance, as the next
  // checks rely on.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->gameObject().name(), "trigger");
  EXPECT_EQ(all[1].collider.Get(), wall->GetComponent<Collider>());
  EXPECT_EQ(all[2].collider->gameObject().name(), "car");
  // A ray that starts inside a box does not hit that box.
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 5}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "car");
}

TEST_F(QueryTest, Raycast_HitsASimulatedBodyWhereItIsNow) {
  runtime::Rigidbody* body = BodyBox("body", {0, 10, 5});
  Steps(50);  // it fell about 4.9
  RaycastHit hit;
  // The ray follows the body's present height. At the old height of 10 it would miss, as the box
  // now spans about 4.6 to 5.6. The near face is at 5 - 0.5 = 4.5.
  ASSERT_TRUE(Physics::Raycast(Ray({0, body->position().y, 0}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.rigidbody(), body);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(QueryTest, OverlapSphere_EachColliderOnceFilteredByTriggersAndLayers) {
  runtime::Rigidbody* car = Car("enemy_1", {0, 0, 0});
  car->SetUseGravity(false);
  Steps(1);
  struct Case {
    glm::vec3 centre;
    float radius;
    bool triggers;
    uint32_t mask;
    size_t expected;
  } cases[] = {
      {{0, 0.5f, 0}, 1.0f, true, Physics::kAllLayers, 3},   // root box, car_body, trigger box
      {{0, 0.5f, 0}, 1.0f, false, Physics::kAllLayers, 2},  // without the trigger
      {{0, 0.5f, 0}, 1.0f, true, 1u << 8, 0},               // not on that layer
      {{0, 0.35f, 3.05f}, 1.0f, true, Physics::kAllLayers, 0},
      {{0, 0, 1.9f}, 1.0f, true, Physics::kAllLayers, 2},  // the root's two boxes, not car_body
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Results count colliders, not bodies: the one car gives up to three. In the last case the
    // sphere is 0.9 from the root box and 0.85 from the trigger, but sqrt(0.6² + 0.9²) = 1.08 from
    // car_body, just out of reach.
    auto found = Physics::OverlapSphere(c.centre, c.radius, c.mask, c.triggers);
    EXPECT_EQ(found.size(), c.expected);
    // The size alone would not notice one collider listed twice in place of another, so each pair
    // is compared.
    for (size_t i = 0; i < found.size(); ++i)
      for (size_t j = i + 1; j < found.size(); ++j) EXPECT_NE(found[i], found[j]);
  }
  // The sphere must really reach the box: just short of the corner, and just past it.
  GameObject* box = Box("box", {10, 0, 0}, glm::vec3(2));
  glm::vec3 corner(11, 1, 1);
  // Along this diagonal the corner stays the closest point of the box. At 1.01 the centre is only
  // 0.58 past the corner on each axis, so a test of the sphere's bounding box would still report a
  // hit.
  glm::vec3 out = glm::normalize(glm::vec3(1, 1, 1));
  EXPECT_TRUE(Physics::OverlapSphere(corner + out * 0.99f, 1.0f).size() == 1);
  EXPECT_TRUE(Physics::OverlapSphere(corner + out * 1.01f, 1.0f).empty());
  (void)box;
}

TEST_F(QueryTest, BoundsAndClosestPoint_OfATurnedScaledBox) {
  GameObject* go = Box("box", {1, 0, 0}, {2, 1, 2});
  go->transform().SetLocalEulerAngles({0, 45, 0});
  go->transform().SetLocalScale({1, 2, 1});
  auto* box = go->GetComponent<BoxCollider>();
  runtime::Bounds b = box->bounds();
  EXPECT_NEAR(b.center.x, 1, 1e-5f);
  // Size times scale makes a cube of side 2. Turned 45 degrees about y, its half diagonal sqrt(2)
  // points along x and z, while the y extent stays 0.5 * 2 = 1.
  EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.z, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(b.size().x, 2 * std::sqrt(2.0f), 1e-5f);
  // Inside: the point itself. Outside along x: the corner that the turn put there.
  EXPECT_EQ(box->ClosestPoint({1.2f, 0.1f, 0}), glm::vec3(1.2f, 0.1f, 0));
  // The turned corner lies at 1 + 1.414 = 2.414; an unturned box would answer 2.
  glm::vec3 p = box->ClosestPoint({10, 0, 0});
  EXPECT_NEAR(p.x, 1 + std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(p.z, 0, 1e-5f);
  glm::vec3 above = box->ClosestPoint({1, 5, 0});
  EXPECT_NEAR(above.y, 1.0f, 1e-5f);
}

TEST_F(QueryTest, Queries_SeePlacementAndSizeChangedByGameCodeAtOnce) {
  GameObject* wall = Box("wall", {0, 0, 5});
  Ray ray({3, 0, 0}, {0, 0, 1});
  // After this step the wall is changed three times with no further step, so each answer below
  // must come from the query picking up the change itself.
  Steps(1);
  EXPECT_FALSE(Physics::Raycast(ray));
  // The ray runs at x = 3. A width of 1 reaches only to 0.5, a width of 8 reaches to 4.
  wall->GetComponent<BoxCollider>()->SetSize({8, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  wall->transform().SetPosition({0, 0, 9});
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_FLOAT_EQ(hit.distance, 8.5f);
  wall->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(ray));
}

}  // namespace
}  // namespace physicstest
