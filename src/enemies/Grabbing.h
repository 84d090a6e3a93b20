#pragma once
// The joint that holds a cut body part on the arrow that carries it.
#include <vector>

#include "platform/math/Types.h"

namespace sk {

class ConfigurableJoint;
class Rigidbody;
class World;

class Grabbing {
 public:
  /// Joins rb to grabPoint where grabPoint's object is now; free to turn
  /// about that point when freeRotation. Returns the new joint on rb's object.
  static ConfigurableJoint* GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint, bool freeRotation);
  /// As above with the anchor given in rb's local space.
  static ConfigurableJoint* GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint,
                                          const Vector3& anchorOffset, bool freeRotation);
  /// As above with both points given: rb's anchorOffset (rb's local space)
  /// is held at grabPoint's connectedAnchor (grabPoint's local space).
  static ConfigurableJoint* GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint,
                                          const Vector3& anchorOffset,
                                          const Vector3& connectedAnchor, bool freeRotation);
  /// The joints of world that hold a body on grabPoint, in creation order.
  /// O(configurable joints in the world).
  static std::vector<ConfigurableJoint*> HeldBy(World& world, const Rigidbody* grabPoint);
  /// Makes j an unbreakable hold: positions locked, rotations free or locked,
  /// anchors as given, projection on. Returns j.
  static ConfigurableJoint* MakeJointDefault(ConfigurableJoint* j, bool freeRotation,
                                             const Vector3& connectedAnchor, const Vector3& anchor,
                                             Rigidbody* connectedBody);
};

}  // namespace sk
