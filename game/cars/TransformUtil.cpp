/*
 * Stateless helpers that work directly on the nodes they are given. The tree helpers recurse from
 * a node through its children, the animations build a tween sequence that ends by calling the
 * caller's callback, and the copies gather local and world placement into one record. The two
 * conversions go through screen space and need a camera; without one they return a position they
 * already have.
 */
#include "game/cars/TransformUtil.h"

#include <string>

#include "game/board/QuaroGameLogicManager.h"
#include "game/board/Game.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiConvert.h"

namespace Utils {

void TransformUtil::standardTrans(runtime::Transform& trans) {
  trans.SetLocalPosition(glm::vec3(0.0f));
  trans.SetLocalRotation(glm::quat(1, 0, 0, 0));
  trans.SetLocalScale(glm::vec3(1.0f));
}

namespace {
void SetLayerTree(runtime::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (runtime::Transform* c : t.Children()) SetLayerTree(*c, layer);
}
// Appends to `out` without clearing it, so one vector gathers the whole tree across the recursive
// calls.
void CollectColliders(runtime::Transform& t, std::vector<runtime::Collider*>& out) {
  for (runtime::Collider* c : t.gameObject().GetComponents<runtime::Collider>()) out.push_back(c);
  for (runtime::Transform* child : t.Children()) CollectColliders(*child, out);
}
}  // namespace

// Resolves the name before touching any node, so an unknown layer cannot leave the tree half
// changed.
void TransformUtil::SetLayerName(runtime::GameObject& gameObject, const char* layerName) {
  const int layer = runtime::Layers::NameToLayer(layerName);
  if (layer < 0) {
    runtime::Log::Error(std::string("SetLayerName: no layer named ") + layerName);
    return;
  }
  SetLayerTree(gameObject.transform(), layer);
}

std::vector<runtime::Collider*> TransformUtil::GetAllColliders(runtime::GameObject& gameObject) {
  std::vector<runtime::Collider*> out;
  CollectColliders(gameObject.transform(), out);
  return out;
}

// Only the x scale is read, so the node is taken to be uniformly scaled: 1 grows to 1.2 and then
// shrinks to 0. The node stays in place at zero scale; removing it is up to the callback.
void TransformUtil::CommonHide(runtime::Transform& trans, std::function<void()> callback) {
  const float s = trans.localScale().x;
  auto seq = runtime::Tweens::NewSequence();
  seq.SetTarget(runtime::Ref<runtime::Object>(&trans));
  seq.Append(runtime::Tweens::Scale(trans, s + 0.2f, 0.216f));
  seq.Append(runtime::Tweens::Scale(trans, 0.0f, 0.283f));
  seq.AppendCallback([callback = std::move(callback)] {
    if (callback) callback();
  });
}

runtime::Sequence TransformUtil::ShowCar(runtime::Transform& trans, std::function<void()> callback) {
  // The final scale must be read before it is zeroed. A node at scale 1 goes 0, 1.3, 1. Calling
  // this while a pop-in is still running would take the half-grown scale as the final one.
  const glm::vec3 s = trans.localScale();
  trans.SetLocalScale(glm::vec3(0.0f));
  auto seq = runtime::Tweens::NewSequence();
  seq.SetTarget(runtime::Ref<runtime::Object>(&trans));
  seq.Append(runtime::Tweens::Scale(trans, s.x + 0.3f, 0.283f));
  seq.Append(runtime::Tweens::Scale(trans, s, 0.216f));
  seq.AppendCallback([callback = std::move(callback)] {
    if (callback) callback();
  });
  return seq;
}

void TransformUtil::PlayAppearAnim(runtime::GameObject& goNewEnemy, std::function<void()> callback) {
  ShowCar(goNewEnemy.transform(), std::move(callback));
}

GameLogic::TransformCopy TransformUtil::Clone(const runtime::Transform& t) {
  // The constructor takes the local placement only, so the world position and rotation are filled
  // in separately.
  GameLogic::TransformCopy copy(t.localPosition(), t.localRotation(), t.localScale());
  copy.position = t.position();
  copy.rotation = t.rotation();
  return copy;
}

// The local mean is meaningful only when both nodes share a parent; the world mean holds for any
// two nodes, so world x of 2 and 6 gives 4.
GameLogic::TransformCopy TransformUtil::GetMiddlePoint(const runtime::Transform& a, const runtime::Transform& b) {
  GameLogic::TransformCopy copy((a.localPosition() + b.localPosition()) * 0.5f, glm::quat(1, 0, 0, 0),
                                glm::vec3(1.0f));
  copy.position = (a.position() + b.position()) * 0.5f;
  return copy;
}

glm::vec3 TransformUtil::WorldPointToScreenPoint(const glm::vec3& worldPoint, const runtime::RectTransform& rt) {
  const runtime::Camera* main = runtime::Camera::main();
  if (!main) return worldPoint;
  const glm::vec3 screen = main->WorldToScreenPoint(worldPoint);
  // Starts at the origin, which is what the caller gets if the conversion writes nothing.
  glm::vec3 world(0.0f);
  runtime::RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, glm::vec2(screen), runtime::EventCameraOf(rt),
                                                                    world);
  return world;
}

glm::vec3 TransformUtil::ConvertUIToWorldPosition(const glm::vec2& uiScreenPoint, const runtime::Transform& target) {
  const auto& logic = GameLogic::QuaroGameLogicManager::Instance();
  runtime::Camera* gameCamera = logic.Game ? logic.Game->GameCamera.Get() : nullptr;
  if (!gameCamera) return target.position();
  const runtime::Ray ray = gameCamera->ScreenPointToRay(uiScreenPoint);
  // The target's z serves as a length along the ray, not as a plane to hit: a z of 12 gives the
  // point 12 units from the ray's origin.
  return ray.GetPoint(target.position().z);
}

}  // namespace Utils
