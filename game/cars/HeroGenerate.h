#pragma once
// HeroGenerate: builds the hero car of a type behind the start line and slides it into place.
#include <cstdint>

#include "game/cars/BaseGenerate.h"
#include "game/cars/HeroCarType.h"
#include "runtime/tween/Tween.h"

namespace runtime {
class GameObject;
}

namespace GameLogic {

class HeroGenerate : public BaseGenerate {
public:
  // Replaces a waiting hero of another type, or makes the first one; nothing while a hero slides
  // in, is held, drives, or is already of that type.
  void spawn(HeroCarType carType);
  // A number from the hero pool, uniformly; 4 (logged) when the pool is empty.
  int32_t GetRandomCarNumber() const;
  void SetHeroCarTextureByRandomHeroCarNumber(runtime::GameObject& car, int32_t& carNumber) const;

private:
  runtime::Sequence _appearingSeq;
};

}  // namespace GameLogic
