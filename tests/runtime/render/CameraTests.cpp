/*
 * Checks the camera's projection both ways, and the rules by which one camera is chosen among
 * several. The round trip takes points from camera space to the world, on to the screen, and back
 * again as a ray and as a point, so an error in either direction shows. The other projection tests
 * compare with pixel positions worked out by hand. Each test creates its Scene before any object,
 * and the projection tests also set the screen size, on which the expected pixels depend.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "runtime/core/Core.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Screen.h"

namespace {
using runtime::Camera;

// Takes away the part of the offset that runs along the ray and measures the rest, which is right
// only for a direction of length 1. From the origin along +z, the point (3, 4, 10) has along = 10,
// leaving (3, 4, 0) and a distance of 5. A point behind the origin can also give 0.
float DistanceToRay(const runtime::Ray& ray, const glm::vec3& p) {
  glm::vec3 d = p - ray.origin;
  float along = glm::dot(d, ray.direction);
  return glm::length(d - ray.direction * along);
}

struct CameraCase {
  const char* name;
  bool orthographic;
  glm::vec3 position;
  glm::vec3 euler;
  glm::vec4 viewport;
};

class CameraRoundTrip : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraRoundTrip, WorldToScreenThenRayPassesThroughThePoint) {
  const CameraCase& c = GetParam();
  runtime::Scene scene;
  runtime::Screen::SetSize(540, 960);
  auto& cam = runtime::GameObject::Create("cam")->AddComponent<Camera>();
  cam.orthographic = c.orthographic;
  cam.rect = c.viewport;
  cam.transform().SetPosition(c.position);
  cam.transform().SetEulerAngles(c.euler);
  // These are in the camera's own space, all with positive z, so they lie in front of it however
  // it is turned. The camera keeps its default scale, so local z can be compared with the screen
  // depth.
  const glm::vec3 points[] = {{0, 0, 10}, {1.5f, -0.5f, 6}, {-2, 1, 25}, {0.2f, 3.3f, 5.66f}};
  for (const glm::vec3& local : points) {
    glm::vec3 world = cam.transform().TransformPoint(local);
    glm::vec3 screen = cam.WorldToScreenPoint(world);
    EXPECT_NEAR(screen.z, local.z, 1e-3f) << c.name;  // z is the distance in front of the camera
    runtime::Ray ray = cam.ScreenPointToRay(screen);
    EXPECT_LT(DistanceToRay(ray, world), 1e-3f) << c.name;
    // The distance check alone would accept a ray pointing away from the point; a positive dot
    // product rules that out.
    EXPECT_GT(glm::dot(world - ray.origin, ray.direction), 0.0f) << c.name;
    // Unlike a ray, a single point needs the depth, which WorldToScreenPoint left in screen.z.
    glm::vec3 back = cam.ScreenToWorldPoint(screen);
    EXPECT_LT(glm::length(back - world), 1e-3f) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraRoundTrip,
    ::testing::Values(CameraCase{"perspective", false, {0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}},
                      CameraCase{"board", false, {0, 8, -6}, {40, 0, 0}, {0, 0, 1, 1}},
                      CameraCase{"turned", false, {3, 2, 1}, {10, -35, 5}, {0.25f, 0.1f, 0.5f, 0.6f}},
                      CameraCase{"ortho", true, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}},
                      CameraCase{"ortho-turned", true, {1, 5, -3}, {60, 20, 0}, {0, 0.5f, 1, 0.5f}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores here, so "ortho-turned" becomes
      // "ortho_turned".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

TEST(Camera, CentreOfTheViewportLooksDownForwardAndLeftIsLeft) {
  runtime::Scene scene;
  runtime::Screen::SetSize(540, 960);
  auto& cam = runtime::GameObject::Create("cam")->AddComponent<Camera>();
  glm::vec3 centre = cam.WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
  // Left-handed world, x right, y up: a point to the right and above lands right of and above
  // the centre of the screen (origin bottom-left).
  glm::vec3 upRight = cam.WorldToScreenPoint({1, 1, 5});
  EXPECT_GT(upRight.x, centre.x);
  EXPECT_GT(upRight.y, centre.y);
  runtime::Ray ray = cam.ScreenPointToRay(glm::vec2(270, 480));
  EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
}

TEST(Camera, PerspectiveFieldOfViewMapsTheViewHeight) {
  runtime::Scene scene;
  runtime::Screen::SetSize(540, 960);
  auto& cam = runtime::GameObject::Create("cam")->AddComponent<Camera>();
  cam.fieldOfView = 90.0f;  // at distance d the view is 2d tall
  // Half of 90 degrees has a tangent of 1, so at distance 4 the view reaches from y = -4 to y = 4,
  // the bottom and top edges of the screen.
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 4, 4}).y, 960.0f, 1e-2f);
  EXPECT_NEAR(cam.WorldToScreenPoint({0, -4, 4}).y, 0.0f, 1e-2f);
  cam.orthographic = true;
  cam.orthographicSize = 2;
  // orthographicSize is half the view height, so y = 2 is the top edge even at distance 50.
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 2, 50}).y, 960.0f, 1e-2f);
}

TEST(Camera, MainPrefersTheMarkedCameraAndSkipsInactiveOnes) {
  runtime::Scene scene;
  EXPECT_EQ(Camera::main(), nullptr);
  auto& a = runtime::GameObject::Create("a")->AddComponent<Camera>();
  auto& b = runtime::GameObject::Create("b")->AddComponent<Camera>();
  // With no camera marked, the active one created first is returned.
  EXPECT_EQ(Camera::main(), &a);
  b.isMain = true;
  EXPECT_EQ(Camera::main(), &b);
  b.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), &a);
  a.depth = 5;
  b.gameObject().SetActive(true);
  auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  // b was created after a, so this order comes from a's depth of 5 and not from creation.
  EXPECT_EQ(all[0], &b);  // lower depth draws first
}
}  // namespace
