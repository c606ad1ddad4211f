#pragma once
// The account details of a withdrawal: the entry (payment channel, name, e-mail or phone), the
// free-form entry for a channel outside the list, the confirmation that withdraws, and the success
// message. The details are the player's own: they stay in the player record and go to the server
// only inside the withdrawal; nothing here writes them to a log or a pop tip.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/records/UserQuaroInfo.h"
#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Button;
class Image;
class InputField;
class Text;
class Toggle;
}  // namespace runtime

class UserInfoQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "UserInfoQuaroPanel";
  // Shortest details accepted (characters).
  static constexpr std::size_t kMinName = 2;
  static constexpr std::size_t kMinEmail = 6;
  static constexpr std::size_t kMinPhone = 5;

  runtime::Ref<runtime::Button> GetBtn, CloseBtn, ChannelInfoBtn;
  runtime::Ref<runtime::InputField> InputName, InputEmail, InputAreaNumber, InputNumber;
  std::vector<runtime::Ref<runtime::Toggle>> Toggles;

  void PanelInit() override;
  void PanelRefresh() override;
  void ChannelChanged();
  void GetCall();

  int32_t GetType() const { return _getType; }
  bool IsEmail() const { return _isEmail; }
  bool IsName() const { return _isName; }
  void Reflect(runtime::Fields& f) override;

private:
  void ShowFields();

  int32_t _getType = 0;
  bool _isEmail = false;
  bool _isName = false;
};

class ChannelInfoQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "ChannelInfoQuaroPanel";
  // Free-form details need more than this many characters.
  static constexpr std::size_t kMaxRefused = 4;

  runtime::Ref<runtime::Button> GetBtn, CloseBtn;
  runtime::Ref<runtime::InputField> InputInfo;

  void PanelInit() override;
  void PanelRefresh() override;
  void GetCall();
  void Reflect(runtime::Fields& f) override;
};

class UserInfoSureQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "UserInfoSureQuaroPanel";

  runtime::Ref<runtime::Button> GetBtn, CloseBtn, ReEnterBtn;
  runtime::Ref<runtime::Image> Image;
  runtime::Ref<runtime::Text> Tip;

  void PanelInit() override;
  void PanelRefresh() override;
  void GetCall();
  void ReEnterCall();
  void Reflect(runtime::Fields& f) override;

  // The details as the confirmation shows them, and the channel picture.
  static std::string DetailsText(const UserQuaroInfo& info);
  static std::string ChannelSprite(const UserQuaroInfo& info);

private:
  std::optional<UserQuaroInfo> userQuaroInfo;
};

class GoldGetSuccessQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "GoldGetSuccessQuaroPanel";

  runtime::Ref<runtime::Button> SureBtn;
  runtime::Ref<runtime::Text> Count;

  void PanelInit() override;
  void PanelRefresh() override;
  void Reflect(runtime::Fields& f) override;
};
