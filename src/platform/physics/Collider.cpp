/*
 * Ties a collider to the physics world for its lifetime: Awake registers it and keeps the slot it
 * is given, and OnDestroy hands that slot back.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

Collider::~Collider() = default;

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject()->GetComponentInParent<Rigidbody>(true);
}

void Collider::Awake() {
  physics_ = &PhysicsWorld::ImplOf(world());
  slot_ = physics_->AddCollider(this);
}

void Collider::OnDestroy() {
  if (!physics_) return;
  // The members are cleared before the removal call, so a repeated OnDestroy stops at the null
  // check.
  PhysicsWorldImpl* p = physics_;
  int slot = slot_;
  physics_ = nullptr;
  slot_ = -1;
  p->RemoveCollider(slot);
}

}  // namespace sk
