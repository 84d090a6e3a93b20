/*
 * Turns the public tween calls into filled pool slots and hands back handles to them. Each maker
 * follows the same path: check the input, allocate a slot, fill in its fields, take the handle,
 * then call StartNow, which captures the start values. From then on the pool does the work, driven
 * by OnUpdate once per frame, and the kill calls are forwarded to it. Bad input yields a default
 * handle and a warning, and no slot is allocated. The pool is the only tween state held here, and
 * it needs the world pointer that pool() supplies.
 */
#include "platform/tween/TweenSystem.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/tween/TweenPool.h"

namespace sk {

using detail::TweenKind;
using detail::TweenProp;
using detail::TweenSlot;

namespace {
// Cleans a caller's duration. Negative values, NaN and infinity all become 0, which makes a tween
// that reaches its end at once instead of one that never finishes: -1 gives 0, 0.5 stays 0.5.
float Seconds(float s) { return (s > 0.0f && std::isfinite(s)) ? s : 0.0f; }
}  // namespace

TweenSystem::TweenSystem() : pool_(std::make_unique<detail::TweenPool>()) {}
// Defined here because the header only forward-declares TweenPool, and unique_ptr needs the
// complete type to delete it.
TweenSystem::~TweenSystem() = default;

// The new system is handed to the world, which owns it; callers get a plain reference and must not
// keep it beyond the world.
TweenSystem& TweenSystem::Of(World& world) {
  if (auto* s = world.GetSystem<TweenSystem>()) return *s;
  return *world.AddSystem(std::make_unique<TweenSystem>());
}

// The pool is built in the constructor without a world, so the pointer is set again on each
// access. Use this instead of pool_ for anything that may step or start a tween, since shakes draw
// from the world's random generator.
detail::TweenPool& TweenSystem::pool() const {
  pool_->world = world_;
  return *pool_;
}

// Pairs the slot index with its present generation. Once the slot is freed and reused the
// generations differ, so an old handle cannot reach the new tween.
Tween TweenSystem::Handle(uint32_t slot) { return Tween(this, slot, pool_->At(slot).generation); }

// The value type T survives only in the accessor pair; the end value is widened to a Vector4, so a
// float 0.5 is stored as (0.5, 0, 0, 0). The template can stay in this source file because the
// four To overloads below are its only users.
template <class T>
Tween TweenSystem::MakeValue(Object* target, std::function<T()> get, std::function<void(T)> set,
                             const T& end, float duration) {
  // An empty std::function throws when called, so both are checked before a slot is taken.
  if (!get || !set) {
    Log::Warning("Tween: a value tween needs both a getter and a setter; ignored");
    return Tween();
  }
  detail::TweenPool& p = pool();
  uint32_t i = p.Alloc(TweenKind::Value, target);
  TweenSlot& s = p.At(i);
  s.access = detail::Access<T>{std::move(get), std::move(set)};
  s.to = detail::ToV4(end);
  s.duration = Seconds(duration);
  // Taken before StartNow, which can run the caller's getter and, at 0 seconds, the setter. Should
  // that code kill this tween, the handle still names this one and not a later user of the slot.
  Tween handle = Handle(i);
  p.StartNow(i);
  return handle;
}

// Separate overloads rather than a public template: a lambda converts to a std::function of a
// known type, but T could not be deduced from it.
Tween TweenSystem::To(Object* target, std::function<float()> get, std::function<void(float)> set,
                      float end, float duration) {
  return MakeValue<float>(target, std::move(get), std::move(set), end, duration);
}
Tween TweenSystem::To(Object* target, std::function<Vector2()> get,
                      std::function<void(Vector2)> set, const Vector2& end, float duration) {
  return MakeValue<Vector2>(target, std::move(get), std::move(set), end, duration);
}
Tween TweenSystem::To(Object* target, std::function<Vector3()> get,
                      std::function<void(Vector3)> set, const Vector3& end, float duration) {
  return MakeValue<Vector3>(target, std::move(get), std::move(set), end, duration);
}
Tween TweenSystem::To(Object* target, std::function<Vector4()> get,
                      std::function<void(Vector4)> set, const Vector4& end, float duration) {
  return MakeValue<Vector4>(target, std::move(get), std::move(set), end, duration);
}

// Shared by all moves, scales and rotations. prop decides which end value counts: to for
// positions, scales and Euler angles, qTo for quaternion rotations; the caller leaves the other at
// its default. what names the public method in the warning.
Tween TweenSystem::MakeTransform(Transform* t, TweenProp prop, const Vector4& to,
                                 const Quaternion& qTo, float duration, const char* what) {
  if (!t) {
    Log::Warning(std::string("Tween: ") + what + " of a missing transform; ignored");
    return Tween();
  }
  detail::TweenPool& p = pool();
  uint32_t i = p.Alloc(TweenKind::Transform, t);
  TweenSlot& s = p.At(i);
  s.prop = prop;
  s.to = to;
  s.qTo = qTo;
  s.duration = Seconds(duration);
  Tween handle = Handle(i);
  p.StartNow(i);
  return handle;
}

Tween TweenSystem::Move(Transform* t, const Vector3& to, float duration) {
  return MakeTransform(t, TweenProp::Position, Vector4(to, 0.0f), {}, duration, "Move");
}
Tween TweenSystem::LocalMove(Transform* t, const Vector3& to, float duration) {
  return MakeTransform(t, TweenProp::LocalPosition, Vector4(to, 0.0f), {}, duration, "LocalMove");
}
Tween TweenSystem::Scale(Transform* t, const Vector3& to, float duration) {
  return MakeTransform(t, TweenProp::LocalScale, Vector4(to, 0.0f), {}, duration, "Scale");
}
Tween TweenSystem::Scale(Transform* t, float uniform, float duration) {
  return Scale(t, Vector3(uniform), duration);
}
// The end is a quaternion, which cannot tell a full turn from none. The Euler overload below keeps
// the raw degrees in to, so an end of 360 stays distinct from 0.
Tween TweenSystem::Rotate(Transform* t, const Quaternion& to, float duration) {
  return MakeTransform(t, TweenProp::Rotation, {}, to, duration, "Rotate");
}
Tween TweenSystem::Rotate(Transform* t, const Vector3& eulerDegrees, float duration) {
  return MakeTransform(t, TweenProp::Euler, Vector4(eulerDegrees, 0.0f), {}, duration, "Rotate");
}
Tween TweenSystem::LocalRotate(Transform* t, const Quaternion& to, float duration) {
  return MakeTransform(t, TweenProp::LocalRotation, {}, to, duration, "LocalRotate");
}
Tween TweenSystem::LocalRotate(Transform* t, const Vector3& eulerDegrees, float duration) {
  return MakeTransform(t, TweenProp::LocalEuler, Vector4(eulerDegrees, 0.0f), {}, duration,
                       "LocalRotate");
}

// The punch is stored as an offset, not as an end value, so to and qTo are left alone. For a
// rotation the offset is in degrees.
Tween TweenSystem::MakePunch(Transform* t, TweenProp prop, const Vector3& punch, float duration,
                             int vibrato, float elasticity, bool snapping, const char* what) {
  if (!t) {
    Log::Warning(std::string("Tween: ") + what + " of a missing transform; ignored");
    return Tween();
  }
  detail::TweenPool& p = pool();
  uint32_t i = p.Alloc(TweenKind::Punch, t);
  TweenSlot& s = p.At(i);
  s.prop = prop;
  s.amount = punch;
  s.duration = Seconds(duration);
  // A negative vibrato counts as 0, for which PunchOffset gives one half-swing: out towards the
  // punch and back.
  s.vibrato = vibrato > 0 ? vibrato : 0;
  // NaN or infinity falls back to 1, the full swing; finite values are limited to 0..1, so 1.5
  // becomes 1 and -2 becomes 0.
  s.elasticity = std::isfinite(elasticity) ? std::fmin(std::fmax(elasticity, 0.0f), 1.0f) : 1.0f;
  s.snapping = snapping;
  Tween handle = Handle(i);
  p.StartNow(i);
  return handle;
}

Tween TweenSystem::PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato,
                                 float elasticity, bool snapping) {
  return MakePunch(t, TweenProp::LocalPosition, punch, duration, vibrato, elasticity, snapping,
                   "PunchPosition");
}
Tween TweenSystem::PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato,
                              float elasticity, bool snapping) {
  return MakePunch(t, TweenProp::LocalScale, punch, duration, vibrato, elasticity, snapping,
                   "PunchScale");
}
Tween TweenSystem::PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato,
                                 float elasticity, bool snapping) {
  return MakePunch(t, TweenProp::LocalRotation, punch, duration, vibrato, elasticity, snapping,
                   "PunchRotation");
}

// Like MakePunch, but the slot also gets its own ShakeWalk, so shakes running side by side keep
// separate directions.
Tween TweenSystem::MakeShake(Transform* t, TweenProp prop, float duration, const Vector3& strength,
                             int vibrato, float randomness, bool fadeOut, const char* what) {
  if (!t) {
    Log::Warning(std::string("Tween: ") + what + " of a missing transform; ignored");
    return Tween();
  }
  detail::TweenPool& p = pool();
  uint32_t i = p.Alloc(TweenKind::Shake, t);
  TweenSlot& s = p.At(i);
  s.prop = prop;
  s.amount = strength;
  s.duration = Seconds(duration);
  s.vibrato = vibrato > 0 ? vibrato : 0;
  s.fadeOut = fadeOut;
  // A randomness that is not finite becomes the default 90 before it reaches the walk, whose clamp
  // would let a NaN through.
  s.walk = ShakeWalk(strength, std::isfinite(randomness) ? randomness : 90.0f);
  Tween handle = Handle(i);
  p.StartNow(i);
  return handle;
}

Tween TweenSystem::ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato,
                                 float randomness, bool fadeOut) {
  return MakeShake(t, TweenProp::LocalPosition, duration, strength, vibrato, randomness, fadeOut,
                   "ShakePosition");
}
Tween TweenSystem::ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato,
                              float randomness, bool fadeOut) {
  return MakeShake(t, TweenProp::LocalScale, duration, strength, vibrato, randomness, fadeOut,
                   "ShakeScale");
}
Tween TweenSystem::ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato,
                                 float randomness, bool fadeOut) {
  return MakeShake(t, TweenProp::LocalRotation, duration, strength, vibrato, randomness, fadeOut,
                   "ShakeRotation");
}

// No StartNow here: a new sequence has no entries and no start value of its own to capture.
Sequence TweenSystem::CreateSequence() {
  uint32_t i = pool().Alloc(TweenKind::Sequence, nullptr);
  return Sequence(this, i, pool_->At(i).generation);
}

int TweenSystem::Kill(const Object* target, bool complete) {
  return pool().KillTarget(target, complete);
}
int TweenSystem::KillAll(bool complete) { return pool().KillAll(complete); }
// These two queries only read the slots, so they go to pool_ directly and skip setting the world.
int TweenSystem::ActiveCount() const { return pool_->LiveCount(); }
bool TweenSystem::IsTweening(const Object* target) const { return pool_->HasTweens(target); }

// Reads world_ for the frame time, so the system must already belong to a world.
void TweenSystem::OnUpdate() { pool().Update(world_->time().deltaTime()); }
// Passing false ends the tweens without jumping to their ends, so no completion callback runs
// against a scene being unloaded.
void TweenSystem::OnSceneUnload() { pool().KillAll(false); }

}  // namespace sk
