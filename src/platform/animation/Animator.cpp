/*
 * Plays a controller's states on the transforms below the object. Once per frame AnimationSystem
 * calls Evaluate on its animators, which advances the clocks, lets CheckTransitions switch state
 * at most once, then samples the current state, blended with the outgoing one during a fade, and
 * writes local poses. EnsureInitialised builds the bone and index lookups the first time a
 * controller is present, so the setters, Play and Evaluate call it before they touch that data.
 * ints_ and triggers_ run parallel to the controller's parameters, and one index serves both.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {

// A hash of 0 becomes 1 because Play reads 0 as "the current state". The hash depends on the
// uint32_t product wrapping modulo 2^32.
int Animator::StringToHash(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  int v = static_cast<int>(h);
  return v == 0 ? 1 : v;
}

// Registers even when no controller is set yet; EnsureInitialised then returns early and is tried
// again from Evaluate, Play and the setters.
void Animator::Awake() {
  AnimationSystem::Of(world()).Add(this);
  EnsureInitialised();
}

void Animator::OnDestroy() {
  // Looks the system up with GetSystem instead of Of, which would create one just to remove from
  // it.
  if (auto* s = world().GetSystem<AnimationSystem>()) s->Remove(this);
}

// Runs to the end once, for the first controller seen. The lookups belong to boundController_;
// Sample and CheckTransitions compare against it and search by name when the controller is another
// one.
void Animator::EnsureInitialised() {
  if (initialised_ || !controller) return;
  initialised_ = true;
  ints_.assign(controller->parameters.size(), 0);
  for (size_t i = 0; i < controller->parameters.size(); ++i)
    ints_[i] = controller->parameters[i].defaultInt;
  triggers_.assign(controller->parameters.size(), 0);
  // Bones: every name keyed by any clip, bound to the first match below us.
  std::vector<std::string> names;
  for (auto& s : controller->states)
    if (s.clip)
      for (auto& [n, track] : s.clip->tracks)
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  std::vector<Transform*> all;
  // Depth-first walk that includes our own transform. Children are pushed last to first so they
  // pop in order: a root with children A and B, where A has child C, gives root, A, C, B. With
  // duplicate names the earliest in this order is bound.
  std::vector<Transform*> stack{transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    all.push_back(t);
    for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
  }
  // A name with no matching transform gets no entry, so its track is simply not played.
  for (auto& n : names)
    for (Transform* t : all)
      if (t->gameObject()->name == n) {
        // The pose at this moment becomes the rest pose, which Sample falls back on when a state
        // does not key the bone.
        bones_.push_back({n, Ref<Transform>(t), t->localRotation(), t->localPosition(), {}});
        break;
      }
  // Each frame samples every bone in one or two states and tries the
  // transitions: find the tracks and parameters once.
  boundController_ = controller.get();
  // Both lists keep the order of controller->transitions, since CheckTransitions reads them by the
  // same index.
  for (const auto& tr : controller->transitions) {
    transitionTrigger_.push_back(tr.trigger.empty() ? -1 : controller->FindParameter(tr.trigger));
    std::vector<int>& conds = transitionConditions_.emplace_back();
    for (const auto& c : tr.conditions) conds.push_back(controller->FindParameter(c.parameter));
  }
  for (Bone& b : bones_)
    for (auto& s : controller->states) {
      const BoneTrack* track = nullptr;
      if (s.clip)
        if (auto it = s.clip->tracks.find(b.name); it != s.clip->tracks.end()) track = &it->second;
      // Null is pushed too, so that tracks can be indexed by state number. The pointers lead into
      // the clips' maps, whose nodes do not move, and hold only as long as the controller keeps
      // those clips alive.
      b.tracks.push_back(track);
    }
  state_ = controller->defaultState;
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  if (!controller || state_ < 0) return none;
  return controller->states[static_cast<size_t>(state_)].name;
}

void Animator::SetTrigger(const std::string& name) {
  EnsureInitialised();
  int p = controller ? controller->FindParameter(name) : -1;
  if (p < 0 || controller->parameters[static_cast<size_t>(p)].type != ParameterType::Trigger) {
    Log::Warning("Animator: no trigger parameter \"" + name + "\" on " + gameObject()->name);
    return;
  }
  triggers_[static_cast<size_t>(p)] = 1;
}

// Before initialisation triggers_ is empty, so the size check makes this do nothing.
void Animator::ResetTrigger(const std::string& name) {
  int p = controller ? controller->FindParameter(name) : -1;
  if (p >= 0 && static_cast<size_t>(p) < triggers_.size()) triggers_[static_cast<size_t>(p)] = 0;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  int p = controller ? controller->FindParameter(name) : -1;
  return p >= 0 && static_cast<size_t>(p) < triggers_.size() && triggers_[static_cast<size_t>(p)];
}

void Animator::SetInteger(const std::string& name, int value) {
  EnsureInitialised();
  int p = controller ? controller->FindParameter(name) : -1;
  if (p < 0 || controller->parameters[static_cast<size_t>(p)].type != ParameterType::Int) {
    Log::Warning("Animator: no int parameter \"" + name + "\" on " + gameObject()->name);
    return;
  }
  ints_[static_cast<size_t>(p)] = value;
}

// Gives 0 for an unknown name and before initialisation, so 0 alone does not prove that the
// parameter exists.
int Animator::GetInteger(const std::string& name) const {
  int p = controller ? controller->FindParameter(name) : -1;
  if (p < 0 || static_cast<size_t>(p) >= ints_.size()) return 0;
  return ints_[static_cast<size_t>(p)];
}

// A state without a clip counts as one second long, so its normalised time equals its seconds and
// exit times still work.
float Animator::StateLength(int state) const {
  const auto& s = controller->states[static_cast<size_t>(state)];
  return s.clip ? s.clip->length : 1.0f;
}

// With a fade, the outgoing state keeps its own clock and goes on playing. Only one previous state
// is held, so a new fade drops an unfinished older one. Without a fade the switch is a hard cut.
void Animator::StartState(int state, float normalizedTime, float fade) {
  if (fade > 0.0f) {
    prevState_ = state_;
    prevTime_ = time_;
    fadeDuration_ = fade;
    fadeElapsed_ = 0.0f;
  } else {
    prevState_ = -1;
    fadeDuration_ = 0.0f;
  }
  state_ = state;
  // Normalised time 0.5 in a 2 second clip starts at 1.0 second.
  time_ = normalizedTime * StateLength(state);
  normalizedTime_ = normalizedTime;
}

void Animator::Play(int stateHash, int /*layer*/, float normalizedTime) {
  EnsureInitialised();
  if (!controller) return;
  int target = state_;
  if (stateHash != 0) {
    target = -1;
    for (size_t i = 0; i < controller->states.size(); ++i)
      if (StringToHash(controller->states[i].name) == stateHash) target = static_cast<int>(i);
    // An unknown hash leaves the playing state untouched.
    if (target < 0) return;
  }
  StartState(target, normalizedTime, 0.0f);
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
  Play(StringToHash(stateName), -1, normalizedTime);
}

void Animator::BlockBone(const Transform* bone) { blocked_.insert(bone); }
bool Animator::IsBlocked(const Transform* bone) const { return blocked_.count(bone) > 0; }

// List order is priority: the first transition that passes every test wins. Triggers are only read
// during the tests and cleared once all conditions hold, so a failed attempt does not use them up.
void Animator::CheckTransitions() {
  const bool bound = controller.get() == boundController_;
  for (size_t ti = 0; ti < controller->transitions.size(); ++ti) {
    const auto& tr = controller->transitions[ti];
    if (tr.from >= 0 && tr.from != state_) continue;
    // Without this, an any-state transition whose conditions stay true would restart its own
    // target every frame.
    if (tr.from < 0 && tr.to == state_ && tr.trigger.empty()) continue;
    // Normalised time is not wrapped, so on a looping clip an exit time of 0.9 stays satisfied
    // after the first pass reaches it.
    if (tr.exitTime >= 0.0f && normalizedTime_ < tr.exitTime) continue;
    int trig = -1;
    if (!tr.trigger.empty()) {
      trig = bound ? transitionTrigger_[ti] : controller->FindParameter(tr.trigger);
      if (trig < 0 || !triggers_[static_cast<size_t>(trig)]) continue;
    }
    bool ok = true;
    for (size_t ci = 0; ci < tr.conditions.size(); ++ci) {
      const auto& c = tr.conditions[ci];
      const int p = bound ? transitionConditions_[ti][ci] : controller->FindParameter(c.parameter);
      int v = ints_[static_cast<size_t>(p)];
      switch (c.mode) {
        case ConditionMode::Equals: ok = v == c.value; break;
        case ConditionMode::NotEqual: ok = v != c.value; break;
        case ConditionMode::Greater: ok = v > c.value; break;
        case ConditionMode::Less: ok = v < c.value; break;
      }
      // This stands outside the switch and so leaves the condition loop: one failed condition
      // rejects the transition.
      if (!ok) break;
    }
    if (!ok) continue;
    if (trig >= 0) triggers_[static_cast<size_t>(trig)] = 0;
    // Already there: keep the state's own time (and so its random start).
    if (tr.from < 0 && tr.to == state_ && !tr.canTransitionToSelf) return;
    StartState(tr.to, 0.0f, tr.duration);
    return;  // one transition per frame
  }
}

bool Animator::Sample(int state, float time, const Bone& bone, const std::string& name, Quaternion& rot,
                      Vector3& pos, bool& hasPos) const {
  // Filled in first so that the early returns leave the caller with a usable rest pose to blend.
  rot = bone.restRotation;
  pos = bone.restPosition;
  hasPos = false;
  const auto& clip = controller->states[static_cast<size_t>(state)].clip;
  if (!clip) return false;
  const BoneTrack* track = nullptr;
  if (controller.get() == boundController_) {
    track = bone.tracks[static_cast<size_t>(state)];
  } else if (auto it = clip->tracks.find(name); it != clip->tracks.end()) {
    track = &it->second;
  }
  if (!track) return false;
  float t = time;
  // Wraps only the local copy: 5 seconds in a 2 second clip samples at 1. Negative time is held at
  // the start, and clips that do not loop hold their last pose.
  if (clip->loop) t = std::fmod(std::max(t, 0.0f), clip->length);
  else t = std::clamp(t, 0.0f, clip->length);
  clip->SampleRotation(*track, t, rot);
  hasPos = clip->SamplePosition(*track, t, pos);
  return true;
}

void Animator::Evaluate(float dt) {
  EnsureInitialised();
  if (!controller || !isActiveAndEnabled()) return;
  float stateSpeed = controller->states[static_cast<size_t>(state_)].speed * speed;
  // Both speeds multiply: dt 0.02 with state speed 2 and animator speed 1.5 adds 0.06 seconds.
  time_ += dt * stateSpeed;
  normalizedTime_ = time_ / StateLength(state_);
  if (prevState_ >= 0) {
    prevTime_ += dt * controller->states[static_cast<size_t>(prevState_)].speed * speed;
    // The fade runs on plain dt, not scaled by playback speed. It ends before CheckTransitions, so
    // a transition fired this frame starts at weight 0. With a 0.5 second fade and dt 0.25 the
    // weights are 0, 0.5, then 1.
    fadeElapsed_ += dt;
    if (fadeElapsed_ >= fadeDuration_) prevState_ = -1;
  }
  CheckTransitions();
  float w = prevState_ >= 0 && fadeDuration_ > 0 ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
  for (const Bone& b : bones_) {
    Transform* t = b.transform.Get();
    if (!t || (!blocked_.empty() && blocked_.count(t))) continue;
    Quaternion r;
    Vector3 p;
    bool hasPos;
    Sample(state_, time_, b, b.name, r, p, hasPos);
    if (w < 1.0f) {
      Quaternion r0;
      Vector3 p0;
      bool hasPos0;
      Sample(prevState_, prevTime_, b, b.name, r0, p0, hasPos0);
      r = glm::slerp(r0, r, w);
      p = glm::mix(p0, p, w);
      // If just one of the states keys position, the other contributes the rest position. If
      // neither does, the local position is left as it stands.
      hasPos = hasPos || hasPos0;
    }
    if (hasPos)
      t->SetLocalPositionAndRotation(p, r);
    else
      t->SetLocalRotation(r);
  }
}

void AnimationSystem::OnFrameBegin() {
  float dt = world_->time().deltaTime();
  // Indexing stays valid if animators_ grows during the loop, where iterators might not.
  for (size_t i = 0; i < animators_.size(); ++i) animators_[i]->Evaluate(dt);
}

void AnimationSystem::Remove(Animator* a) {
  auto it = std::find(animators_.begin(), animators_.end(), a);
  if (it != animators_.end()) animators_.erase(it);
}

AnimationSystem& AnimationSystem::Of(World& world) {
  if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
  return *world.AddSystem(std::make_unique<AnimationSystem>());
}

void RegisterAnimationComponents(ComponentRegistry& r) {
  r.Add<Animator>("Animator").Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

}  // namespace sk
