#pragma once
// What every explosion does to the world around it, shared by barrels, bombs
// and the explosive arrow (and usable by any prop that bursts): push every
// rigid body in the radius, set off the barrels there, knock down the
// enemies whose hips are there and score for each; then leave an effect on
// the ground below and ask the current platform for a win check.
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Transform.h"

namespace sk {

class World;

class Blast {
 public:
  /// The force applied is this many times an explosive's explosionForce.
  static constexpr float kForceScale = 50.0f;
  /// How far below the blast the ground is looked for, world units.
  static constexpr float kGroundSearch = 50.0f;

  /// Which enemies a blast knocks down.
  enum class Enemies {
    All,         ///< every hips in range, down already or not (barrels, bombs)
    ActiveOnly,  ///< only enemies still active (the explosive arrow)
  };

  /// Every collider overlapping the sphere (all layers), in the physics
  /// world's order: "Arrow" skipped; a rigid body on its object pushed with
  /// force × kForceScale, no lift; a "Barrel" set to explode; a "Hips"
  /// knocks down the enemy two levels up and adds 20..24 to the score.
  /// Cost: one broadphase query plus O(colliders in range); no allocation
  /// once its buffer has grown.
  static void At(World& world, const Vector3& centre, float radius, float force,
                 Enemies enemies = Enemies::All);

  /// Casts straight down from `from` (at most kGroundSearch, every layer but
  /// 2). On a hit, creates effect at `at` (the hit point when null), turned
  /// from the world forward onto the surface normal. Null when nothing was
  /// hit or there is no effect template.
  static GameObject* GroundEffect(World& world, const TemplateRef& effect, const Vector3& from,
                                  const Vector3* at = nullptr);

  /// DelayedCheckWin(platformInstanceID) on the current platform, if there is one.
  static void CheckCurrentPlatform(World& world, float platformInstanceID = 0.0f);
};

}  // namespace sk
