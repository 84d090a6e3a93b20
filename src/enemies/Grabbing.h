#pragma once
// The joint that holds a cut body part on the arrow that carries it.
#include "platform/math/Types.h"

namespace sk {

class ConfigurableJoint;
class Rigidbody;

class Grabbing {
 public:
  /// Joins rb to grabPoint where grabPoint's object is now; free to turn
  /// about that point when freeRotation. Returns the new joint on rb's object.
  static ConfigurableJoint* GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint, bool freeRotation);
  /// As above with the anchor given in rb's local space.
  static ConfigurableJoint* GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint,
                                          const Vector3& anchorOffset, bool freeRotation);
  /// Makes j an unbreakable hold: positions locked, rotations free or locked,
  /// anchors as given, projection on. Returns j.
  static ConfigurableJoint* MakeJointDefault(ConfigurableJoint* j, bool freeRotation,
                                             const Vector3& connectedAnchor, const Vector3& anchor,
                                             Rigidbody* connectedBody);
};

}  // namespace sk
