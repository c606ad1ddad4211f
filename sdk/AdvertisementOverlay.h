#pragma once
// The desktop's advertisement: a full-screen overlay labelled "Advertisement" on the top canvas
// that takes every click while it shows, counts down its seconds of game time and then sends the
// outcome message. Closed before its time (its node destroyed), it reports a failed video.
#include <functional>
#include <string>

#include "runtime/core/Component.h"

namespace runtime {
class Transform;
}

namespace sdk {

class AdvertisementOverlay final : public runtime::Component {
public:
  static constexpr const char* kNodeName = "Advertisement";
  static constexpr const char* kLabel = "Advertisement";

  // Builds the overlay under `canvas`; `finished` hears true when it ran its time, false when it
  // was closed early.
  static AdvertisementOverlay& Show(runtime::Transform& canvas, const std::string& kind, double seconds,
                                    std::function<void(bool ranItsTime)> finished);
  // Starts the count again for another advertisement.
  void Restart(const std::string& kind, double seconds, std::function<void(bool)> finished);
  double remaining() const { return _remaining; }

  void Update() override;
  void OnDestroy() override;

private:
  void Finish(bool ranItsTime);
  void ShowCount();

  double _remaining = 0;
  int _shownSeconds = -1;
  std::string _kind;
  std::function<void(bool)> _finished;
};

}  // namespace sdk
