#pragma once
// Presses of screen-layer buttons: a release of the primary pointer over an
// interactable, visible Button calls its onClick once.
#include "platform/core/WorldSystem.h"

namespace sk {

class Button;

class UiEventSystem : public WorldSystem {
 public:
  void OnUpdate() override;
  /// The topmost visible, interactable button under a screen point, or null.
  /// Later objects in the tree draw over earlier ones, so the last hit wins.
  Button* ButtonAt(float x, float y) const;
  /// Buttons clicked so far (tests and stats).
  long clicks() const { return clicks_; }

 private:
  long clicks_ = 0;
};

}  // namespace sk
