#pragma once
// The arrow of ordinary levels: homes on each locked target in turn, cuts the
// body parts off as it leaves them (they hang from it), sets off locked props
// it passes, then flies to a random point on the nearer wall of the platform
// and sticks there.
#include <stdexcept>
#include <vector>

#include "aim/Arrow.h"

namespace sk {

class Bodypart;
class Collider;

class ImpaleArrow : public Arrow {
 public:
  /// The walls of the platform that was current at the shot; wall2 may be empty.
  Ref<Transform> wall;
  Ref<Transform> wall2;
  /// Body parts taken so far.
  int impaledCount = 0;
  /// The targets in visiting order.
  std::vector<Ref<Transform>> targetsTransforms;
  /// Bodypart components of the targets not taken yet.
  std::vector<Ref<Bodypart>> bps;
  /// The target being steered at.
  Ref<Transform> target;
  int targetIndex = 0;
  /// Targets done; heading for wallPosition.
  bool goToWall = false;
  Vector3 wallPosition{0.0f};
  /// Identity of the platform that was current at the shot, as a float (0: none).
  float currentPlatformInstanceID = 0.0f;

  /// Starts the flight through the targets (a non-empty list).
  void Shoot(const std::vector<Ref<Transform>>& enemiesTransforms) override;
  /// Not an impaling shot: throws std::logic_error.
  [[noreturn]] void Shoot(const Vector3& explosivePosition) override;

  /// One physics step of flight.
  void FixedUpdate() override;
  /// Leaving a collider: cut the current target, set off a locked prop.
  void OnTriggerExit(Collider* other) override;
  /// Entering a "Wall" ends the flight.
  void OnTriggerEnter(Collider* other) override;

  /// Steers at the current target, or turns to the wall once none is left.
  void FollowShoot();
  /// Picks wallPosition on the nearer wall (x distance; ties keep wall).
  void RandomWallPosition();

 private:
  void CutBodypart(Collider* other);
  void HitEffects(bool head);
  float StickAtSurface(Collider* wallCollider);
  void SlidePartsUp(float wallCos);
};

}  // namespace sk
