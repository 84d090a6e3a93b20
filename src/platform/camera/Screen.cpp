/*
 * Stores the screen size, each side clamped separately: 0x600 becomes 1x600.
 */
#include "platform/camera/Screen.h"

#include <algorithm>

namespace sk {

void Screen::SetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

}  // namespace sk
