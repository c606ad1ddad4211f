#pragma once
// Right-to-left screens: a UI tree laid out for left-to-right readers, turned around for readers of
// Arabic and Urdu. Every rectangle under the root takes the mirrored place in its parent (so what a
// touch hits is what is drawn there), texts aligned left align right, rows and grids fill from the
// right, sliders and filled bars grow from the right. A node that carries KeepLeftToRight (a phone
// number, a row of digits) is put in its mirrored place but keeps the inside it was authored with.
#include "runtime/core/Component.h"

namespace runtime {

class GameObject;

// Marks a node whose content reads left to right in every language. With keepPlace the node also
// stays where it was authored (the dialling code before the phone number, in one row).
class KeepLeftToRight final : public Component {
public:
  bool keepPlace = false;
  void Reflect(Fields& f) override;
};

// Remembers on the root whether its tree is mirrored, so mirroring twice is no mirroring.
class MirroredLayout final : public Component {
public:
  bool mirrored = false;
  void Reflect(Fields& f) override;
};

// Lays the tree under `root` out for the reading direction; does nothing when it already is.
void SetLayoutRightToLeft(GameObject& root, bool rightToLeft);
bool IsLayoutRightToLeft(const GameObject& root);

}  // namespace runtime
