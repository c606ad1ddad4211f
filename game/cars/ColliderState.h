#pragma once
// ColliderState: saves the trigger flag of every collider of a car and gives the flags back (a
// flying or waiting car passes through everything in between).
#include <cstdint>
#include <map>
#include <optional>

#include "runtime/core/Component.h"

namespace GameLogic {

class ColliderState final : public runtime::Component {
public:
  // Collider instance id -> its saved trigger flag; none before the first save.
  std::optional<std::map<uint64_t, bool>> ColliderDic;

  // Every collider of the node and below keeps its flag here and becomes a trigger.
  void SaveCollider();
  // Every saved collider gets its flag back; one not saved is logged and keeps its flag.
  void RecoverCollider();
};

}  // namespace GameLogic
