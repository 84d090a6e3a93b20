#pragma once
// Content registration of the physics components.

namespace sk {

class ComponentRegistry;

/// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider,
/// ConfigurableJoint, HingeJoint and FixedJoint with their fields.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace sk
