#pragma once
// What an input backend reports: pointer and key events in arrival order.
#include <cstdint>

#include "platform/core/Transform.h"

namespace sk {

/// The keys the game reads. Values are the lower-case character codes (Escape 27).
enum class Key : uint8_t { R = 'r', S = 's', B = 'b', N = 'n', L = 'l', Escape = 27 };

/// One event. Positions are screen pixels, origin bottom-left, y up.
struct InputEvent {
  enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown };
  Kind kind = Kind::PointerMove;
  Vector3 position{0.0f};  ///< pointer events only
  Key key = Key::Escape;   ///< KeyDown only

  static InputEvent Down(Vector3 p) { return {Kind::PointerDown, p, Key::Escape}; }
  static InputEvent Move(Vector3 p) { return {Kind::PointerMove, p, Key::Escape}; }
  static InputEvent Up(Vector3 p) { return {Kind::PointerUp, p, Key::Escape}; }
  static InputEvent KeyPress(Key k) { return {Kind::KeyDown, Vector3(0.0f), k}; }
};

}  // namespace sk
