#include "app/GameWindow.h"

#include <cstdlib>

#include "app/Options.h"
#include "app/WindowSize.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

namespace sk {

bool OpenGameWindow(const Options& options, GameWindow& out, std::string& error) {
  WindowSettings settings;
  if (options.windowWidth > 0) {
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
  } else {
    FitWindowToDisplay(settings.width, settings.height);
  }
  std::string why;
  out.window = Window::Create(settings, why);
  if (!out.window) {
    error = "cannot open the game window: " + why +
            " (--headless runs without one; SDL_VIDEODRIVER=offscreen renders with no display)";
    return false;
  }
  // SDL falls back to its offscreen driver when there is no display: a window
  // nobody sees, running until killed. Only take it when asked for.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (out.window->videoDriver() == "offscreen" && !(asked && std::string(asked) == "offscreen")) {
    error =
        "no display to open the game window on (set DISPLAY; --headless runs without a "
        "window; SDL_VIDEODRIVER=offscreen renders with no display)";
    return false;
  }
  GlRendererSettings glSettings;
  glSettings.esShaders = out.window->gles();
  out.gl = GlRenderer::Create(glSettings, why);
  if (!out.gl) {
    error = "cannot draw in the game window: " + why;
    return false;
  }
  return true;
}

}  // namespace sk
