#pragma once
// Opening the game's window and its GL renderer, shared by the window run and
// the gallery.
#include <memory>
#include <string>

namespace sk {

class GlRenderer;
class Window;
struct Options;

/// The window and its renderer; the renderer must go before the window (it
/// frees GL objects in the window's context), so hand it to the world and
/// keep the window alive longer.
struct GameWindow {
  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> gl;
};

/// Opens the window (--window-size, else the portrait default fitted to the
/// display) and its renderer. Refuses SDL's silent offscreen fallback unless
/// SDL_VIDEODRIVER=offscreen asked for it. False with a one-line error.
bool OpenGameWindow(const Options& options, GameWindow& out, std::string& error);

}  // namespace sk
