#pragma once
// Internal to the tween system: the slots every tween lives in, and the
// stepping, applying and killing of them. Game code uses TweenSystem and the
// Tween handles instead.
#include <cstdint>
#include <deque>
#include <functional>
#include <variant>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenShapes.h"

namespace sk {

class World;

namespace detail {

enum class TweenKind : uint8_t { Value, Transform, Punch, Shake, Sequence, Callback };

/// What a transform, punch or shake tween writes. Punches and shakes use
/// LocalPosition, LocalScale and LocalRotation only.
enum class TweenProp : uint8_t {
  Position,
  LocalPosition,
  LocalScale,
  Rotation,
  LocalRotation,
  Euler,
  LocalEuler
};

template <class T>
struct Access {
  std::function<T()> get;
  std::function<void(T)> set;
};
using ValueAccess =
    std::variant<std::monostate, Access<float>, Access<Vector2>, Access<Vector3>, Access<Vector4>>;

struct SequenceChild {
  uint32_t slot;
  uint32_t generation;
  double start;  // seconds from the sequence's start (after its delay)
};

constexpr uint32_t kNoSlot = 0xffffffffu;

// Every value tween keeps its ends as a Vector4; unused components stay 0.
inline Vector4 ToV4(float v) { return Vector4(v, 0.0f, 0.0f, 0.0f); }
inline Vector4 ToV4(const Vector2& v) { return Vector4(v, 0.0f, 0.0f); }
inline Vector4 ToV4(const Vector3& v) { return Vector4(v, 0.0f); }
inline Vector4 ToV4(const Vector4& v) { return v; }
template <class T>
T FromV4(const Vector4& v);
template <>
inline float FromV4<float>(const Vector4& v) {
  return v.x;
}
template <>
inline Vector2 FromV4<Vector2>(const Vector4& v) {
  return Vector2(v);
}
template <>
inline Vector3 FromV4<Vector3>(const Vector4& v) {
  return Vector3(v);
}
template <>
inline Vector4 FromV4<Vector4>(const Vector4& v) {
  return v;
}

struct TweenSlot {
  uint32_t generation = 1;
  bool live = false;
  bool started = false;     // start values captured
  bool endWritten = false;  // 0 s tween that wrote its end when it was made
  bool hasTarget = false;
  bool snapping = false;
  bool fadeOut = true;
  TweenKind kind = TweenKind::Value;
  TweenProp prop = TweenProp::Position;
  Ease ease = Ease::OutQuad;
  uint32_t parent = kNoSlot;  // owning sequence
  float delay = 0.0f;
  float duration = 0.0f;
  double elapsed = 0.0;  // seconds since placed, delay included
  Ref<Object> target;
  std::function<void()> onComplete;  // also the action of a callback entry
  ValueAccess access;
  Vector4 from{0.0f}, to{0.0f};
  Quaternion qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
  // punch and shake
  Vector3 amount{0.0f};  // punch vector or shake strength
  int vibrato = 10;
  float elasticity = 1.0f;  // punch
  int segment = 0;          // shake: index of the leg being walked
  Vector3 segFrom{0.0f}, segTo{0.0f};
  ShakeWalk walk;
  // sequence
  std::vector<SequenceChild> children;  // sorted by start
  double layoutEnd = 0.0;
  double lastStart = 0.0;
};

class TweenPool {
 public:
  World* world = nullptr;  // for the shake's random draws

  /// A fresh live slot, registered as a top-level tween. Amortised O(1); no
  /// allocation once the pool has grown to the steady number of tweens.
  uint32_t Alloc(TweenKind kind, Object* target);
  TweenSlot& At(uint32_t i) { return slots_[i]; }
  const TweenSlot& At(uint32_t i) const { return slots_[i]; }
  bool Alive(uint32_t i, uint32_t generation) const {
    return i < slots_.size() && slots_[i].generation == generation && slots_[i].live;
  }

  /// A tween without delay takes its start values when it is made (so a
  /// value set just before it is where it starts); a 0 s one also writes
  /// its end value at once.
  void StartNow(uint32_t i);
  /// Puts a tween back before its start (writing its start value back if it
  /// wrote its end at creation), so a delay or a sequence can place it anew.
  void Rewind(uint32_t i);
  /// Advances every top-level tween by dt seconds, then frees dead slots
  /// (the kills by target and kill-all free them too).
  void Update(double dt);
  /// Ends one tween: quietly, or by jumping to its end with its callbacks.
  void Kill(uint32_t i, bool complete);
  int KillTarget(const Object* target, bool complete);
  int KillAll(bool complete);
  /// Live tweens, sequence entries included.
  int LiveCount() const;
  bool HasTweens(const Object* target) const;
  /// Places child at start seconds into the sequence seq.
  void AddChild(uint32_t seq, uint32_t child, double start);

 private:
  struct Entry {
    uint32_t slot;
    uint32_t generation;
  };
  // Held by every entry point that may run callers' code.
  struct Depth {
    explicit Depth(int& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    int& d_;
  };
  void KillOne(uint32_t i, bool complete);
  void Advance(uint32_t i, double t);
  void AdvanceChildren(uint32_t seq, double local, bool done);
  void Begin(uint32_t i);
  void Apply(uint32_t i, float p);
  void ApplyTransform(TweenSlot& s, Transform* tr, float f, bool end);
  void ApplyOffset(TweenSlot& s, Transform* tr, const Vector3& offset);
  Vector3 ShakeOffset(TweenSlot& s, float f);
  void Finish(uint32_t i);
  void Die(uint32_t i);
  void Sweep();
  bool TargetGone(const TweenSlot& s) const { return s.hasTarget && !s.target; }

  std::deque<TweenSlot> slots_;  // a deque: slots stay put while callbacks add tweens
  std::vector<uint32_t> free_;
  std::vector<uint32_t> dying_;
  std::vector<Entry> active_;  // top-level tweens in creation order
  // Entry lists of dead sequences, kept with their capacity for new ones.
  std::vector<std::vector<SequenceChild>> spareLists_;
  // Calls of Update and of the kills on the stack. Dead slots are freed
  // only when it is 0: a slot is never reused under a caller that holds it.
  int depth_ = 0;
};

}  // namespace detail
}  // namespace sk
