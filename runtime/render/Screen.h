#pragma once
// Screen: the size of the game view in pixels. The window host sets it (the drawable area that
// keeps the game's aspect); headless runs keep the default portrait size so conversions between
// screen, UI and world points work the same in tests.
namespace runtime {

class Screen {
public:
  static int width() { return _width; }
  static int height() { return _height; }
  static void SetSize(int width, int height) {
    _width = width > 0 ? width : 1;
    _height = height > 0 ? height : 1;
  }

private:
  static inline int _width = 540;
  static inline int _height = 960;
};

}  // namespace runtime
