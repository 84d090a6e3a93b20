/*
 * Drives jointed rigid bodies towards the pose of a separate target hierarchy and shows the
 * simulated result on those targets. BuildMuscles pairs bones with targets, stores the offset
 * between them and fills order_ with parents before children, which later passes depend on.
 * RestoreAnimatedPose puts the animated pose back on the targets, Drive turns targets into body
 * velocities, and ShowPhysicsPose records the animation before overwriting it with the bones'
 * pose. Parking leaves the bones asleep and undriven while Alive; WatchRest puts them to sleep
 * once motion has died down. Cut muscles keep their slot and are skipped through their removed
 * flag.
 */
#include "platform/ragdoll/Puppet.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/PuppetSystem.h"

namespace sk {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// Axis times angle (radians) of q, the shorter way round.
Vector3 RotationVector(Quaternion q) {
  // q and -q are the same rotation, and a negative w means more than half a turn: 270° about +y
  // becomes 90° about -y.
  if (q.w < 0.0f) q = -q;
  const Vector3 v(q.x, q.y, q.z);
  const float s = glm::length(v);
  // For tiny angles the formula below tends to 2v; using that avoids 0/0.
  if (s < 1e-7f) return 2.0f * v;
  return v * (2.0f * std::atan2(s, q.w) / s);
}

/// Where the bone should be for its target to sit where it is now.
void BonePoseFor(const Muscle& m, const Transform& target, Vector3& position,
                 Quaternion& rotation) {
  // Inverts the offsets taken in BuildMuscles. The rotation comes first because the position
  // offset is in bone space: with an unrotated bone, offset (0, 0.1, 0) and target (0, 1, 0) give
  // (0, 0.9, 0).
  rotation = target.rotation() * glm::inverse(m.targetOffsetRotation);
  position = target.position() - rotation * m.targetOffsetPosition;
}

}  // namespace

void Puppet::Awake() {
  BuildMuscles();
  PuppetSystem::Of(world()).Add(this);
}

void Puppet::OnDestroy() {
  if (auto* s = world().GetSystem<PuppetSystem>()) s->Remove(this);
}

// A muscle's place in the list is its muscleIndex, so gaps stay as removed slots: indices 0, 1 and
// 3 make four slots with slot 2 empty. The offsets come from the poses at the time of the call, so
// bones and targets must already match then.
void Puppet::BuildMuscles() {
  muscles.clear();
  order_.clear();
  const std::string where = "Puppet on \"" + gameObject()->name + "\": ";
  std::vector<MuscleLink*> byIndex;
  for (MuscleLink* link : gameObject()->GetComponentsInChildren<MuscleLink>(true)) {
    Puppet* owner = link->puppet.Get();
    if (!owner) {
      // A link without an owner goes to the nearest puppet above it, so bones under a nested
      // puppet are not claimed here.
      owner = link->gameObject()->GetComponentInParent<Puppet>(true);
      if (owner == this) link->puppet = this;
    }
    if (owner != this) continue;
    const std::string bone = "\"" + link->gameObject()->name + "\"";
    if (link->muscleIndex < 0) {
      Log::Warning(where + "bone " + bone + " has a negative muscleIndex; it is left out");
      continue;
    }
    const auto i = static_cast<size_t>(link->muscleIndex);
    if (i >= byIndex.size()) byIndex.resize(i + 1, nullptr);
    if (byIndex[i]) {
      Log::Warning(where + "bones \"" + byIndex[i]->gameObject()->name + "\" and " + bone +
                   " share muscleIndex " + std::to_string(i) + "; " + bone + " is left out");
      continue;
    }
    byIndex[i] = link;
  }

  muscles.resize(byIndex.size());
  std::unordered_map<const Transform*, int> boneIndex;
  for (size_t i = 0; i < byIndex.size(); ++i) {
    Muscle& m = muscles[i];
    MuscleLink* link = byIndex[i];
    if (!link) {
      Log::Warning(where + "no bone has muscleIndex " + std::to_string(i) +
                   "; the slot stays empty");
      m.removed = true;
      continue;
    }
    Transform* bone = link->transform();
    m.name = link->gameObject()->name;
    m.bone = bone;
    m.rigidbody = link->GetComponent<Rigidbody>();
    m.joint = link->GetComponent<ConfigurableJoint>();
    m.target = link->target;
    if (!m.rigidbody) {
      Log::Warning(where + "bone \"" + m.name + "\" has no Rigidbody; it is left out");
      m.removed = true;
      continue;
    }
    if (Transform* target = m.target.Get()) {
      const Quaternion inv = glm::inverse(bone->rotation());
      m.targetOffsetRotation = glm::normalize(inv * target->rotation());
      m.targetOffsetPosition = inv * (target->position() - bone->position());
      m.animatedLocalPosition = target->localPosition();
      m.animatedLocalRotation = target->localRotation();
    } else {
      Log::Warning(where + "bone \"" + m.name + "\" has no target; it hangs limp");
    }
    // Reached just by bones that have a Rigidbody, so children of a bone left out attach to the
    // next muscle further up.
    boneIndex[bone] = static_cast<int>(i);
  }

  // The parent muscle is the nearest bone above that is a muscle of ours.
  std::vector<int> depth(muscles.size(), 0);
  for (size_t i = 0; i < muscles.size(); ++i) {
    if (muscles[i].removed) continue;
    for (Transform* t = muscles[i].bone->parent(); t && t != transform()->parent();
         t = t->parent()) {
      auto it = boneIndex.find(t);
      if (it != boneIndex.end()) {
        muscles[i].parentIndex = it->second;
        break;
      }
    }
  }
  for (size_t i = 0; i < muscles.size(); ++i)
    for (int p = muscles[i].parentIndex; p >= 0; p = muscles[static_cast<size_t>(p)].parentIndex)
      ++depth[i];
  for (size_t i = 0; i < muscles.size(); ++i)
    if (!muscles[i].removed) order_.push_back(static_cast<int>(i));
  // Parents must come first: Drive reads the parent's desired_ entry from the same pass, and
  // setting a parent's world pose afterwards would carry its children away. Muscles 0, 1, 2 at
  // depths 0, 2, 1 are visited as 0, 2, 1; ties keep index order.
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
    return depth[static_cast<size_t>(a)] < depth[static_cast<size_t>(b)];
  });
  desired_.assign(muscles.size(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

void Puppet::SetState(PuppetState s) {
  if (s == state_) return;
  // A parked puppet's bones have not followed the animation, so they are moved to the targets
  // before the new state begins.
  Unpark();
  state_ = s;
  resting_ = false;
  restClock_ = settleClock_ = 0.0f;
  WakeBones();
}

void Puppet::Park() {
  if (parked_ || state_ != PuppetState::Alive) return;
  parked_ = true;
  parkSettled_ = false;
  parkTries_ = 0;
}

// Returns true while the puppet should stay undriven. Falling asleep once sets parkSettled_, after
// which a single waking bone ends parking; before that, waking bodies are put back to sleep for a
// limited number of calls.
bool Puppet::HoldParked() {
  if (BonesAsleep()) {
    parkSettled_ = true;
    return true;
  }
  // Asleep once, woken since: something reached a bone, and it stays in play.
  if (parkSettled_) {
    Unpark();
    return false;
  }
  // Not asleep yet: the first steps wake bodies entering the world, and a
  // neighbour still settling (a barrel) keeps its island awake. Bullet would
  // move the undriven bones meanwhile, so after a few steps the puppet is
  // driven again and tries later.
  if (++parkTries_ > kParkTries) {
    Unpark();
    // Must follow Unpark, which clears the retry timer.
    parkRetry_ = kParkRetry;
    return false;
  }
  for (Muscle& m : muscles)
    if (Rigidbody* rb = m.removed ? nullptr : m.rigidbody.Get()) rb->Sleep();
  return true;
}

void Puppet::Unpark() {
  // A negative value means no retry is pending, so an unpark from outside also cancels one that
  // was waiting.
  parkRetry_ = -1.0f;
  if (!parked_) return;
  parked_ = false;
  for (int i : order_) {
    Muscle& m = muscles[static_cast<size_t>(i)];
    Transform* bone = m.removed ? nullptr : m.bone.Get();
    Transform* target = m.target.Get();
    if (!bone || !target) continue;
    Vector3 p;
    Quaternion r;
    BonePoseFor(m, *target, p, r);
    bone->SetPositionAndRotation(p, r);
  }
  WakeBones();
}

void Puppet::RetryPark(float dt) {
  // The time is subtracted just while a retry is pending. With 0.05 left and dt = 0.02 the timer
  // reads 0.03, 0.01, then -0.01, and the third call parks.
  if (parkRetry_ < 0.0f || (parkRetry_ -= dt) > 0.0f) return;
  parkRetry_ = -1.0f;
  Park();
}

bool Puppet::BonesAsleep() const {
  for (const Muscle& m : muscles)
    if (const Rigidbody* rb = m.removed ? nullptr : m.rigidbody.Get())
      if (!rb->isKinematic && !rb->IsSleeping()) return false;
  return true;
}

void Puppet::WakeBones() {
  for (Muscle& m : muscles)
    if (!m.removed)
      if (Rigidbody* rb = m.rigidbody.Get()) rb->WakeUp();
}

int Puppet::MuscleIndexOf(const ConfigurableJoint* joint) const {
  // Slots without a joint hold null too, so a null argument would match one of them.
  if (!joint) return -1;
  for (size_t i = 0; i < muscles.size(); ++i)
    if (muscles[i].joint.Get() == joint) return static_cast<int>(i);
  return -1;
}

int Puppet::activeMuscleCount() const {
  int n = 0;
  for (const Muscle& m : muscles)
    if (!m.removed && m.bone) ++n;
  return n;
}

void Puppet::Drive(float dt, const Vector3& gravity) {
  if (dt <= 0.0f) return;
  const float pinAll = Clamp01(pinWeight), muscleAll = Clamp01(muscleWeight);
  for (int i : order_) {
    Muscle& m = muscles[static_cast<size_t>(i)];
    Rigidbody* rb = m.removed ? nullptr : m.rigidbody.Get();
    Transform* bone = m.bone.Get();
    Transform* target = m.target.Get();
    if (!rb || !bone || !target) continue;
    Vector3 goalP;
    Quaternion goalR;
    BonePoseFor(m, *target, goalP, goalR);
    // Stored before the kinematic and weight checks, so children of a muscle skipped there still
    // find its goal for this step.
    desired_[static_cast<size_t>(i)] = goalR;
    const float pin = pinAll * Clamp01(m.pinWeight);
    const float mus = muscleAll * Clamp01(m.muscleWeight);
    if (rb->isKinematic || (pin <= 0.0f && mus <= 0.0f)) continue;

    const Vector3 p = bone->position();
    const Quaternion r = bone->rotation();
    // The velocities that land the centre of mass and the rotation on the goal by the
    // end of the step; gravity, added by the step, is taken off beforehand.
    const Vector3 com = rb->centerOfMass();
    // The body's velocity is that of its centre of mass, while goalP is the object's origin, so
    // both poses are shifted by com. A goal 0.1 away with dt = 0.02 and no turn asks for 5 m/s.
    Vector3 pinV = ((goalP + goalR * com) - (p + r * com)) / dt;
    if (rb->useGravity) pinV -= gravity * dt;
    const Vector3 pinW = RotationVector(goalR * glm::inverse(r)) / dt;

    if (pin >= 1.0f) {
      rb->SetVelocity(pinV);
      rb->SetAngularVelocity(pinW);
      continue;
    }
    // Unpinned, the muscle keeps its rotation relative to its parent's actual one.
    Vector3 muscleW = pinW;
    const int parent = m.parentIndex;
    if (parent >= 0 && !muscles[static_cast<size_t>(parent)].removed)
      if (Transform* pb = muscles[static_cast<size_t>(parent)].bone.Get()) {
        // The goal relative to the parent's goal is applied to the parent's actual rotation. With
        // goals of 0° and 30° about one axis and the parent tipped to 90°, the child heads for
        // 120°.
        const Quaternion local = glm::inverse(desired_[static_cast<size_t>(parent)]) * goalR;
        muscleW = RotationVector(pb->rotation() * local * glm::inverse(r)) / dt;
      }
    // Muscle weight blends from the current spin towards muscleW, then pin weight blends that
    // towards pinW. Linear velocity below depends on pin alone, so a muscle with pin 0 holds its
    // angle but still falls.
    const Vector3 w = glm::mix(glm::mix(rb->angularVelocity(), muscleW, mus), pinW, pin);
    rb->SetVelocity(glm::mix(rb->velocity(), pinV, pin));
    rb->SetAngularVelocity(w);
  }
}

void Puppet::WatchRest(float dt) {
  if (resting_) {
    for (const Muscle& m : muscles) {
      const Rigidbody* rb = m.removed ? nullptr : m.rigidbody.Get();
      if (rb && !rb->isKinematic && !rb->IsSleeping()) {
        resting_ = false;
        restClock_ = settleClock_ = 0.0f;
        break;
      }
    }
    if (resting_) return;
  }
  settleClock_ += dt;
  float energy = 0.0f, mass = 0.0f;
  for (const Muscle& m : muscles) {
    const Rigidbody* rb = m.removed ? nullptr : m.rigidbody.Get();
    if (!rb || rb->isKinematic) continue;
    const Vector3 v = rb->velocity(), w = rb->angularVelocity(), inertia = rb->inertiaTensor();
    // Using the largest principal moment gives an upper bound on the spin energy without turning w
    // into body axes.
    const float moment = std::max(inertia.x, std::max(inertia.y, inertia.z));
    energy += 0.5f * (rb->mass * glm::dot(v, v) + moment * glm::dot(w, w));
    mass += rb->mass;
  }
  const bool still = mass <= 0.0f || energy / mass < kRestEnergy;
  // One moving step resets restClock_, so stillness must be unbroken. settleClock_ keeps running,
  // so bones that go on jittering are still put to sleep at kMaxSettleTime.
  restClock_ = still ? restClock_ + dt : 0.0f;
  if (restClock_ < kRestTime && settleClock_ < kMaxSettleTime) return;
  for (Muscle& m : muscles)
    if (Rigidbody* rb = m.removed ? nullptr : m.rigidbody.Get()) rb->Sleep();
  resting_ = true;
}

// Undoes the last ShowPhysicsPose, so a target the animation does not write holds its animated
// pose instead of the physics pose. restored_ tells ShowPhysicsPose that the targets hold
// animation again.
void Puppet::RestoreAnimatedPose() {
  restored_ = false;
  if (state_ != PuppetState::Alive || parked_) return;
  for (int i : order_) {
    const Muscle& m = muscles[static_cast<size_t>(i)];
    if (m.removed) continue;
    if (Transform* target = m.target.Get())
      target->SetLocalPositionAndRotation(m.animatedLocalPosition, m.animatedLocalRotation);
  }
  restored_ = true;
}

void Puppet::ShowPhysicsPose() {
  if (parked_) {
    // Parked targets go on showing the animation; it is recorded so that the first restore after
    // unparking has current values.
    for (Muscle& m : muscles)
      if (Transform* target = m.removed ? nullptr : m.target.Get()) {
        m.animatedLocalPosition = target->localPosition();
        m.animatedLocalRotation = target->localRotation();
      }
    return;
  }
  // Without a restore since the last call, the targets still hold the physics pose, and recording
  // it would replace the animation.
  const bool capture = restored_ && state_ == PuppetState::Alive;
  for (int i : order_) {
    Muscle& m = muscles[static_cast<size_t>(i)];
    Transform* bone = m.removed ? nullptr : m.bone.Get();
    Transform* target = m.target.Get();
    if (!bone || !target) continue;
    if (capture) {
      m.animatedLocalPosition = target->localPosition();
      m.animatedLocalRotation = target->localRotation();
    }
    const Quaternion r = bone->rotation();
    target->SetPositionAndRotation(bone->position() + r * m.targetOffsetPosition,
                                   r * m.targetOffsetRotation);
  }
  restored_ = false;
}

void Puppet::RemoveMuscleRecursive(ConfigurableJoint* joint, bool attachTarget,
                                   bool blockTargetAnimation, MuscleRemoveMode mode) {
  const int i = MuscleIndexOf(joint);
  if (i < 0) {
    Log::Warning("Puppet on \"" + gameObject()->name + "\": " +
                 (joint ? "the joint on \"" + joint->gameObject()->name + "\" is no muscle's joint"
                        : std::string("no joint given (was it destroyed?)")) +
                 "; nothing removed");
    return;
  }
  RemoveMuscleRecursive(i, attachTarget, blockTargetAnimation, mode);
}

void Puppet::RemoveMuscleRecursive(int index, bool attachTarget, bool blockTargetAnimation,
                                   MuscleRemoveMode mode) {
  if (index < 0 || static_cast<size_t>(index) >= muscles.size() ||
      !muscles[static_cast<size_t>(index)].bone) {
    Log::Warning("Puppet on \"" + gameObject()->name + "\": no muscle " + std::to_string(index) +
                 "; nothing removed");
    return;
  }
  // Done before the removed flags are set, since Unpark skips removed muscles and would leave the
  // cut bones where they were parked.
  Unpark();
  // The muscle and every muscle below it still in the puppet, parents first.
  std::vector<char> going(muscles.size(), 0);
  std::vector<int> cut{index};
  going[static_cast<size_t>(index)] = 1;
  for (int i : order_) {
    const Muscle& m = muscles[static_cast<size_t>(i)];
    if (i == index || m.removed || m.parentIndex < 0) continue;
    // One pass is enough because parents precede children in order_. With 1 and 3 under 0, and 2
    // under 1, cutting 1 takes 1 and 2.
    if (going[static_cast<size_t>(m.parentIndex)]) {
      going[static_cast<size_t>(i)] = 1;
      cut.push_back(i);
    }
  }
  for (int i : cut) muscles[static_cast<size_t>(i)].removed = true;

  // Blocked before anything moves: the animator is found above the targets.
  if (blockTargetAnimation) {
    std::vector<const Transform*> followed;
    for (const Muscle& m : muscles)
      if (!m.removed && m.target) followed.push_back(m.target.Get());
    for (int i : cut) {
      Transform* target = muscles[static_cast<size_t>(i)].target.Get();
      Animator* animator =
          target ? target->gameObject()->GetComponentInParent<Animator>(true) : nullptr;
      if (!animator) continue;
      std::vector<Transform*> stack{target};
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // A target that a remaining muscle still follows stops the walk, so it and the bones below
        // it keep their animation.
        if (std::find(followed.begin(), followed.end(), t) != followed.end()) continue;
        animator->BlockBone(t);
        for (int c = 0; c < t->childCount(); ++c) stack.push_back(t->GetChild(c));
      }
    }
  }

  for (int i : cut) {
    Muscle& m = muscles[static_cast<size_t>(i)];
    Transform* bone = m.bone.Get();
    if (!bone) continue;
    // Just the top bone is detached; cut bones below it keep their parents, so the severed limb's
    // hierarchy stays together.
    const bool top = m.parentIndex < 0 || !going[static_cast<size_t>(m.parentIndex)];
    if (top) bone->SetParent(nullptr);
    if (ConfigurableJoint* j = m.joint.Get()) {
      // Explode destroys the joint of each cut muscle, so the limb comes apart. Numb keeps the
      // joints but zeroes their drives, leaving them limp; another mode leaves the joints as they
      // are.
      if (mode == MuscleRemoveMode::Explode) {
        world().Destroy(j);
      } else if (mode == MuscleRemoveMode::Numb) {
        for (JointDrive* d : {&j->angularXDrive, &j->angularYZDrive, &j->slerpDrive})
          d->positionSpring = d->positionDamper = 0.0f;
      }
    }
    if (Rigidbody* rb = m.rigidbody.Get()) rb->WakeUp();
    Transform* target = m.target.Get();
    if (attachTarget && target) {
      const Quaternion r = bone->rotation();
      target->SetPositionAndRotation(bone->position() + r * m.targetOffsetPosition,
                                     r * m.targetOffsetRotation);
      // ShowPhysicsPose skips removed muscles, so from here on parenting is what makes the target
      // follow its bone.
      target->SetParent(bone);
    }
  }
  // A cut wakes what is left, frozen or not.
  resting_ = false;
  restClock_ = settleClock_ = 0.0f;
  WakeBones();
}

}  // namespace sk
