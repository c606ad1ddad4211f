/*
 * Runs the settings, rating and first-play guide panels. Each PanelInit ties buttons to methods
 * through callbacks that hold a Ref to the panel. The settings panel keeps no copy of its
 * switches: a press changes the player record through UserQuaroManager, and SetButton redraws from
 * that record. The rating panel does keep its chosen star, which SureCall weighs against a
 * configured threshold. The guide lets play begin and, on its first finish, asks the server for
 * the new-player gift.
 */
#include "game/screens/SettingsScreens.h"

#include <memory>
#include <string>

#include "game/records/ConfigQuaroS2CData.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/LevelResultScreens.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace {
const UserData* Record() { return UserQuaroManager::Instance().Record(); }

// A path that yields no sprite leaves the old picture in place.
void SetSprite(runtime::Button* button, const std::string& path) {
  if (!button) return;
  if (auto* image = button->gameObject().GetComponent<runtime::Image>())
    if (auto sprite = ResourceQuaroManager::Instance().GetSprite(path)) image->SetSprite(sprite);
}

template <class P>
std::function<void()> Call(P* panel, void (P::*method)()) {
  // The action holds a Ref rather than the bare pointer, so a press after the panel is gone does
  // nothing.
  runtime::Ref<P> self(panel);
  return [self, method] {
    if (P* p = self.Get()) (p->*method)();
  };
}
}  // namespace

void SettingQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  // BasePanel is named outright because the panel pointer and the base-class method would
  // otherwise deduce two different types for P.
  UIUtil::AddListener(CloseBtn.Get(), Call<BasePanel>(this, &BasePanel::PanelClose));
  UIUtil::AddListener(ReplayBtn.Get(), Call(this, &SettingQuaroPanel::ReplayCall));
  UIUtil::AddListener(AudioSwitchBtn.Get(), Call(this, &SettingQuaroPanel::AudioSwitchCall));
  UIUtil::AddListener(VibrateSwitchBtn.Get(), Call(this, &SettingQuaroPanel::VibrateSwitchCall));
}

void SettingQuaroPanel::PanelRefresh() {
  if (auto* id = Id.Get()) id->text = "Player";
  if (auto* level = Level.Get()) level->text = "LV." + std::to_string(Record() ? Record()->Level : 1);
  SetButton();
}

void SettingQuaroPanel::ReplayCall() {
  if (auto* ui = UIQuaroManager::Instance()) ui->ShowPanel<ReplayQuaroPanel>();
}

void SettingQuaroPanel::AudioSwitchCall() {
  const UserData* data = Record();
  if (!data) return;
  UserQuaroManager::Instance().SetSoundOn(!data->IsOnAudio);  // one switch for effects and music
  // Read after the setter, so the music follows the new setting rather than the old one.
  if (data->IsOnBGM) AudioQuaroManager::Instance().PlayBGM();
  else AudioQuaroManager::Instance().StopBGM();
  SetButton();
}

void SettingQuaroPanel::VibrateSwitchCall() {
  const UserData* data = Record();
  if (!data) return;
  UserQuaroManager::Instance().SetVibrateOn(!data->IsVibrate);
  SetButton();
}

// Without a record both switches are drawn as closed and their open icons are hidden.
void SettingQuaroPanel::SetButton() {
  const UserData* data = Record();
  const bool vibrate = data && data->IsVibrate;
  const bool audio = data && data->IsOnAudio;
  SetSprite(VibrateSwitchBtn.Get(), std::string("Atlas/SettingPanel/") + (vibrate ? "open" : "close"));
  SetSprite(AudioSwitchBtn.Get(), std::string("Atlas/SettingPanel/") + (audio ? "open" : "close"));
  UIUtil::SetGameObjectActive(VibrateOpenIcon.Get(), vibrate);
  UIUtil::SetGameObjectActive(AudioOpenIcon.Get(), audio);
}

void SettingQuaroPanel::Reflect(runtime::Fields& f) {
  f("CloseBtn", CloseBtn);
  f("ReplayBtn", ReplayBtn);
  f("AudioSwitchBtn", AudioSwitchBtn);
  f("AudioOpenIcon", AudioOpenIcon);
  f("VibrateSwitchBtn", VibrateSwitchBtn);
  f("VibrateOpenIcon", VibrateOpenIcon);
  f("Id", Id);
  f("Level", Level);
}

void AppraiseQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  UIUtil::AddListener(CloseBtn.Get(), Call<BasePanel>(this, &BasePanel::PanelClose));
  UIUtil::AddListener(SureBtn.Get(), Call(this, &AppraiseQuaroPanel::SureCall));
  runtime::Ref<AppraiseQuaroPanel> self(this);
  // The index is captured by value, which gives each star's action its own 0-based number.
  for (size_t i = 0; i < StarsBtn.size(); ++i)
    UIUtil::AddListener(
        StarsBtn[i].Get(),
        [self, i] {
          if (self) self->ClickStar(static_cast<int32_t>(i));
        },
        false);
}

void AppraiseQuaroPanel::PanelRefresh() {
  // Drops any earlier choice, so a refreshed panel starts with no star lit.
  ClickStar(-1);
  SetSureBtn();
}

// Stars up to and including the index are lit: 2 lights stars 0, 1 and 2, and -1 lights none.
void AppraiseQuaroPanel::ClickStar(int32_t count) {
  _starCount = count;
  for (size_t i = 0; i < StarsBtn.size(); ++i)
    SetSprite(StarsBtn[i].Get(),
              std::string("Atlas/AppraisePanel/") + (static_cast<int32_t>(i) <= count ? "star" : "starBg"));
  SetSureBtn();
}

void AppraiseQuaroPanel::SetSureBtn() {
  SetSprite(SureBtn.Get(), std::string("Atlas/AppraisePanel/") + (_starCount < 0 ? "btn_hui" : "btn"));
}

void AppraiseQuaroPanel::SureCall() {
  PanelClose();
  const UserData* data = Record();
  // Without a record or a server config, the threshold is the one a default-constructed config
  // carries.
  const int32_t b2 = data && data->ConfigQuaroS2CData ? data->ConfigQuaroS2CData->B2 : ConfigQuaroS2CData{}.B2;
  // The index is 0-based, so one is added to get a number of stars: with B2 at 4, index 3 gives 4
  // and opens the review, while index 2 gives 3 and does not.
  if (_starCount + 1 >= b2) SdkManager::Instance().toReview();
}

void AppraiseQuaroPanel::Reflect(runtime::Fields& f) {
  f("StarsBtn", StarsBtn);
  f("CloseBtn", CloseBtn);
  f("SureBtn", SureBtn);
}

void GuideQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  UIUtil::AddListener(Start.Get(), Call(this, &GuideQuaroPanel::ClickCall));
}

void GuideQuaroPanel::ClickCall() {
  // Set before the checks below, so play is enabled even with no record or with the guide already
  // done.
  GameLogic::QuaroGameLogicManager::Instance().CanPlay = true;
  const UserData* data = Record();
  if (!data || data->GuideIndex != 0) return;
  UserQuaroManager::Instance().FinishGuide();
  PanelClose();
  RequestQuaroManager::Instance().NewPeopleRewardQuaroGet([](std::shared_ptr<NewPeopleRewardGetS2C> answer) {
    // The gift popup opens on a successful answer alone; by then this panel has been told to
    // close, so the callback uses nothing of it.
    if (!answer || !answer->IsSuccess()) return;
    if (auto* ui = UIQuaroManager::Instance()) ui->ShowPanel("NewPeoplePopupQuaroPanel", answer, {});
  });
}

void GuideQuaroPanel::Reflect(runtime::Fields& f) { f("Start", Start); }
