#pragma once
// The autoplay player's gesture on boss levels, where every release fires an
// explosive arrow at the point under the crosshair: pick what is worth a
// blast (an enemy close to the lost wall, bricks left in the boss platform's
// win box, a barrel beside enemies, the boss, then the nearest enemy), press
// on it, hold while the aiming ray records it, release.
#include "platform/core/Transform.h"

namespace sk {

class ScriptedInput;
class World;

class AutoplayExplosive {
 public:
  /// Drag frames held before the release: the aiming ray runs in physics
  /// steps and must have seen the point at least once.
  static constexpr int kHoldFrames = 4;
  /// An enemy nearer than this to the player (world z) is shot first.
  static constexpr float kDangerDistance = 9.0f;

  /// True when the scene's aiming is in explosive mode.
  static bool Applies(World& world);
  /// The screen point of the next blast, and whether anything is worth one.
  static bool PickTarget(World& world, Vector3& screen);

  /// Where to press to aim at target: on it, or at the screen's centre when
  /// the interface takes presses there (the banner), a drag then carries the
  /// crosshair onto it.
  static Vector3 PressPoint(World& world, const Vector3& target);
  /// The pointer position that puts the crosshair on target in a drag that
  /// started at press (the crosshair moves speedRatio times the pointer).
  static Vector3 PointerFor(World& world, const Vector3& press, const Vector3& target);

  /// Presses on the picked target; false (nothing done) when there is none.
  bool Begin(World& world, ScriptedInput& pointer);
  enum class Step { Holding, Fired, Empty };
  /// One frame of the hold; on the frame it releases, Fired when the quiver
  /// had an arrow to fire and Empty when it had none.
  Step Hold(World& world, ScriptedInput& pointer);
  bool aiming() const { return frames_ >= 0; }
  void Reset() { frames_ = -1; }

 private:
  int frames_ = -1;
  Vector3 at_{0.0f};
  Vector3 press_{0.0f};
};

}  // namespace sk
