#include "game/cars/EnemyCarNum.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/board/QuaroGameLogicManager.h"
#include "runtime/core/Core.h"
#include "runtime/render/TextMesh.h"

namespace GameLogic {

const char* CarDirectionName(CarDirectionEnum face) {
  switch (face) {
    case CarDirectionEnum::Left: return "Left";
    case CarDirectionEnum::Right: return "Right";
    case CarDirectionEnum::Top: return "Top";
    case CarDirectionEnum::Bottom: return "Bottom";
    case CarDirectionEnum::Front: return "Front";
    case CarDirectionEnum::Back: return "Back";
    case CarDirectionEnum::None: break;
  }
  return "None";
}

void EnemyCarNum::Init() {
  if (_initialized) return;
  _highestEnum = CarDirectionEnum::Left;
  _carDirectionEnum = CarDirectionEnum::None;
  _nearestEnum = CarDirectionEnum::Left;
  _oldNearestEnum = CarDirectionEnum::None;
  goNumbers = transform().Find("numbers");
  _arrNumbers.clear();
  for (int i = 0; i < 6; ++i) {
    runtime::TextMesh* label = nullptr;
    if (goNumbers) {
      const std::string path = std::string("number_") + CarDirectionName(static_cast<CarDirectionEnum>(i)) + "/Value";
      if (runtime::Transform* t = goNumbers->Find(path)) label = t->gameObject().GetComponent<runtime::TextMesh>();
    }
    if (!label) runtime::Log::Error("EnemyCarNum: " + gameObject().name() + " has no label for face " +
                                    CarDirectionName(static_cast<CarDirectionEnum>(i)));
    _arrNumbers.emplace_back(label);
  }
  _initialized = true;
}

runtime::TextMesh* EnemyCarNum::Label(CarDirectionEnum face) const {
  const int i = static_cast<int>(face);
  if (i < 0 || i >= static_cast<int>(_arrNumbers.size())) return nullptr;
  return _arrNumbers[i].Get();
}

void EnemyCarNum::SetCarNumber(int32_t carNumber) {
  const auto* numbers = QuaroGameLogicManager::Instance().CarNumberManager.get();
  if (numbers && numbers->GetCarNumberInfo(carNumber)) SetCarNumberByCarNumberInfo(std::to_string(carNumber));
}

void EnemyCarNum::SetCarNumberByCarNumberInfo(const std::string& strCardNumber) {
  for (auto& label : _arrNumbers)
    if (label) label->text = strCardNumber;
}

float EnemyCarNum::SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  const float lengths = glm::length(from) * glm::length(to);
  if (lengths < 1e-15f) return 0;
  const float cosine = std::clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f);
  const float degrees = glm::degrees(std::acos(cosine));
  return glm::dot(glm::cross(from, to), axis) >= 0 ? degrees : -degrees;
}

void EnemyCarNum::ChooseFace() {
  // Label 0 is measured at its own node, the others at their face node.
  auto height = [&](int i) -> float {
    runtime::TextMesh* l = _arrNumbers[i].Get();
    if (!l) return -INFINITY;
    runtime::Transform& t = l->transform();
    return (i == 0 || !t.parent()) ? t.position().y : t.parent()->position().y;
  };
  auto depth = [&](int i) -> float {
    runtime::TextMesh* l = _arrNumbers[i].Get();
    if (!l) return INFINITY;
    runtime::Transform& t = l->transform();
    return (i == 0 || !t.parent()) ? t.position().z : t.parent()->position().z;
  };
  int highest = 0, nearest = 0;
  float best = height(0), bestZ = depth(0);
  for (int i = 1; i < 6; ++i) {
    const float y = height(i);
    if (y > best) best = y, highest = i;
    const float z = depth(i);
    if (z < bestZ) bestZ = z, nearest = i;
  }
  _highestEnum = static_cast<CarDirectionEnum>(highest);
  _nearestEnum = static_cast<CarDirectionEnum>(nearest);
  if (_highestEnum == _carDirectionEnum && _nearestEnum == _oldNearestEnum) return;
  _carDirectionEnum = _highestEnum;
  _oldNearestEnum = _nearestEnum;
  for (int i = 0; i < 6; ++i)
    if (runtime::TextMesh* l = _arrNumbers[i].Get()) l->gameObject().SetActive(i == highest);
}

void EnemyCarNum::CorrectAngle() {
  runtime::TextMesh* label = Label(_highestEnum);
  if (!label) return;
  const glm::vec3 up(0, 1, 0);
  const auto h = _highestEnum;
  if (h == CarDirectionEnum::Front || h == CarDirectionEnum::Back)
    angle = SignedAngle(transform().up(), {1, 0, 0}, up);
  else
    angle = SignedAngle(transform().forward(), {0, 0, 1}, up);
  const float a = angle;
  glm::vec3 euler(0.0f);
  switch (h) {
    case CarDirectionEnum::Left: euler = (-180 < a && a < 0) ? glm::vec3(0, 0, 180) : glm::vec3(0); break;
    case CarDirectionEnum::Right: euler = (0 < a && a < 180) ? glm::vec3(0, 0, 180) : glm::vec3(0); break;
    case CarDirectionEnum::Top: euler = (-90 < a && a < 90) ? glm::vec3(0, 0, 180) : glm::vec3(0); break;
    case CarDirectionEnum::Bottom: euler = (-90 < a && a < 90) ? glm::vec3(0, 180, 0) : glm::vec3(0, 180, 180); break;
    case CarDirectionEnum::Front: euler = (-180 < a && a < 0) ? glm::vec3(0, 0, 180) : glm::vec3(0); break;
    case CarDirectionEnum::Back: euler = (-180 < a && a < 0) ? glm::vec3(0, 0, -180) : glm::vec3(0); break;
    case CarDirectionEnum::None: return;
  }
  label->transform().SetLocalEulerAngles(euler);
}

void EnemyCarNum::LateUpdate() {
  if (!_initialized || _arrNumbers.size() != 6) return;
  // Which face is highest and nearest, and the angle of its label, follow from the car's
  // placement alone: a car at rest has nothing to do.
  const uint64_t version = transform().WorldVersion();
  if (version == _seenWorldVersion) return;
  _seenWorldVersion = version;
  ChooseFace();
  CorrectAngle();
}

}  // namespace GameLogic
