#pragma once
// Decides what a shot will hit. While aiming it casts a ray from the main
// camera through the crosshair every physics step: body parts on which the
// ray rests lockedDurationThreshold seconds are offered to their enemy,
// barrels and chain links lock at first touch, and the locked targets are
// kept in locking order. In explosive mode it only records the point under
// the crosshair. The release hands either to the quiver.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace sk {

class ArrowsManager;
class GameObject;
struct RaycastHit;

class CrosshairRaycast : public Component {
 public:
  /// The body-part object the ray rests on and whose hold time is measured.
  Ref<GameObject> currentLockedPart;
  /// Game time (s) when the ray came to rest on currentLockedPart.
  float timeOfLock = 0.0f;
  /// Seconds the ray has rested on currentLockedPart; updated on steps that hit it.
  float lockedDuration = 0.0f;
  /// Seconds the ray must rest on a body part to lock it.
  float lockedDurationThreshold = 0.1f;
  /// The locked targets of the shot being aimed, in locking order.
  std::vector<Ref<Transform>> bodypartsTransforms;
  Ref<ArrowsManager> arrowsManager;
  /// Casting is on (written by the drag control).
  bool active = false;
  /// Boss levels: the release fires an explosive arrow at explosivePosition.
  bool explosive = false;
  /// Last point hit by the ray in explosive mode (world).
  Vector3 explosivePosition{0.0f};

  void Start() override;
  /// The physics-step work: the impale or explosive update while active.
  void FixedUpdate() override;
  /// Fires the shot that has been aimed.
  void Shoot();
  /// The topmost bone of bodypart's run of same-tag ancestors. A run that
  /// reaches the scene root is logged as a warning and its top is returned.
  Transform* GetParentBodypart(GameObject* bodypart);

  /// The aiming ray through the crosshair's screen point, all layers but 2.
  /// False when nothing is hit or there is no main camera.
  bool CastAimingRay(RaycastHit& hit) const;

 private:
  void ImpaleUpdate();
  void ExplosiveUpdate();
  void HoldTiming(GameObject* part);
  void LockProp(Transform* prop);
  void TryLock(const RaycastHit& hit);

  double timeOfLockExact_ = 0.0;  // timeOfLock before rounding to a float
};

}  // namespace sk
