/*
 * Takes a player from typing withdrawal details to the request itself and shows how it ended. The
 * panels hand details on through the player record: an entry panel checks its input and stores it
 * with UserQuaroManager before showing the confirmation, which copies the stored details when it
 * is initialised. The chosen channel decides whether an e-mail or a phone number is asked for, and
 * whether a name is required. Confirming sends the request; its answer leads to the success
 * message, to a refusal tip followed by the cash panel, or back to the confirmation when no answer
 * came.
 */
#include "game/screens/AccountPanels.h"

#include <cmath>
#include <string>

#include "game/base/TableNumbers.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/S2CRecords.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/GoldGetQuaroPanel.h"
#include "game/screens/RewardCommon.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace {
UserQuaroManager& Users() { return UserQuaroManager::Instance(); }

// A null field is skipped, so callers can pass Ref::Get() results without checking them first.
void Show(runtime::InputField* field, bool show) {
  if (field) UIUtil::SetGameObjectActive(&field->gameObject(), show);
}

std::string TextOf(const runtime::Ref<runtime::InputField>& field) { return field ? field->text() : std::string(); }

// Writes without notifying, so a refill from the record does not pass for an edit by the player.
void Fill(runtime::InputField* field, const std::string& text) {
  if (field) field->SetTextWithoutNotify(text);
}

// A channel the country does not offer (details kept from a record made in another country) shows
// the picture of the free-text channel; a country without pictures of its own (one the game does
// not list) the general ones of its channel kind.
std::string ChannelPicture(int32_t channel) {
  // Channels count from 0 but their pictures from 1: for country code XX, channel 0 asks for
  // pay_XX1 and, when that sprite is not found, for pay_any1. A negative index, or one equal to
  // the channel count, already falls outside the list.
  if (channel < 0 || channel >= Users().GetChannelTypeCount()) return "Atlas/PaysChannel/pay_other";
  const std::string own = "Atlas/PaysChannel/pay_" + Users().GetChannelTypeCountryCode() + std::to_string(channel + 1);
  if (runtime::Sprite::Find(own)) return own;
  return "Atlas/PaysChannel/pay_any" + std::to_string(channel + 1);
}

// When the sprite cannot be loaded, the image keeps the picture it had.
void SetSprite(runtime::Image* image, const std::string& path) {
  if (!image) return;
  if (auto sprite = ResourceQuaroManager::Instance().GetSprite(path)) image->SetSprite(sprite);
}

void SaveOnIOS() {
  if (SdkManager::IsIOS) Users().SaveData();
}
}  // namespace

// --- account entry ---

void UserInfoQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  UIUtil::AddListener(GetBtn.Get(), reward::Call(this, &UserInfoQuaroPanel::GetCall));
  UIUtil::AddListener(CloseBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
  UIUtil::AddListener(ChannelInfoBtn.Get(), [] {
    if (UIQuaroManager* ui = reward::Ui()) ui->ShowPanel<ChannelInfoQuaroPanel>();
  });
}

// The stored channel must be read before ShowFields, which picks the visible fields from _getType.
// Without stored details _getType keeps its current value, 0 on a new panel.
void UserInfoQuaroPanel::PanelRefresh() {
  const UserData* record = reward::Record();
  if (record && record->UserQuaroInfo) _getType = record->UserQuaroInfo->ChannelType;
  ShowFields();
  Fill(InputAreaNumber.Get(), "+" + Users().PhoneAreaNumber);
  const int32_t n = Users().GetChannelTypeCount();
  runtime::Ref<UserInfoQuaroPanel> self(this);
  for (size_t i = 0; i < Toggles.size(); ++i) {
    runtime::Toggle* toggle = Toggles[i].Get();
    if (!toggle) continue;
    const auto index = static_cast<int32_t>(i);
    // Set without notifying: on a repeated refresh the toggles still carry listeners, and
    // ChannelChanged would overwrite _getType while this loop compares against it.
    toggle->SetIsOnWithoutNotify(index == _getType);
    // With 3 channels, toggles 0 to 2 are shown and set up, and the rest are hidden and get no
    // listener.
    toggle->gameObject().SetActive(index < n);
    if (index >= n) continue;
    if (runtime::Transform* bg = toggle->transform().Find("Background"))
      SetSprite(bg->gameObject().GetComponent<runtime::Image>(), ChannelPicture(index));
    // Clearing first keeps repeated refreshes from stacking listeners, which would run
    // ChannelChanged several times per tap.
    toggle->onValueChanged.RemoveAllListeners();
    // The listener holds a Ref rather than this, and does nothing once the panel is gone.
    toggle->onValueChanged.AddListener([self](bool) {
      if (auto* panel = self.Get()) panel->ChannelChanged();
    });
  }
}

// Runs for a toggle going off as well as for one going on, so it ignores the event's value and
// scans the offered toggles again. If two are on for a moment during a switch, the higher index
// wins; if none is on, the type is 0.
void UserInfoQuaroPanel::ChannelChanged() {
  _getType = 0;
  const int32_t n = Users().GetChannelTypeCount();
  for (size_t i = 0; i < Toggles.size() && static_cast<int32_t>(i) < n; ++i) {
    runtime::Toggle* toggle = Toggles[i].Get();
    if (toggle && toggle->isOn()) {
      _getType = static_cast<int32_t>(i);
      ShowFields();
    }
  }
}

// Derives both flags from _getType, so it has to follow a change of the type. E-mail and phone
// exclude each other: an e-mail channel hides the area code and number, any other hides the
// e-mail. The name field stays visible either way, and _isName only decides whether GetCall
// insists on it.
void UserInfoQuaroPanel::ShowFields() {
  _isEmail = Users().IsUserEmail(_getType);
  _isName = Users().IsUserName(_getType);
  const UserData* record = reward::Record();
  if (record && record->UserQuaroInfo) {
    Fill(InputEmail.Get(), record->UserQuaroInfo->UserEmail);
    Fill(InputNumber.Get(), record->UserQuaroInfo->PhoneNumber);
    Fill(InputName.Get(), record->UserQuaroInfo->UserName);
  }
  Show(InputAreaNumber.Get(), !_isEmail);
  Show(InputNumber.Get(), !_isEmail);
  Show(InputEmail.Get(), _isEmail);
}

void UserInfoQuaroPanel::GetCall() {
  UIQuaroManager* ui = reward::Ui();
  const UserData* record = reward::Record();
  const std::string name = TextOf(InputName);
  const std::string email = TextOf(InputEmail);
  const std::string phone = TextOf(InputNumber);
  int32_t tip = 0;
  // The first failing check picks the single tip shown: name, then whichever of e-mail or phone
  // the channel uses. A 1-character name gives tip 95 if a name is required; a 4-character phone
  // number gives 96, while 5 characters pass.
  if (_isName && reward::CharacterCount(name) < kMinName) tip = 95;
  else if (_isEmail && reward::CharacterCount(email) < kMinEmail) tip = 106;
  else if (!_isEmail && reward::CharacterCount(phone) < kMinPhone) tip = 96;
  if (tip != 0) {
    if (ui) ui->ShowPopTip(tip, {});
    return;
  }
  if (!record) return;
  // All three texts are stored, including the one whose field is hidden; ChannelType later tells
  // the confirmation which of them to show.
  UserQuaroInfo info;
  info.UserName = name;
  info.PhoneNumber = phone;
  info.UserEmail = email;
  info.ChannelType = _getType;
  // Store before showing the confirmation, because that panel takes its details from the record.
  UserQuaroManager::Instance().SetAccountDetails(info);
  if (ui) ui->ShowPanel<UserInfoSureQuaroPanel>();
  PanelClose();
  SaveOnIOS();
}

void UserInfoQuaroPanel::Reflect(runtime::Fields& f) {
  f("GetBtn", GetBtn);
  f("CloseBtn", CloseBtn);
  f("ChannelInfoBtn", ChannelInfoBtn);
  f("InputName", InputName);
  f("InputEmail", InputEmail);
  f("InputAreaNumber", InputAreaNumber);
  f("InputNumber", InputNumber);
  f("Toggles", Toggles);
}

// --- free-form details ---

void ChannelInfoQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  UIUtil::AddListener(GetBtn.Get(), reward::Call(this, &ChannelInfoQuaroPanel::GetCall));
  UIUtil::AddListener(CloseBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
}

void ChannelInfoQuaroPanel::PanelRefresh() {
  const UserData* record = reward::Record();
  Fill(InputInfo.Get(), record && record->UserQuaroInfo ? record->UserQuaroInfo->ExtInfo : std::string());
}

void ChannelInfoQuaroPanel::GetCall() {
  UIQuaroManager* ui = reward::Ui();
  const UserData* record = reward::Record();
  const std::string text = TextOf(InputInfo);
  // The limit itself is refused: 4 characters bring up the tip, 5 are accepted.
  if (reward::CharacterCount(text) <= kMaxRefused) {
    if (ui) ui->ShowPopTip(120, {});
    return;
  }
  if (!record) return;
  UserQuaroManager::Instance().SetAccountExtInfo(text);
  if (ui) ui->ShowPanel<UserInfoSureQuaroPanel>();
  PanelClose();
  // The account entry may still be open underneath, as its button leads here; it is hidden so that
  // only the confirmation remains.
  if (ui && ui->IsOpenUIPanel<UserInfoQuaroPanel>()) ui->HidePanel<UserInfoQuaroPanel>();
}

void ChannelInfoQuaroPanel::Reflect(runtime::Fields& f) {
  f("GetBtn", GetBtn);
  f("CloseBtn", CloseBtn);
  f("InputInfo", InputInfo);
}

// --- confirmation ---

std::string UserInfoSureQuaroPanel::DetailsText(const UserQuaroInfo& info) {
  // Free text is shown only when name, e-mail and phone are all empty; a single filled one takes
  // precedence over ExtInfo.
  if (info.UserName.empty() && info.UserEmail.empty() && info.PhoneNumber.empty()) return info.ExtInfo;
  if (Users().IsUserEmail(info.ChannelType))
    return info.UserName.empty() ? info.UserEmail : info.UserName + "\n" + info.UserEmail;
  // The area code is kept without its plus sign, so a named holder Ann with area code 44 and
  // number 12345 reads "Ann", then "+44-12345" on the next line.
  const std::string phone = Users().PhoneAreaNumber + "-" + info.PhoneNumber;
  return info.UserName.empty() ? phone : info.UserName + "\n+" + phone;
}

std::string UserInfoSureQuaroPanel::ChannelSprite(const UserQuaroInfo& info) {
  // The same test as in DetailsText, so the picture and the text agree on whether these are
  // free-form details.
  if (info.UserName.empty() && info.UserEmail.empty() && info.PhoneNumber.empty()) return "Atlas/PaysChannel/pay_other";
  return ChannelPicture(info.ChannelType);
}

void UserInfoSureQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  // Takes a copy, so the panel goes on showing the details it was opened with even if the record
  // changes later.
  if (const UserData* record = reward::Record()) userQuaroInfo = record->UserQuaroInfo;
  UIUtil::AddListener(GetBtn.Get(), reward::Call(this, &UserInfoSureQuaroPanel::GetCall));
  UIUtil::AddListener(ReEnterBtn.Get(), reward::Call(this, &UserInfoSureQuaroPanel::ReEnterCall));
  UIUtil::AddListener(CloseBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
}

void UserInfoSureQuaroPanel::PanelRefresh() {
  // Without stored details an empty set stands in, which gives an empty text and the free-text
  // channel's picture.
  const UserQuaroInfo info = userQuaroInfo.value_or(UserQuaroInfo{});
  if (auto* tip = Tip.Get()) tip->text = DetailsText(info);
  SetSprite(Image.Get(), ChannelSprite(info));
}

void UserInfoSureQuaroPanel::ReEnterCall() {
  if (UIQuaroManager* ui = reward::Ui()) ui->ShowPanel<UserInfoQuaroPanel>();
  PanelClose();
}

void UserInfoSureQuaroPanel::GetCall() {
  runtime::Ref<UserInfoSureQuaroPanel> self(this);
  // The answer may arrive after the panel has gone, hence the Ref. Only a refusal, an answer that
  // is not Accepted, goes on to the tip and the return to the cash panel below.
  RequestQuaroManager::Instance().GoldQuaroGet([self](std::shared_ptr<GoldGetQuaroS2C> answer) {
    if (answer && answer->Accepted()) {
      ShowWithdrawalSuccess();
      return;
    }
    if (!answer) {
      reward::NoAnswer();  // the form stays: nothing was asked of the server yet, as far as anyone knows
      return;
    }
    UIQuaroManager* ui = reward::Ui();
    if (ui) ui->ShowPopTip(2, {});
    if (auto* panel = self.Get()) panel->PanelClose();
    // The cash panel needs the reward tiers, so they are requested first. Whether it is open is
    // checked again when they arrive, since it may have been opened during the wait; without tiers
    // nothing is shown.
    if (ui && !ui->IsOpenUIPanel<GoldGetQuaroPanel>()) {
      RequestQuaroManager::Instance().GoldRewardInfo([](std::shared_ptr<GoldRewardQuaroS2C> tiers) {
        UIQuaroManager* ui = reward::Ui();
        if (ui && tiers && !ui->IsOpenUIPanel<GoldGetQuaroPanel>()) ui->ShowPanel<GoldGetQuaroPanel>(tiers);
      });
    }
  });
}

void UserInfoSureQuaroPanel::Reflect(runtime::Fields& f) {
  f("GetBtn", GetBtn);
  f("CloseBtn", CloseBtn);
  f("ReEnterBtn", ReEnterBtn);
  f("Image", Image);
  f("Tip", Tip);
}

// --- success ---

void GoldGetSuccessQuaroPanel::PanelInit() {
  BasePanel::PanelInit();
  UIUtil::AddListener(SureBtn.Get(), reward::Call<BasePanel>(this, &BasePanel::PanelClose));
}

void GoldGetSuccessQuaroPanel::PanelRefresh() {
  const UserData* record = reward::Record();
  // Reads the balance from the record at refresh time, in cents, and shows that of 0 cents if
  // there is no record.
  if (auto* count = Count.Get()) count->text = UIUtil::GoldFormat(TableNumbers::CentsText(record ? record->Gold.cents : 0));
}

void GoldGetSuccessQuaroPanel::Reflect(runtime::Fields& f) {
  f("SureBtn", SureBtn);
  f("Count", Count);
}
