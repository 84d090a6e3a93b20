#pragma once
// The animation state machine component: plays the states of a controller on
// the bones below its object, switching state on triggers and integer
// conditions. Evaluated by AnimationSystem at the start of each frame, so the
// physics steps of the frame see the animated pose.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class ComponentRegistry;
class ContentLibrary;

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> controller;
  /// Playback speed multiplier for every state.
  float speed = 1.0f;

  /// Sets a trigger; it stays set until a transition consumes it or ResetTrigger.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  /// Restarts a state at a normalised time (0..1 of its clip). stateHash 0 means
  /// the current state; layer -1 means the first (only) layer.
  void Play(int stateHash, int layer, float normalizedTime);
  void Play(const std::string& stateName, float normalizedTime = 0.0f);
  /// Hash of a state name as Play takes it (never 0 for a non-empty name).
  static int StringToHash(const std::string& name);

  const std::string& currentStateName() const;
  /// Time in the current state as a fraction of its clip (grows past 1 while looping).
  float normalizedTime() const { return normalizedTime_; }
  bool inTransition() const { return fadeDuration_ > 0.0f && fadeElapsed_ < fadeDuration_; }

  /// Stops driving this bone (and only this bone); the ragdoll uses it for cut limbs.
  void BlockBone(const Transform* bone);
  bool IsBlocked(const Transform* bone) const;

  /// Advances by dt seconds: transitions, then the pose. Called by AnimationSystem.
  void Evaluate(float dt);

  void Awake() override;
  void OnDestroy() override;

 private:
  struct Bone {
    std::string name;
    Ref<Transform> transform;
    Quaternion restRotation;
    Vector3 restPosition;
    std::vector<const BoneTrack*> tracks;  // per state of boundController_; null: not keyed
  };
  void EnsureInitialised();
  void CheckTransitions();
  void StartState(int state, float normalizedTime, float fade);
  bool Sample(int state, float time, const Bone& bone, const std::string& name, Quaternion& rot,
              Vector3& pos, bool& hasPos) const;
  float StateLength(int state) const;

  bool initialised_ = false;
  const AnimatorController* boundController_ = nullptr;  // the one the lookups below index
  std::vector<Bone> bones_;
  // Parameter index of each transition's trigger (-1: none) and of its conditions.
  std::vector<int> transitionTrigger_;
  std::vector<std::vector<int>> transitionConditions_;
  std::vector<int> ints_;
  std::vector<char> triggers_;
  std::unordered_set<const Transform*> blocked_;
  int state_ = 0;
  float time_ = 0.0f;  // seconds in the current state
  float normalizedTime_ = 0.0f;
  int prevState_ = -1;
  float prevTime_ = 0.0f;
  float fadeDuration_ = 0.0f;
  float fadeElapsed_ = 0.0f;
};

/// Evaluates every animator of the world at the start of each frame.
class AnimationSystem : public WorldSystem {
 public:
  void OnFrameBegin() override;
  void Add(Animator* a) { animators_.push_back(a); }
  void Remove(Animator* a);
  static AnimationSystem& Of(World& world);

 private:
  std::vector<Animator*> animators_;
};

void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace sk
