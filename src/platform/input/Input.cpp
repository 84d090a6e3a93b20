/*
 * Turns the backend's queued events into one frame's pointer and key state. OnFrameBegin collects
 * the events and Latch replays them in order, so the last position wins.
 */
#include "platform/input/Input.h"

namespace sk {

Input::Input(std::unique_ptr<InputBackend> backend) : backend_(std::move(backend)) {}

// Gives each key its own bit in keysDown_; a key without a case gives 0 and never reads as down.
uint32_t Input::KeyBit(Key key) {
  switch (key) {
    case Key::R:
      return 1u << 0;
    case Key::S:
      return 1u << 1;
    case Key::B:
      return 1u << 2;
    case Key::N:
      return 1u << 3;
    case Key::L:
      return 1u << 4;
    case Key::Escape:
      return 1u << 5;
  }
  return 0;
}

bool Input::GetKeyDown(Key key) const { return (keysDown_ & KeyBit(key)) != 0; }

void Input::Latch(const std::vector<InputEvent>& events) {
  // These last one frame, while held_ carries over. Down and up in one batch set both flags and
  // leave held_ false.
  wentDown_ = false;
  wentUp_ = false;
  keysDown_ = 0;
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Kind::PointerDown:
        mousePosition = e.position;
        // A second down without an up in between (a lost event) is not a new press.
        if (!held_) wentDown_ = true;
        held_ = true;
        break;
      case InputEvent::Kind::PointerMove:
        mousePosition = e.position;
        break;
      case InputEvent::Kind::PointerUp:
        mousePosition = e.position;
        if (held_) wentUp_ = true;
        held_ = false;
        break;
      case InputEvent::Kind::KeyDown:
        keysDown_ |= KeyBit(e.key);
        break;
    }
  }
}

void Input::OnFrameBegin() {
  scratch_.clear();
  if (backend_) backend_->TakeEvents(scratch_);
  Latch(scratch_);
}

}  // namespace sk
