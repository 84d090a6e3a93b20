#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0
// where that is all there is), portrait 720 x 1280 by default, resizable and
// high-density aware. The screen size the game reads (Screen) follows the
// window's drawable size in pixels.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Transform.h"

namespace sk {

struct WindowSettings {
  std::string title = "Skewer";
  /// Size in window units (pixels on ordinary screens).
  int width = 720;
  int height = 1280;
  bool resizable = true;
  /// Not shown (tests and captures with the offscreen video driver).
  bool hidden = false;
  /// Waits for the display between frames.
  bool vsync = true;
};

class Window {
 public:
  /// Opens the window and makes its GL context current. Null with error set
  /// when SDL, the window or both a 3.3 core and an ES 3.0 context are not available.
  static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Takes every pending event: resizes update Screen, closing the window or
  /// pressing Escape asks to quit, and each event goes to handler (when
  /// given) as a pointer to SDL's event record. Returns !shouldClose().
  bool PollEvents(const std::function<void(const void* sdlEvent)>& handler = {});
  /// Shows the frame drawn since the last call.
  void SwapBuffers();
  /// Hands the frame's drawing to the driver now, without waiting for it.
  void Flush();
  /// Frames shown so far.
  long swaps() const { return swaps_; }

  bool shouldClose() const { return shouldClose_; }
  void RequestClose() { shouldClose_ = true; }
  /// Takes back a quit request (a game that asks before it quits).
  void CancelClose() { shouldClose_ = false; }
  /// Makes this window's GL context the current one (after using another window's).
  void MakeCurrent();
  /// Size in window units (what SDL's pointer events use).
  int width() const;
  int height() const;
  /// Size of the drawable in pixels (larger than the window on high-density screens).
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  /// Called after a size change with the window and pixel sizes.
  std::function<void(int width, int height, int pixelWidth, int pixelHeight)> onResize;

  /// Name of SDL's video driver ("x11", "wayland", "offscreen", ...).
  std::string videoDriver() const;
  /// True when the context is OpenGL ES (give the renderer ES shaders).
  bool gles() const { return gles_; }

 private:
  Window() = default;
  void RefreshSize();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool shouldClose_ = false;
  bool gles_ = false;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  long swaps_ = 0;
};

}  // namespace sk
