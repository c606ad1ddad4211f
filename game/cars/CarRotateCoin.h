#pragma once
// CarRotateCoin: the coin that spins above a coin car and follows it; it removes itself once its
// car is gone.
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class BoxCollider;
class GameObject;
}  // namespace runtime

namespace GameLogic {

class CarRotateCoin final : public runtime::Component {
public:
  float speed = 0;  // degrees per second
  runtime::Ref<runtime::GameObject> target;

  void SetTarget(runtime::GameObject* go);
  void SetSpeed(float value) { speed = value; }

  void Update() override;
  void Reflect(runtime::Fields& f) override;

private:
  runtime::Ref<runtime::BoxCollider> _boxCollider;
  bool _hadTarget = false;
};

}  // namespace GameLogic
