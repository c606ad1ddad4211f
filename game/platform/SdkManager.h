#pragma once
// SdkManager: what the rest of the game calls for the native part. It keeps the store-review flag
// and the one pending advertisement callback, makes the node that receives the native part's
// messages, and vibrates the device.
#include <functional>
#include <string>
#include <string_view>

#include "game/base/Singleton.h"

class SdkManager : public Singleton<SdkManager> {
public:
  // The platform word of this build (picks the loading screen's logo).
  static constexpr const char* Platform = "android";
  static constexpr bool IsIOS = std::string_view(Platform) == "ios";

  // True while the store reviews the application; read once by Init.
  bool IsHideGold = false;
  // The callback of the advertisement being shown; at most one waits.
  static inline std::function<void(bool)> OnVideoPlayAction;

  // Start-up stage 0: reads the review flag and makes the "PelmoMessage" node.
  void Init();

  void getCountryForMax();
  void setCommonConfig(const std::string& configJson);
  void toReview();
  std::string getVersionCode();

  // Shows a rewarded video (or an interstitial); `onVideoPlayAction` replaces any callback still
  // waiting and later hears true when the video completed, false when it failed.
  void onVideoPlay(std::function<void(bool)> onVideoPlayAction);
  void onVideoPlayInter(std::function<void(bool)> onVideoPlayAction);

  // The native part reported the end of an advertisement. The waiting callback is taken out of
  // the slot before it runs, so an advertisement it asks for keeps its own callback.
  static void VideoFinished(bool completed);

  // One vibration when the player's vibration setting is on.
  void Vibrate();

private:
  friend class Singleton<SdkManager>;
  SdkManager();
};
