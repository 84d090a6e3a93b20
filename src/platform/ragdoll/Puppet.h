#pragma once
// The active ragdoll: one muscle per physical bone. Each muscle's rigid body
// follows a target bone of an animated character while the puppet is alive;
// dead, it goes limp; frozen, it goes limp and stops being simulated once it
// has come to rest. Cutting a limb removes its muscles recursively.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Types.h"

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
  Ref<Transform> bone;  ///< the physics bone (carries rigidbody, joint, collider)
  Ref<Rigidbody> rigidbody;
  Ref<ConfigurableJoint> joint;  ///< joint to the parent bone; null on the root muscle
  Ref<Transform> target;         ///< the animated bone it follows
  int parentIndex = -1;          ///< muscle index of the parent bone, -1 for the root
  float pinWeight = 1.0f;        ///< 0..1: how hard it is pulled to the target's world pose
  float muscleWeight = 1.0f;     ///< 0..1: how hard it is driven to the target's local rotation
  bool removed = false;          ///< left the puppet (cut off)
  /// The target's pose in the bone's frame when the puppet was built (identity
  /// when the animated skeleton mirrors the physical one).
  Vector3 targetOffsetPosition{0.0f};
  Quaternion targetOffsetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  /// The target's local pose as the animation last left it; put back before
  /// each animation pass, so channels no clip keys never inherit the physics pose.
  Vector3 animatedLocalPosition{0.0f};
  Quaternion animatedLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class Puppet : public Component {
 public:
  /// Kinetic energy per kilogram of the whole body (m²/s², about 0.06 m/s)
  /// below which a frozen puppet counts as resting; a twitching foot alone
  /// does not keep a settled body awake.
  static constexpr float kRestEnergy = 0.002f;
  /// Seconds the body must rest before a frozen puppet is put to sleep.
  static constexpr float kRestTime = 0.4f;
  /// Seconds after which a frozen puppet sleeps even if it still jitters.
  static constexpr float kMaxSettleTime = 6.0f;

  /// The muscles, built at Awake from the MuscleLink components below the
  /// puppet's object (index = MuscleLink::muscleIndex).
  std::vector<Muscle> muscles;
  /// Pull towards the animated pose (content), 0..1, multiplied with each
  /// muscle's own weight.
  float pinWeight = 1.0f;
  float muscleWeight = 1.0f;

  PuppetState state() const { return state_; }
  /// Alive pulls the bones to the animation; Dead is limp; Frozen is limp and
  /// puts the bones to sleep once they rest (a blast or cut wakes them).
  void SetState(PuppetState s);
  /// True while a frozen puppet's bones sleep.
  bool resting() const { return resting_; }
  /// Parked (an alive puppet that nothing can reach yet): the bones sleep and
  /// the targets show the animation alone, so it costs the solver nothing.
  /// Unparking puts every bone on its target's pose and drives it again; so does
  /// anything that wakes a bone, and any change of state or cut.
  void Park();
  void Unpark();
  bool parked() const { return parked_; }

  /// Removes the muscle of joint and every muscle below it. The removed
  /// physics bone becomes a top-level object (bones below go along); with
  /// attachTarget the animated bone each removed muscle followed is
  /// re-parented below that muscle's physics bone; with blockTargetAnimation
  /// the animator stops driving those bones; Numb leaves the bones limp.
  /// A joint that was asked to be destroyed this frame still names its
  /// muscle; an unknown or null joint changes nothing and logs a warning.
  void RemoveMuscleRecursive(ConfigurableJoint* joint, bool attachTarget, bool blockTargetAnimation,
                             MuscleRemoveMode mode);
  /// As above by muscle index (works after the muscle's joint is gone).
  void RemoveMuscleRecursive(int muscleIndex, bool attachTarget, bool blockTargetAnimation,
                             MuscleRemoveMode mode);
  /// Index of the muscle whose joint this is, or -1 (also for null).
  int MuscleIndexOf(const ConfigurableJoint* joint) const;
  int activeMuscleCount() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class PuppetSystem;
  friend class PuppetPoseSystem;
  void BuildMuscles();
  /// Fixed step, before physics: velocities towards the targets (alive), or
  /// the rest watch (frozen).
  void Drive(float dt, const Vector3& gravity);
  void WatchRest(float dt);
  /// Frame begin, before animation: targets back to their animated local pose.
  void RestoreAnimatedPose();
  /// Late in the frame: the targets take the physics pose.
  void ShowPhysicsPose();
  void WakeBones();
  bool BonesAsleep() const;
  /// Fixed step of a parked puppet: puts the bones to sleep until they stay so;
  /// false when a woken bone unparked it.
  bool HoldParked();
  /// Fixed step of an alive puppet that could not settle: parks it again when due.
  void RetryPark(float dt);
  static constexpr int kParkTries = 10;
  static constexpr float kParkRetry = 1.0f;  // seconds

  PuppetState state_ = PuppetState::Alive;
  std::vector<int> order_;           // muscle indices, parents before children
  std::vector<Quaternion> desired_;  // this step's goal rotation per muscle
  bool restored_ = false;            // the animated pose was put back this frame
  bool resting_ = false;
  bool parked_ = false;
  bool parkSettled_ = false;  // the bones have slept since parking
  int parkTries_ = 0;
  float parkRetry_ = -1.0f;  // seconds to the next try to park; < 0: none
  float restClock_ = 0.0f;
  float settleClock_ = 0.0f;
};

/// On every physics bone: which puppet and which muscle it is.
class MuscleLink : public Component {
 public:
  /// The puppet this bone belongs to; when null, the nearest puppet above claims it.
  Ref<Puppet> puppet;
  /// 0 or more, unique within the puppet.
  int muscleIndex = 0;
  /// Content: the animated bone this physics bone follows.
  Ref<Transform> target;
};

/// Registers "Puppet" (pinWeight, muscleWeight) and "MuscleLink" (puppet,
/// muscleIndex, target) for content.
void RegisterRagdollComponents(ComponentRegistry& registry);

}  // namespace sk
