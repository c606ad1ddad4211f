#include "game/ui/BasePanel.h"

#include "game/ui/UIQuaroManager.h"
#include "runtime/core/Ref.h"
#include "runtime/core/Transform.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Image.h"

namespace {
// The dimmer behind a dialog: black at 60 %.
constexpr glm::vec4 kDimmer{0.0f, 0.0f, 0.0f, 0.6f};
}  // namespace

runtime::Transform* BasePanel::MainNode() const {
  for (runtime::Transform* child : transform().Children())
    if (child->gameObject().name() == "main" && !child->gameObject().IsDestroyPending()) return child;
  return nullptr;
}

void BasePanel::PanelInit() {
  if (!PlayAnimator()) return;
  if (IsChangeAlpha())
    if (auto* image = gameObject().GetComponent<runtime::Image>()) image->color = kDimmer;
  if (runtime::Transform* main = MainNode()) {
    main->SetLocalScale(glm::vec3(0.0f));
    runtime::Tweens::Scale(*main, 1.0f, kAnimationTime).SetEase(runtime::Ease::OutBack);
  }
}

void BasePanel::PanelHide() {
  if (HideAction) HideAction();
}

void BasePanel::PanelClose() {
  runtime::Transform* main = PlayAnimator() ? MainNode() : nullptr;
  if (!main) {
    if (auto* ui = UIQuaroManager::Instance()) ui->HidePanel(PanelName);
    return;
  }
  // The panel may be closed another way while it shrinks: the tween finds it gone, or the
  // manager no longer has it registered, and the second close is only logged.
  runtime::Ref<BasePanel> self(this);
  runtime::Tweens::Scale(*main, 0.0f, kAnimationTime)
      .SetEase(runtime::Ease::InBack)
      .OnComplete([self] {
        if (!self) return;
        if (auto* ui = UIQuaroManager::Instance()) ui->HidePanel(self->PanelName);
      });
}
