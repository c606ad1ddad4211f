/*
 * Keeps one shared set of links, created on first Get.
 */
#include "game/screens/ScreenLinks.h"

ScreenLinks& ScreenLinks::Get() {
  static ScreenLinks links;
  return links;
}
