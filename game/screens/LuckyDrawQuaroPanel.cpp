/*
 * Runs one spin of the lucky draw, from the button press to the prize screen. FreeGetCall settles
 * the prize index before anything turns, starts the pointer towards that sector and books the spin
 * at once; SpinEnded then opens the prize, asking the server first when it is cash. The close
 * button is hidden during the turn, and _spin tells whether one is still running.
 */
#include "game/screens/LuckyDrawQuaroPanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/net/RequestQuaroManager.h"
#include "game/net/S2CRecords.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/GetInfo.h"
#include "game/screens/GetQuaroPanel.h"
#include "game/screens/RewardCommon.h"
#include "game/screens/RewardHud.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace {
void ShowButton(runtime::Button* button, bool show) {
  if (button) UIUtil::SetGameObjectActive(&button->gameObject(), show);
}

// The prize screen takes a list, so a single prize is wrapped in one. Here count is the new
// balance for cash and 0 for the other prizes.
void OpenPrize(ItemType type, float addCount, float count) {
  if (UIQuaroManager* ui = reward::Ui()) ui->ShowPanel<GetQuaroPanel>(std::vector<GetInfo>{{type, addCount, count}});
}
}  // namespace

void LuckyDrawQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  _isForcePop = ObjAs<bool>(false);
  // An automatic opening must be spun before it can be left.
  if (_isForcePop) ShowButton(CloseBtn.Get(), false);
  UIUtil::AddListener(CloseBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
  UIUtil::AddListener(FreeGetBtn.Get(), reward::Call(this, &LuckyDrawQuaroPanel::FreeGetCall));
}

void LuckyDrawQuaroPanel::PanelRefresh() { RefreshProgress(); }

void LuckyDrawQuaroPanel::RefreshProgress() {
  UserQuaroManager& users = UserQuaroManager::Instance();
  const UserData* record = reward::Record();
  if (auto* slider = ScoreSlider.Get()) slider->SetValue(users.LuckyDrawScoreJinDu());
  if (auto* label = JinDu.Get()) {
    // Points left after the spins already taken: if a step were 100, a score of 250 with two spins
    // would show 50/100. The minimum below stops the label at a full step when more has been saved
    // up.
    const double points = record ? static_cast<double>(record->Score) -
                                       static_cast<double>(record->LuckyDrawCount) * UserQuaroManager::kLuckyDrawStep
                                 : 0.0;
    const auto shown = static_cast<int64_t>(std::min(points, double{UserQuaroManager::kLuckyDrawStep}));
    label->text = std::to_string(shown) + "/" + std::to_string(UserQuaroManager::kLuckyDrawStep);
  }
}

// The pointer only displays a result that is already fixed. Without a record or an earned spin, a
// tip appears and nothing is booked.
void LuckyDrawQuaroPanel::FreeGetCall() {
  UserQuaroManager& users = UserQuaroManager::Instance();
  const UserData* record = reward::Record();
  if (!record || !users.IsCanLuckyDraw()) {
    if (UIQuaroManager* ui = reward::Ui()) ui->ShowPopTip(51, {});
    return;
  }
  // A second spin waits for the first to stop: two turns at once would fight over the pointer
  // and show neither sector.
  if (_spin.IsActive()) return;
  // Without a server configuration the spin falls back to the Car2048 prize.
  const int32_t index =
      record->ConfigQuaroS2CData ? record->ConfigQuaroS2CData->GetLuckyDrawIndex() : static_cast<int32_t>(Car2048);
  ShowButton(CloseBtn.Get(), false);

  if (runtime::GameObject* pointer = ZhiZhen.Get()) {
    // The turn is added to the current rotation, so it has to begin at zero; starting where the
    // last spin stopped would end in the wrong sector.
    pointer->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    runtime::Ref<LuckyDrawQuaroPanel> self(this);
    _spin = runtime::Tweens::LocalRotate(pointer->transform(), {0, 0, SpinDegrees(index)}, kSpinTime,
                                         runtime::RotateMode::LocalAxisAdd)
                .SetEase(runtime::Ease::OutQuad)
                .OnComplete([self, index] {
                  if (auto* panel = self.Get()) panel->SpinEnded(index);
                });
  }
  // The spin counts as it starts: leaving during the turn cannot earn it twice.
  users.CountLuckyDraw();
  users.ResetScore();
  if (IRewardHud* hud = RewardHud::Get()) hud->RefreshLuckyDrawRedPoint(false);
  // Comes after the booking, so the bar already shows the spent spin while the pointer turns.
  RefreshProgress();
  // Without a pointer no tween would report its end, so the prize is given directly. It has to
  // follow the booking, because SpinEnded checks whether another spin is left.
  if (!ZhiZhen) SpinEnded(index);
}

// Shows the close button again, even after an automatic opening, since the required spin is now
// done.
void LuckyDrawQuaroPanel::SpinEnded(int32_t index) {
  ShowButton(CloseBtn.Get(), true);
  switch (index) {
    case Car2048: OpenPrize(ItemType::Car2048, 1, 0); break;
    case BombCar: OpenPrize(ItemType::BombCar, 1, 0); break;
    case DoubleCar: OpenPrize(ItemType::DoubleCar, 1, 0); break;
    case Cash:
      // The amount is known only from the answer. The callback captures nothing of this panel, so
      // the prize opens even if the panel has closed in the meantime; an answer without data opens
      // nothing.
      RequestQuaroManager::Instance().LuckyQuaroDraw([](std::shared_ptr<LuckyDrawQuaroS2C> answer) {
        if (!answer) reward::NoAnswer();
        if (!answer || !answer->resData) return;
        OpenPrize(ItemType::Gold, reward::ParseMoney(answer->resData->amount),
                  reward::ParseMoney(answer->resData->balance));
      });
      break;
    default: break;
  }
  // With another spin earned the panel stays open for it; otherwise it closes without waiting for
  // a cash answer.
  if (!UserQuaroManager::Instance().IsCanLuckyDraw()) PanelClose();
}

void LuckyDrawQuaroPanel::Reflect(runtime::Fields& f) {
  f("CloseBtn", CloseBtn);
  f("FreeGetBtn", FreeGetBtn);
  f("ZhiZhen", ZhiZhen);
  f("ScoreSlider", ScoreSlider);
  f("JinDu", JinDu);
}
