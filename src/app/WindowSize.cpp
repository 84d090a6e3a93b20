/*
 * Shrinks a window size to the screen while keeping its shape; FitWindowToDisplay gets the usable
 * area from SDL and leaves the arithmetic to FitSize.
 */
#include "app/WindowSize.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace sk {

void FitSize(int& width, int& height, int availableWidth, int availableHeight) {
  if (availableWidth <= 0 || availableHeight <= 0) return;
  if (width <= availableWidth && height <= availableHeight) return;
  // The tighter side decides: 1080 x 1920 into 1600 x 960 takes min(1.48, 0.5) and gives 540 x
  // 960.
  const double scale = std::min(static_cast<double>(availableWidth) / width,
                                static_cast<double>(availableHeight) / height);
  width = std::max(1, static_cast<int>(std::floor(width * scale)));
  height = std::max(1, static_cast<int>(std::floor(height * scale)));
}

void FitWindowToDisplay(int& width, int& height) {
  // SDL counts these calls, so the quit below undoes only this one and a video system already in
  // use stays up.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  // The offscreen driver's display is a made-up size with nothing to fit on.
  const char* driver = SDL_GetCurrentVideoDriver();
  SDL_Rect usable{};
  if (driver && std::string(driver) != "offscreen" && SDL_GetDisplayUsableBounds(0, &usable) == 0)
    FitSize(width, height, usable.w, usable.h);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace sk
