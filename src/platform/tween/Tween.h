#pragma once
// Handles to running tweens. A handle is an id with a sequence number: once
// its tween has completed or been killed it reads dead, and every call on it
// does nothing. A handle must not outlive the World its tween system is in.
#include <cstdint>
#include <functional>

#include "platform/tween/Ease.h"

namespace sk {

class Object;
class TweenSystem;

class Tween {
 public:
  Tween() = default;

  /// True until the tween completes or is killed.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

  /// Seconds to wait before starting (default 0); the start values are read
  /// when the wait ends. Set it right after making the tween: a 0 s tween
  /// that already wrote its end value takes it back.
  Tween& SetDelay(float seconds);
  /// Curve of the tween's progress (default OutQuad; punches and shakes Linear).
  Tween& SetEase(Ease ease);
  /// Rounds every written component to an integer (punches and shakes round
  /// their offset from the start).
  Tween& SetSnapping(bool snapping);
  /// Runs once when the tween reaches its end; never after a kill without
  /// completion or when its target has gone. Replaces an earlier callback.
  Tween& OnComplete(std::function<void()> callback);
  /// The object the tween belongs to: it stops quietly once that object is
  /// destroyed, and Kill(target) finds it. Transform tweens have theirs already.
  Tween& SetTarget(Object* target);

  /// Ends the tween now; with complete it jumps to its end value and runs
  /// its completion callback (a sequence runs all its entries to the end).
  void Kill(bool complete = false);

  /// Seconds from start to end, delay excluded (a sequence: its whole length).
  float Duration() const;
  /// Seconds since it began waiting, delay included.
  float Elapsed() const;

  bool operator==(const Tween& o) const {
    return system_ == o.system_ && slot_ == o.slot_ && generation_ == o.generation_;
  }

 protected:
  friend class TweenSystem;
  friend class Sequence;
  Tween(TweenSystem* system, uint32_t slot, uint32_t generation)
      : system_(system), slot_(slot), generation_(generation) {}

  TweenSystem* system_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

/// Tweens laid out on one timeline. Build it right after creating it: it
/// starts at the tween system's next update. Entries keep their own delay,
/// ease and callbacks; the timeline itself runs linearly.
class Sequence : public Tween {
 public:
  Sequence() = default;

  /// Adds the tween at the current end of the sequence.
  Sequence& Append(const Tween& tween);
  /// Adds the tween at the start of the entry added last (runs alongside it).
  Sequence& Join(const Tween& tween);
  /// Adds the tween at a time (seconds from the sequence's start).
  Sequence& Insert(float atSeconds, const Tween& tween);
  /// Lengthens the sequence by a pause.
  Sequence& AppendInterval(float seconds);
  /// Calls fn when the timeline reaches the current end.
  Sequence& AppendCallback(std::function<void()> fn);

 private:
  friend class TweenSystem;
  using Tween::Tween;
  // last: later Joins start where this entry starts.
  void Place(const Tween& tween, double start, bool last, const char* what);
};

}  // namespace sk
