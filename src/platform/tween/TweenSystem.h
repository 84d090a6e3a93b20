#pragma once
// The tween engine of a World: fades, fills, moves, scales, rotations,
// punches, shakes and sequences, advanced by game time once per frame after
// the per-frame callbacks and routines.
//
//   TweenSystem& tw = TweenSystem::Of(world);
//   tw.Move(arrow->transform(), spot, 1.0f).OnComplete([] { ... });
//   tw.To(group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.5f);
//
// Tweens hold their target by reference: once the target is destroyed the
// tween stops without touching it. Callbacks may create and kill tweens,
// including KillAll. Tweens live in a pool; once it has grown to the
// steady number of tweens, running and replacing them allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace sk {

class World;
class Object;
namespace detail {
class TweenPool;
enum class TweenProp : uint8_t;
}  // namespace detail

class TweenSystem : public WorldSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;

  /// The world's tween system, added on first use.
  static TweenSystem& Of(World& world);

  // ---- values through a getter and a setter -----------------------------
  /// A float from its value at the start to end. The getter is read once,
  /// when the tween is made (or when its delay ends); the setter gets every frame's
  /// value. target may be null (then the lambdas must stay valid until the
  /// tween ends). duration in seconds; 0 writes the end value at once.
  Tween To(Object* target, std::function<float()> get, std::function<void(float)> set, float end,
           float duration);
  Tween To(Object* target, std::function<Vector2()> get, std::function<void(Vector2)> set,
           const Vector2& end, float duration);  ///< as above, per component
  Tween To(Object* target, std::function<Vector3()> get, std::function<void(Vector3)> set,
           const Vector3& end, float duration);  ///< as above, per component
  /// Vector4 doubles as an RGBA colour.
  Tween To(Object* target, std::function<Vector4()> get, std::function<void(Vector4)> set,
           const Vector4& end, float duration);

  // ---- transforms (the transform is the target) --------------------------
  /// World position to a point. A null transform is refused with a warning
  /// (so for every transform, punch and shake tween); the handle reads dead.
  Tween Move(Transform* t, const Vector3& to, float duration);
  /// Local position (relative to the parent) to a point.
  Tween LocalMove(Transform* t, const Vector3& to, float duration);
  /// Local scale to a scale.
  Tween Scale(Transform* t, const Vector3& to, float duration);
  Tween Scale(Transform* t, float uniform, float duration);  ///< to (uniform, uniform, uniform)
  /// World rotation along the shortest arc, or through Euler angles in
  /// degrees (so 0 -> 360 turns a full circle).
  Tween Rotate(Transform* t, const Quaternion& to, float duration);
  Tween Rotate(Transform* t, const Vector3& eulerDegrees, float duration);
  /// The same for the local rotation.
  Tween LocalRotate(Transform* t, const Quaternion& to, float duration);
  Tween LocalRotate(Transform* t, const Vector3& eulerDegrees, float duration);

  // ---- punches: swing around the start and come back to it exactly -------
  /// Local position: first swings towards start + punch, then oscillates
  /// vibrato times back and forth (2 * vibrato crossings of the start) with
  /// a linearly fading swing; elasticity 0..1 scales the swings past the
  /// start (0: never past it). snapping rounds the offset.
  Tween PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f, bool snapping = false);
  /// Local scale, as PunchPosition.
  Tween PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                   float elasticity = 1.0f, bool snapping = false);
  /// Local rotation, punch in Euler degrees, as PunchPosition.
  Tween PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f, bool snapping = false);

  // ---- shakes: random zig-zag around the start, back to it at the end ----
  /// Local position: vibrato random points spread evenly over the duration,
  /// walked in straight legs, then back to the start. strength bounds each
  /// axis (0 leaves an axis still); randomness 0..180 is how many degrees
  /// each leg may turn off the straight way back; fadeOut shrinks the points
  /// linearly towards the end. Draws from the world's random generator.
  Tween ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
  /// Local scale, as ShakePosition.
  Tween ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                   float randomness = 90.0f, bool fadeOut = true);
  /// Local rotation, strength in Euler degrees, as ShakePosition.
  Tween ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);

  /// An empty sequence; fill it with Append/Join/... before the next update.
  Sequence CreateSequence();

  // ---- killing -----------------------------------------------------------
  /// Ends every tween whose target is exactly this object (a transform's
  /// tweens are the transform's, not its GameObject's); with complete they
  /// jump to their end first. Returns how many. O(tweens).
  int Kill(const Object* target, bool complete = false);
  /// Ends every tween. Returns how many top-level tweens ended.
  int KillAll(bool complete = false);

  /// Live tweens, sequence entries included. O(tweens).
  int ActiveCount() const;
  /// True when some live tween has this target. O(tweens).
  bool IsTweening(const Object* target) const;

  /// Advances every tween by the frame's deltaTime.
  void OnUpdate() override;
  /// Every tween of the old scene goes, without completing.
  void OnSceneUnload() override;

 private:
  friend class Tween;
  friend class Sequence;
  detail::TweenPool& pool() const;
  Tween Handle(uint32_t slot);
  template <class T>
  Tween MakeValue(Object* target, std::function<T()> get, std::function<void(T)> set, const T& end,
                  float duration);
  Tween MakeTransform(Transform* t, detail::TweenProp prop, const Vector4& to,
                      const Quaternion& qTo, float duration, const char* what);
  Tween MakePunch(Transform* t, detail::TweenProp prop, const Vector3& punch, float duration,
                  int vibrato, float elasticity, bool snapping, const char* what);
  Tween MakeShake(Transform* t, detail::TweenProp prop, float duration, const Vector3& strength,
                  int vibrato, float randomness, bool fadeOut, const char* what);

  std::unique_ptr<detail::TweenPool> pool_;
};

}  // namespace sk
