#pragma once
// The window's input backend. The window runner pumps SDL's events and hands
// each one here; pointer positions are turned from SDL's top-left window
// coordinates into bottom-left screen pixels here and nowhere else.
// Touch arrives as SDL's mouse emulation of the first finger.
#include <SDL_events.h>

#include "platform/input/InputBackend.h"

namespace sk {

class SdlInput : public InputBackend {
 public:
  /// Window size in SDL's event units and the drawable's size in pixels
  /// (they differ on high-density screens).
  SdlInput(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  /// Queues the event if it is pointer or key input; returns whether it was used.
  bool Handle(const SDL_Event& event);
  /// Updates both sizes (call when the drawable changes).
  void SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
  /// A window point (top-left origin, y down) as screen pixels (bottom-left, y up).
  Vector3 ToScreen(int x, int y) const;

  void TakeEvents(std::vector<InputEvent>& out) override;

 private:
  std::vector<InputEvent> queue_;
  int windowWidth_, windowHeight_;
  int pixelWidth_, pixelHeight_;
};

}  // namespace sk
