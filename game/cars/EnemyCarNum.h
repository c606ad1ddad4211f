#pragma once
// EnemyCarNum: the six number labels of a car, one per face. Only the label of the highest face
// shows, turned half a turn or not so it reads the right way up from behind the start line.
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

  // The signed angle in degrees from `from` to `to` about `axis` (positive when their cross
  // product points along the axis, zero counting as positive).
  static float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

  void LateUpdate() override;

private:
  void ChooseFace();
  void CorrectAngle();

  std::vector<runtime::Ref<runtime::TextMesh>> _arrNumbers;
  CarDirectionEnum _highestEnum = CarDirectionEnum::Left;
  CarDirectionEnum _carDirectionEnum = CarDirectionEnum::None;
  CarDirectionEnum _nearestEnum = CarDirectionEnum::Left;
  CarDirectionEnum _oldNearestEnum = CarDirectionEnum::None;
  bool _initialized = false;
  // The car's placement when the labels were last chosen: a car that has not moved keeps them.
  uint64_t _seenWorldVersion = 0;
};

}  // namespace GameLogic
