#pragma once
// The size of the screen in pixels: the one place that holds it. The window
// (on resize) or the headless runner sets it; cameras and screen-space code read it.

namespace sk {

class Screen {
 public:
  static constexpr int kDefaultWidth = 720;
  static constexpr int kDefaultHeight = 1280;

  /// Width in pixels, at least 1.
  static int width() { return width_; }
  /// Height in pixels, at least 1.
  static int height() { return height_; }
  /// Sets the size; values below 1 are taken as 1 so that no aspect divides by zero.
  static void SetSize(int width, int height);

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
};

}  // namespace sk
