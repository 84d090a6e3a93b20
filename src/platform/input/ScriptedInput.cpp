/*
 * Pointer and key events made by code collect in one queue in call order until TakeEvents hands
 * over the batch and empties it.
 */
#include "platform/input/ScriptedInput.h"

namespace sk {

void ScriptedInput::Press(Vector3 pos) {
  position_ = pos;
  queue_.push_back(InputEvent::Down(pos));
}

void ScriptedInput::MoveTo(Vector3 pos) {
  position_ = pos;
  queue_.push_back(InputEvent::Move(pos));
}

// The event carries the last Press or MoveTo position, or the origin before either.
void ScriptedInput::Release() { queue_.push_back(InputEvent::Up(position_)); }

void ScriptedInput::TapKey(Key key) { queue_.push_back(InputEvent::KeyPress(key)); }

void ScriptedInput::TakeEvents(std::vector<InputEvent>& out) {
  out.insert(out.end(), queue_.begin(), queue_.end());
  queue_.clear();
}

}  // namespace sk
