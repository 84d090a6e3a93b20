#pragma once
// Where input events come from: a window (SDL) or a script (tests, autoplay).
#include <vector>

#include "platform/input/InputEvent.h"

namespace sk {

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  /// Appends every event that arrived since the last call, oldest first, and
  /// forgets them. Called once per frame, at frame begin.
  virtual void TakeEvents(std::vector<InputEvent>& out) = 0;
};

}  // namespace sk
