#pragma once
// A joint that holds two bodies (or a body and the world) in their relative pose.
#include "platform/physics/Joint.h"

namespace sk {

/// Bullet's fixed constraint; the pose at build time is held.
class FixedJoint : public Joint {
 protected:
  btTypedConstraint* CreateConstraint(const JointBuild& build) override;
  void ApplySettings(btTypedConstraint&, const JointBuild&) override {}
  bool SettingsChanged() override { return false; }
};

}  // namespace sk
