/*
 * Builds Bullet's fixed constraint from the prepared frames and gives its three linear and three
 * angular axes one stop ERP.
 */
#include "platform/physics/FixedJoint.h"

#include "platform/physics/PhysicsInternal.h"

namespace sk {

btTypedConstraint* FixedJoint::CreateConstraint(const JointBuild& b) {
  auto* c = new btFixedConstraint(*b.a, *b.b, b.frameA, b.frameB);
  for (int axis = 0; axis < 6; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, kLockedStopErp, axis);
  return c;
}

}  // namespace sk
