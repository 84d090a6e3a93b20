#include "enemies/Grabbing.h"

#include "platform/core/GameObject.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

ConfigurableJoint* Grabbing::GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint, bool freeRotation) {
  const Vector3 anchorOffset =
      rb->transform()->InverseTransformPoint(grabPoint->transform()->position());
  return GrabRigidbody(rb, grabPoint, anchorOffset, freeRotation);
}

ConfigurableJoint* Grabbing::GrabRigidbody(Rigidbody* rb, Rigidbody* grabPoint,
                                           const Vector3& anchorOffset, bool freeRotation) {
  auto* joint = rb->gameObject()->AddComponent<ConfigurableJoint>();
  return MakeJointDefault(joint, freeRotation, Vector3(0.0f), anchorOffset, grabPoint);
}

ConfigurableJoint* Grabbing::MakeJointDefault(ConfigurableJoint* j, bool freeRotation,
                                              const Vector3& connectedAnchor, const Vector3& anchor,
                                              Rigidbody* connectedBody) {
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
