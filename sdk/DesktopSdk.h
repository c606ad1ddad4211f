#pragma once
// The desktop SDK: the desktop's stand-in for the device's native part. It registers itself as the
// native class "com.norvik.pelmo.Sdk" and answers the game's calls by name:
//   getMaxCountryZVM     the message "zvm_get_country_pelmo" with the country, one frame later
//   getCodeIDZVM         a random id made once per data folder and kept there
//   getCodeGroupZVM, getCodeMarkertZVM, getCodeVersionZVM   the codes from the settings
//   onPlayVideoZVM, onPlayInterZVM   an "Advertisement" overlay on the top canvas for the set
//                        seconds, then "zvm_video_complete_pelmo" (or "zvm_video_error_pelmo"
//                        when advertisements are set to fail)
//   onAppReviewZVM       one log line
//   isSSReview           false unless set
//   setConfigCommonZVM   keeps the last configuration text
// Its messages go to the node "PelmoMessage", operation "onMessage", through the native message
// queue (delivered at the start of the next frame). It also puts the desktop's vibrator (a game
// controller's rumble) in place.
#include <memory>
#include <string>

#include "runtime/core/Ref.h"
#include "sdk/DesktopSdkSettings.h"

class NativeClass;

namespace runtime {
class Transform;
}

namespace sdk {

class AdvertisementOverlay;
class SdlRumble;

class DesktopSdk : public std::enable_shared_from_this<DesktopSdk> {
public:
  static constexpr const char* kReceiverNode = "PelmoMessage";
  static constexpr const char* kReceiverOperation = "onMessage";

  explicit DesktopSdk(DesktopSdkSettings settings);
  ~DesktopSdk();

  const DesktopSdkSettings& settings() const { return _settings; }

  void AskCountry();
  const std::string& IdCode();
  void PlayAdvertisement(bool rewarded);
  void OpenReview();
  void SetCommonConfig(std::string configJson);
  const std::string& lastCommonConfig() const { return _lastCommonConfig; }
  // Times the game asked for the review prompt.
  int reviewsAsked() const { return _reviewsAsked; }
  // Advertisements the game asked for, by kind, and how many of them ended as failed videos.
  int rewardedAsked() const { return _rewardedAsked; }
  int interstitialsAsked() const { return _interstitialsAsked; }

  // The native class that answers for this SDK.
  std::shared_ptr<NativeClass> MakeNativeClass();

  // The callback message record: {"zint_action_car": action, "zint_data_car": data}.
  static std::string CallbackMessage(const std::string& action, const std::string& data);

private:
  void Send(const std::string& action, const std::string& data = "");
  runtime::Transform* TopCanvas();

  DesktopSdkSettings _settings;
  std::string _idCode;
  std::string _lastCommonConfig;
  int _reviewsAsked = 0;
  int _rewardedAsked = 0;
  int _interstitialsAsked = 0;
  runtime::Ref<AdvertisementOverlay> _overlay;
  runtime::Ref<runtime::Transform> _ownCanvas;
};

// Makes the desktop SDK, registers it as "com.norvik.pelmo.Sdk" and puts its vibrator in place.
std::shared_ptr<DesktopSdk> InstallDesktopSdk(DesktopSdkSettings settings);
// Takes it out again (tests).
void UninstallDesktopSdk();

}  // namespace sdk
