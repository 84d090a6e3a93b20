#pragma once
// A bomb hanging from a chain link by a hinge. When the link's body is gone
// (the chain broke) the hinge goes and the bomb drops; it explodes on its
// first contact with anything that is neither a link nor an arrow.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/physics/HingeJoint.h"

namespace sk {

class Bomb : public Component {
 public:
  /// The effect left on the ground (content).
  TemplateRef explosionPrefab;
  float explosionRadius = 12.5f;
  /// The blast pushes with 50 times this.
  float explosionForce = 4000.0f;

 private:
  Ref<HingeJoint> hj;

 public:
  /// Takes the bomb's own hinge.
  void Start() override;
  /// Drops the hinge once its connected body is missing.
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  /// Blast, ground effect, win check; the bomb goes inactive and is removed 2 s later.
  void Explode();

  bool IsHanging() const { return static_cast<bool>(hj); }
};

}  // namespace sk
