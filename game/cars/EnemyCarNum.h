#pragma once
// EnemyCarNum: the six number labels of a car, one per face, each on its plate. Only the label
// and plate of the highest face show, the label turned in its plane by quarter turns so it reads
// upright from behind the start line, whichever way the car lies. A label is set narrower, then
// smaller, when its number would run past its plate (across the plate when it is turned a quarter).
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class TextMesh;
class Transform;
}  // namespace runtime

namespace GameLogic {

enum class CarDirectionEnum : int32_t { None = -1, Left = 0, Right = 1, Top = 2, Bottom = 3, Front = 4, Back = 5 };
const char* CarDirectionName(CarDirectionEnum face);

class EnemyCarNum final : public runtime::Component {
public:
  float angle = 0;
  runtime::Ref<runtime::Transform> goNumbers;

  // Once; finds "numbers/number_<Face>/Value" for the six faces.
  void Init();
  // Writes the number on every label when it is on the ladder; leaves them alone otherwise.
  void SetCarNumber(int32_t carNumber);
  void SetCarNumberByCarNumberInfo(const std::string& strCardNumber);

  CarDirectionEnum HighestFace() const { return _highestEnum; }
  CarDirectionEnum NearestFace() const { return _nearestEnum; }
  runtime::TextMesh* Label(CarDirectionEnum face) const;
  // The plate behind a face's label ("number_<Face>/plate"); none when the car has no plates.
  runtime::Transform* Plate(CarDirectionEnum face) const;
  // The largest size of the face's text that fits its plate: the plate's width and height, less a
  // margin, for text whose width at size 1 is `widthPerSize` (digits stand about 0.72 of a size tall).
  static float FittingSize(float widthPerSize, float plateWidth, float plateHeight);
  // The narrowest a label's text is set (its x scale) before it is made smaller instead.
  static constexpr float kNarrowest = 0.62f;

  // The signed angle in degrees from `from` to `to` about `axis` (positive when their cross
  // product points along the axis, zero counting as positive).
  static float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

  void LateUpdate() override;

private:
  void ChooseFace();
  void CorrectAngle();
  void FitLabels();
  void FitLabel(size_t i);

  std::vector<runtime::Ref<runtime::TextMesh>> _arrNumbers;
  std::vector<runtime::Ref<runtime::Transform>> _plates;
  // Each label's size as the template made it: the largest it may be.
  std::vector<float> _fullSizes;
  // How many quarter turns (0..3) each label is turned in its plane.
  std::vector<int> _quarters;
  CarDirectionEnum _highestEnum = CarDirectionEnum::Left;
  CarDirectionEnum _carDirectionEnum = CarDirectionEnum::None;
  CarDirectionEnum _nearestEnum = CarDirectionEnum::Left;
  CarDirectionEnum _oldNearestEnum = CarDirectionEnum::None;
  bool _initialized = false;
  // The car's placement when the labels were last chosen: a car that has not moved keeps them.
  uint64_t _seenWorldVersion = 0;
};

}  // namespace GameLogic
