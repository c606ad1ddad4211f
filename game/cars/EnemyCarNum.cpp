#include "game/cars/EnemyCarNum.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/board/Game.h"
#include "game/board/QuaroGameLogicManager.h"
#include "runtime/render/Camera.h"
#include "runtime/core/Core.h"
#include "runtime/render/TextEngine.h"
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
  _plates.clear();
  _quarters.assign(6, 0);
  _fullSizes.clear();
  for (int i = 0; i < 6; ++i) {
    runtime::TextMesh* label = nullptr;
    runtime::Transform* plate = nullptr;
    if (goNumbers) {
      const std::string face = std::string("number_") + CarDirectionName(static_cast<CarDirectionEnum>(i));
      if (runtime::Transform* t = goNumbers->Find(face + "/Value")) label = t->gameObject().GetComponent<runtime::TextMesh>();
      plate = goNumbers->Find(face + "/plate");
    }
    if (!label) runtime::Log::Error("EnemyCarNum: " + gameObject().name() + " has no label for face " +
                                    CarDirectionName(static_cast<CarDirectionEnum>(i)));
    _arrNumbers.emplace_back(label);
    _plates.emplace_back(plate);
    _fullSizes.push_back(label ? label->characterSize : 0.0f);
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

runtime::Transform* EnemyCarNum::Plate(CarDirectionEnum face) const {
  const int i = static_cast<int>(face);
  if (i < 0 || i >= static_cast<int>(_plates.size())) return nullptr;
  return _plates[i].Get();
}

void EnemyCarNum::SetCarNumberByCarNumberInfo(const std::string& strCardNumber) {
  for (auto& label : _arrNumbers)
    if (label) label->text = strCardNumber;
  FitLabels();
}

float EnemyCarNum::FittingSize(float widthPerSize, float plateWidth, float plateHeight) {
  const float byHeight = plateHeight * 0.85f / 0.72f;
  const float byWidth = widthPerSize > 0 ? plateWidth * 0.86f / widthPerSize : byHeight;
  return std::max(0.0f, std::min(byHeight, byWidth));
}

void EnemyCarNum::FitLabels() {
  for (size_t i = 0; i < _arrNumbers.size() && i < _plates.size(); ++i) FitLabel(i);
}

void EnemyCarNum::FitLabel(size_t i) {
  // Measured with the text engine that draws it, at the label's raster size: the width of the
  // text per unit of character size. A long number is first set narrower (down to kNarrowest of
  // its width), then smaller, so its digits stay as tall as the plate allows. A label turned a
  // quarter runs across its plate: the plate's height is its width.
  runtime::TextMesh* label = i < _arrNumbers.size() ? _arrNumbers[i].Get() : nullptr;
  runtime::Transform* plate = i < _plates.size() ? _plates[i].Get() : nullptr;
  if (!label || !plate) return;
  runtime::TextRequest request;
  request.text = label->text;
  request.font = label->font;
  request.sizePx = std::clamp(label->fontSize, 4, 256);
  const float widthPerSize = runtime::TextEngine::Current().Measure(request).x / static_cast<float>(request.sizePx);
  glm::vec3 size = plate->localScale();
  if (i < _quarters.size() && _quarters[i] % 2 == 1) std::swap(size.x, size.y);
  const float tallest = std::min(_fullSizes[i], FittingSize(0, size.x, size.y));
  const float wide = FittingSize(widthPerSize, size.x, size.y);
  const float narrow = tallest > 0 && wide < tallest ? std::max(kNarrowest, wide / tallest) : 1.0f;
  label->characterSize = std::min(_fullSizes[i], FittingSize(widthPerSize * narrow, size.x, size.y));
  label->transform().SetLocalScale({narrow, 1.0f, 1.0f});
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
  for (int i = 0; i < 6; ++i) {
    if (runtime::TextMesh* l = _arrNumbers[i].Get()) l->gameObject().SetActive(i == highest);
    if (runtime::Transform* p = _plates[i].Get()) p->gameObject().SetActive(i == highest);
  }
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
  // The label turns in its plane by quarter turns, to whichever leaves its top nearest the top of
  // the board camera's view, so it reads upright whichever way the car lies: on a car on its side
  // the number runs across the side, not along it (where an 8 would read as a lying 8). (Judged
  // from the face itself rather than from the car's heading alone.) A label keeps its turn until
  // another one is clearly better, so a car that turns slowly does not make it flicker.
  runtime::Transform& t = label->transform();
  runtime::Transform* face = t.parent();
  if (!face) return;
  const runtime::Camera* camera = nullptr;
  if (const auto* game = QuaroGameLogicManager::Instance().Game.Get()) camera = game->GameCamera.Get();
  const size_t i = static_cast<size_t>(h);
  if (i >= _quarters.size()) return;
  // The label's top for k quarter turns about the face's z, in the face's own space: up, left,
  // down, right. Each is judged by where it points on the screen: 1 straight up, -1 down.
  const glm::vec3 tops[4] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
  const glm::quat faceRotation = face->rotation();
  const glm::vec3 at = face->position();
  // The camera's matrices and rectangle once for the five points, as WorldToScreenPoint works
  // them out (it builds and inverts them for every point).
  glm::mat4 view(1.0f), projection(1.0f);
  glm::vec4 rect(0.0f);
  if (camera) {
    view = camera->worldToCameraMatrix();
    projection = camera->projectionMatrix();
    rect = camera->pixelRect();
  }
  auto onScreen = [&](const glm::vec3& world) {
    const glm::vec4 clip = projection * (view * glm::vec4(world, 1.0f));
    const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    return glm::vec2(rect.x + (clip.x / w + 1.0f) * 0.5f * rect.z, rect.y + (clip.y / w + 1.0f) * 0.5f * rect.w);
  };
  const glm::vec2 atOnScreen = camera ? onScreen(at) : glm::vec2(0);
  float score[4];
  for (int k = 0; k < 4; ++k) {
    const glm::vec3 top = faceRotation * tops[k];
    if (!camera) {
      score[k] = glm::dot(top, glm::vec3(0, 0, 1));
      continue;
    }
    const glm::vec2 d = onScreen(at + top * 0.2f) - atOnScreen;
    const float length = glm::length(d);
    score[k] = length > 1e-4f ? d.y / length : -1.0f;
  }
  int best = _quarters[i];
  for (int k = 0; k < 4; ++k)
    if (score[k] > score[best]) best = k;
  if (best != _quarters[i] && score[best] > score[_quarters[i]] + 0.1f) {
    _quarters[i] = best;
    FitLabel(i);
  }
  t.SetLocalEulerAngles(glm::vec3(0, 0, 90.0f * static_cast<float>(_quarters[i])));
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
