#pragma once
// Presses of screen-layer buttons: a press that starts on an interactable,
// visible Button and is released over it calls its onClick once. Game input
// asks PressIsOnInterface whether a press belongs to the interface instead.
#include "platform/core/Object.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class Button;

class UiEventSystem : public WorldSystem {
 public:
  void OnUpdate() override;
  /// The topmost visible, interactable button under a screen point, or null.
  /// Later objects in the tree draw over earlier ones, so the last hit wins.
  Button* ButtonAt(float x, float y) const;
  /// True when a press at this screen point is the interface's: a button is
  /// under it, or a visible CanvasGroup that blocks raycasts covers it.
  bool PressIsOnInterface(float x, float y) const;
  /// Buttons clicked so far (tests and stats).
  long clicks() const { return clicks_; }

 private:
  long clicks_ = 0;
  Ref<Button> pressed_;  // the button the pointer went down on, if any
};

}  // namespace sk
