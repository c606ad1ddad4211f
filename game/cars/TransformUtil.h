#pragma once
// Node helpers of the car world: resetting a node, layers, collecting colliders, the pop-in and
// pop-out animations, copies of a node's placement, midpoints, and conversions between UI and
// world positions.
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/records/CustomVector3.h"
#include "game/records/TransformCopy.h"
#include "runtime/tween/Tween.h"

namespace runtime {
class Collider;
class GameObject;
class RectTransform;
class Transform;
}  // namespace runtime

namespace Utils {

class TransformUtil {
public:
  static void standardTrans(runtime::Transform& trans);
  // The layer on the node and every descendant; an unknown name is logged once and changes nothing.
  static void SetLayerName(runtime::GameObject& gameObject, const char* layerName);
  // The node's colliders, then each child's (depth first), each once.
  static std::vector<runtime::Collider*> GetAllColliders(runtime::GameObject& gameObject);
  // Grows by 0.2 in 0.216 s, shrinks to nothing in 0.283 s, then `callback`.
  static void CommonHide(runtime::Transform& trans, std::function<void()> callback);
  // From nothing to 0.3 larger in 0.283 s, back to its scale in 0.216 s, then `callback`.
  static runtime::Sequence ShowCar(runtime::Transform& trans, std::function<void()> callback);
  static void PlayAppearAnim(runtime::GameObject& goNewEnemy, std::function<void()> callback);
  static GameLogic::TransformCopy Clone(const runtime::Transform& t);
  // Mean local and world positions, identity local rotation, unit scale.
  static GameLogic::TransformCopy GetMiddlePoint(const runtime::Transform& a, const runtime::Transform& b);
  static GameLogic::CustomVector3 Vector3ToCustomVector3(const glm::vec3& v) { return GameLogic::CustomVector3(v); }
  static glm::vec3 CustomVector3ToVector3(const GameLogic::CustomVector3& v) { return v.ToVector3(); }
  static GameLogic::CustomVector3 QuaternionToCustomVector3(const glm::quat& q) { return GameLogic::CustomVector3(q); }
  static glm::quat CustomVector3ToQuaternion(const GameLogic::CustomVector3& v) { return v.ToQuaternion(); }
  // A world point of the board turned into a point on the plane of a UI rectangle (main camera).
  static glm::vec3 WorldPointToScreenPoint(const glm::vec3& worldPoint, const runtime::RectTransform& rt);
  // A UI element's screen point turned into a board point on the game camera's ray at a distance
  // equal to `target`'s world z.
  static glm::vec3 ConvertUIToWorldPosition(const glm::vec2& uiScreenPoint, const runtime::Transform& target);
};

}  // namespace Utils
