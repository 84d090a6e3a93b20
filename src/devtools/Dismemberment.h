#pragma once
// Developer key (in --dev only): L cuts the left arm off a ragdoll, leaving
// it limp, and fastens it to a test body.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sk {

class GameObject;
class Rigidbody;

class Dismemberment : public Component {
 public:
  /// A left-arm bone: a muscle link and a configurable joint to its parent bone.
  Ref<GameObject> leftArm;
  /// The body the cut arm is fastened to.
  Ref<Rigidbody> cube;

  void Update() override;

 private:
  void DimemberLeftArm();
};

}  // namespace sk
