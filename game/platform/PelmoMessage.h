#pragma once
// PelmoMessage: the scene component that receives the native part's callback messages, JSON
// objects {"zint_action_car": action, "zint_data_car": data}, and acts on them:
//   "AudioPause" / "AudioPlay"                  pause / play the music (play only when it is on)
//   "OnApplicationPause" / "OnApplicationQuit"  save the player record
//   "zvm_get_country_pelmo"                     the country answer: data is a JSON object written
//                                               as a string, {"country": "BR", "ara": region}
//   "zvm_video_show_pelmo"                      nothing
//   "zvm_video_complete_pelmo" / "..._error_.." the waiting advertisement callback hears true / false
// Anything else (not JSON, no action, an unknown action; names compare exactly) changes nothing.
#include <string>
#include <string_view>

#include "game/base/Singleton.h"
#include "game/platform/NativeMessages.h"

class PelmoMessage : public MonoSingleton<PelmoMessage>, public NativeMessageReceiver {
public:
  static constexpr const char* kNodeName = "PelmoMessage";

  void onMessage(const std::string& jsonCallbackData);

  bool ReceiveNativeMessage(std::string_view operation, const std::string& text) override;
  void Reflect(runtime::Fields&) override {}

private:
  void OnCountry(const std::string& data);
};
