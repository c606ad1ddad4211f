#pragma once
// ComboTip: the combo text that rises over the board for a second after a quick merge.
#include <string>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Text;
}

namespace GameLogic {

class ComboTip final : public runtime::Component {
public:
  runtime::Ref<runtime::Text> Text;
  void SetTip(const std::string& str);
  void Update() override;
  void Reflect(runtime::Fields& f) override;
  static constexpr const char* kTemplatePath = "Prefab/Panels/ComboTip";
};

}  // namespace GameLogic
