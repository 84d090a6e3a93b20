#pragma once
// The arrow of boss levels: homes on a point and explodes when it comes
// within distanceThreshold of it, or at once when it touches anything that
// is not an arrow. The blast knocks down active enemies in range (a boss
// loses a point of health instead), sets off barrels, pushes bodies and
// scores; the arrow then removes itself.
#include <stdexcept>
#include <vector>

#include "aim/Arrow.h"

namespace sk {

class Collider;

class ExplosiveArrow : public Arrow {
 public:
  /// The effect left at the blast (content).
  TemplateRef explosionPrefab;
  float explosionRadius = 12.5f;
  /// The blast pushes with 50 times this.
  float explosionForce = 4000.0f;
  /// Explodes once strictly closer than this to explosivePosition, world units.
  float distanceThreshold = 3.0f;
  /// The target point, world.
  Vector3 explosivePosition{0.0f};
  /// Identity of the platform current at the shot, as a float (0: none).
  float currentPlatformInstanceID = 0.0f;

  /// Not an explosive shot: throws std::logic_error.
  [[noreturn]] void Shoot(const std::vector<Ref<Transform>>& enemiesTransforms) override;
  /// Flies at the point.
  void Shoot(const Vector3& explosivePosition) override;

  /// One physics step of flight, and the distance test after it.
  void FixedUpdate() override;
  /// Anything but another arrow sets it off where it is.
  void OnTriggerEnter(Collider* other) override;
  /// Once: blast, effect, the shot's platform asked for a win check, arrow removed.
  void Explode();
};

}  // namespace sk
