/*
 * Passes reported outcomes straight to one stored, replaceable listener.
 */
#include "game/net/RequestWatch.h"

#include <utility>

namespace RequestWatch {
namespace {
Listener& Current() {
  static Listener listener;
  return listener;
}
}  // namespace

void Listen(Listener listener) { Current() = std::move(listener); }

void Heard(const RequestOutcome& outcome) {
  // Calling an empty std::function would throw.
  if (Current()) Current()(outcome);
}

}  // namespace RequestWatch
