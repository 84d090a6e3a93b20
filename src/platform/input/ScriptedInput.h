#pragma once
// An input backend driven by code: tests and the autoplay player queue
// gestures, and the queue is applied at the next frame begin.
#include <vector>

#include "platform/input/InputBackend.h"

namespace sk {

class ScriptedInput : public InputBackend {
 public:
  /// Puts the pointer down at pos (screen pixels, bottom-left origin).
  void Press(Vector3 pos);
  /// Moves the pointer, held or not.
  void MoveTo(Vector3 pos);
  /// Lifts the pointer where it last was.
  void Release();
  /// The key goes down (and up again) in the next frame.
  void TapKey(Key key);

  /// Last position given to Press or MoveTo.
  Vector3 position() const { return position_; }
  /// Events queued and not yet taken.
  size_t pending() const { return queue_.size(); }

  void TakeEvents(std::vector<InputEvent>& out) override;

 private:
  std::vector<InputEvent> queue_;
  Vector3 position_{0.0f};
};

}  // namespace sk
