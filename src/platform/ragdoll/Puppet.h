#pragma once
// The active ragdoll: one muscle per physical bone. Each muscle's rigid body
// follows a target bone of an animated character while the puppet is alive;
// dead, it goes limp; frozen, it goes limp and stops being simulated once it
// has come to rest. Cutting a limb removes its muscles recursively.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sk {

class ConfigurableJoint;
class Rigidbody;
class Transform;
class ComponentRegistry;

enum class PuppetState { Alive, Dead, Frozen };

/// How removed muscles behave afterwards.
enum class MuscleRemoveMode {
  Sever,    ///< the bones keep their joints to each other and stay simulated
  Explode,  ///< as Sever, and each removed muscle's joint to its parent goes too
  Numb,     ///< as Sever, and the bones are limp (no pull towards any pose)
};

/// One physical bone of the puppet.
struct Muscle {
  std::string name;
  Ref<Transform> bone;              ///< the physics bone (carries rigidbody, joint, collider)
  Ref<Rigidbody> rigidbody;
  Ref<ConfigurableJoint> joint;     ///< joint to the parent bone; null on the root muscle
  Ref<Transform> target;            ///< the animated bone it follows
  int parentIndex = -1;             ///< muscle index of the parent bone, -1 for the root
  float pinWeight = 1.0f;           ///< 0..1: how hard it is pulled to the target's world pose
  float muscleWeight = 1.0f;        ///< 0..1: how hard it is driven to the target's local rotation
  bool removed = false;             ///< left the puppet (cut off)
};

class Puppet : public Component {
 public:
  /// The muscles, built at Awake from the MuscleLink components below the
  /// puppet's object (index = MuscleLink::muscleIndex).
  std::vector<Muscle> muscles;
  /// Pull towards the animated pose (content).
  float pinWeight = 1.0f;
  float muscleWeight = 1.0f;

  PuppetState state() const { return state_; }
  /// Alive pulls the bones to the animation; Dead is limp; Frozen is limp and
  /// puts the bones to sleep once they rest (a blast or cut wakes them).
  void SetState(PuppetState s);

  /// Removes the muscle of joint and every muscle below it. The removed
  /// physics bone becomes a top-level object (bones below go along); with
  /// attachTarget the animated bone each removed muscle followed is
  /// re-parented below that muscle's physics bone; with blockTargetAnimation
  /// the animator stops driving those bones; Numb leaves the bones limp.
  void RemoveMuscleRecursive(ConfigurableJoint* joint, bool attachTarget, bool blockTargetAnimation,
                             MuscleRemoveMode mode);
  /// Index of the muscle whose joint this is, or -1.
  int MuscleIndexOf(const ConfigurableJoint* joint) const;
  int activeMuscleCount() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class PuppetSystem;
  PuppetState state_ = PuppetState::Alive;
};

/// On every physics bone: which puppet and which muscle it is.
class MuscleLink : public Component {
 public:
  Ref<Puppet> puppet;
  int muscleIndex = 0;
  /// Content: the animated bone this physics bone follows.
  Ref<Transform> target;
};

void RegisterRagdollComponents(ComponentRegistry& registry);

}  // namespace sk
