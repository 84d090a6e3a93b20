/*
 * Attaches one body to another by adding a ConfigurableJoint to the held body's object. The three
 * GrabRigidbody overloads form a chain, each filling in one missing anchor, and the last passes
 * the new joint to MakeJointDefault for its settings. No list of holds is kept: HeldBy finds them
 * by searching the world's joints.
 */
#include "enemies/Grabbing.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

ConfigurableJoint* Grabbing::GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint, bool freeRotation) {
  // Taken from the poses at the time of the call, so both bodies must already be where they are to
  // be joined.
  const Vector3 anchorOffset =
      rb->transform()->InverseTransformPoint(grabPoint->transform()->position());
  return GrabRigidbody(rb, grabPoint, anchorOffset, freeRotation);
}

ConfigurableJoint* Grabbing::GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint,
                                           const Vector3& anchorOffset, bool freeRotation) {
  // A zero connected anchor is grabPoint's own origin.
  return GrabRigidbody(rb, grabPoint, anchorOffset, Vector3(0.0f), freeRotation);
}

ConfigurableJoint* Grabbing::GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint,
                                           const Vector3& anchorOffset,
                                           const Vector3& connectedAnchor, bool freeRotation) {
  auto* joint = rb->gameObject()->AddComponent<ConfigurableJoint>();
  return MakeJointDefault(joint, freeRotation, connectedAnchor, anchorOffset, grabPoint);
}

std::vector<ConfigurableJoint*> Grabbing::HeldBy(World& world, const Rigidbody* grabPoint) {
  std::vector<ConfigurableJoint*> held;
  // The null test keeps a null grabPoint from matching joints that have no connected body.
  for (ConfigurableJoint* j : world.FindObjectsOfType<ConfigurableJoint>())
    if (grabPoint && j->connectedBody.Get() == grabPoint) held.push_back(j);
  return held;
}

ConfigurableJoint* Grabbing::MakeJointDefault(ConfigurableJoint* j, bool freeRotation,
                                              const Vector3& connectedAnchor, const Vector3& anchor,
                                              Rigidbody* connectedBody) {
  // Off so that the connectedAnchor set below stands instead of being worked out automatically.
  j->autoConfigureConnectedAnchor = false;
  j->enablePreprocessing = false;
  j->breakForce = Joint::kInfinity;
  j->projectionMode = JointProjectionMode::PositionAndRotation;
  j->zMotion = ConfigurableJointMotion::Locked;
  j->yMotion = ConfigurableJointMotion::Locked;
  j->xMotion = ConfigurableJointMotion::Locked;
  const auto angular =
      freeRotation ? ConfigurableJointMotion::Free : ConfigurableJointMotion::Locked;
  j->angularZMotion = angular;
  j->angularYMotion = angular;
  j->angularXMotion = angular;
  j->connectedAnchor = connectedAnchor;
  j->anchor = anchor;
  j->connectedBody = connectedBody;
  return j;
}

}  // namespace sk
