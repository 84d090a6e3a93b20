/*
 * Turns calls on a handle into edits of the pool slot it names, once the slot's generation is seen
 * to match; on a dead handle the setters change nothing and the queries return 0. Sequences are
 * laid out here too: Place gives an entry its start time and pushes layoutEnd out, while lastStart
 * remembers where a Join begins. The pool later plays the entries from those times.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/tween/TweenPool.h"
#include "platform/tween/TweenSystem.h"

namespace sk {

using detail::TweenKind;
using detail::TweenSlot;

bool Tween::IsActive() const { return system_ && system_->pool().Alive(slot_, generation_); }

Tween& Tween::SetDelay(float seconds) {
  if (!IsActive()) return *this;
  detail::TweenPool& p = system_->pool();
  TweenSlot& s = p.At(slot_);
  // Negative, infinite and NaN delays all count as 0.
  float d = (seconds > 0.0f && std::isfinite(seconds)) ? seconds : 0.0f;
  // Not yet advanced: start over, taking the start values when the delay ends.
  if (d > 0.0f && s.started && s.elapsed == 0.0) p.Rewind(slot_);
  s.delay = d;
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (IsActive()) system_->pool().At(slot_).ease = ease;
  return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
  if (!IsActive()) return *this;
  detail::TweenPool& p = system_->pool();
  TweenSlot& s = p.At(slot_);
  if (s.snapping == snapping) return *this;
  bool rewrite = s.endWritten;
  // A 0 s tween has already written its end, so it is taken back and written again under the new
  // setting. Turning snapping on with start 0.3 and end 2.6 restores 0.3, then writes 3.
  if (rewrite) p.Rewind(slot_);
  s.snapping = snapping;
  if (rewrite) p.StartNow(slot_);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (IsActive()) system_->pool().At(slot_).onComplete = std::move(callback);
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  if (!IsActive()) return *this;
  TweenSlot& s = system_->pool().At(slot_);
  // The pool casts the target of these kinds to Transform unchecked, so another object must not
  // take its place.
  if (s.kind == TweenKind::Transform || s.kind == TweenKind::Punch || s.kind == TweenKind::Shake) {
    Log::Warning("Tween: a transform tween keeps its transform as target; SetTarget ignored");
    return *this;
  }
  s.target = target;
  s.hasTarget = target != nullptr;
  return *this;
}

void Tween::Kill(bool complete) {
  if (IsActive()) system_->pool().Kill(slot_, complete);
}

float Tween::Duration() const {
  if (!IsActive()) return 0.0f;
  const TweenSlot& s = system_->pool().At(slot_);
  return s.kind == TweenKind::Sequence ? static_cast<float>(s.layoutEnd) : s.duration;
}

float Tween::Elapsed() const {
  return IsActive() ? static_cast<float>(system_->pool().At(slot_).elapsed) : 0.0f;
}

// ---- sequences -------------------------------------------------------------

void Sequence::Place(const Tween& tween, double start, bool last, const char* what) {
  if (!IsActive()) {
    Log::Warning(std::string("Sequence: ") + what + " on a finished or killed sequence; ignored");
    return;
  }
  if (tween.system_ != system_ || !tween.IsActive()) {
    Log::Warning(std::string("Sequence: ") + what + " of a finished or killed tween; ignored");
    return;
  }
  detail::TweenPool& p = system_->pool();
  if (p.At(tween.slot_).parent != detail::kNoSlot) {
    Log::Warning(std::string("Sequence: ") + what + " of a tween already in a sequence; ignored");
    return;
  }
  // Climbs from this sequence through its parents; meeting the tween on the way means that adding
  // it would close a loop.
  for (uint32_t a = slot_; a != detail::kNoSlot; a = p.At(a).parent)
    if (a == tween.slot_) {
      Log::Warning(std::string("Sequence: ") + what +
                   " of a sequence into itself or into one of its entries; ignored");
      return;
    }
  const TweenSlot& c = p.At(tween.slot_);
  // Measured once, here: a delay or nested entry added to the tween later does not move this
  // sequence's end. With layoutEnd 1.5, appending a 1 s tween delayed by 0.5 s starts it at 1.5
  // and moves the end to 3.
  double length = static_cast<double>(c.delay) +
                  (c.kind == TweenKind::Sequence ? c.layoutEnd : static_cast<double>(c.duration));
  p.AddChild(slot_, tween.slot_, start);
  TweenSlot& s = p.At(slot_);
  if (last) s.lastStart = start;
  s.layoutEnd = std::max(s.layoutEnd, start + length);
  s.duration = static_cast<float>(s.layoutEnd);
}

Sequence& Sequence::Append(const Tween& tween) {
  if (IsActive()) Place(tween, system_->pool().At(slot_).layoutEnd, true, "Append");
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (IsActive()) Place(tween, system_->pool().At(slot_).lastStart, true, "Join");
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
  double at = (atSeconds > 0.0f && std::isfinite(atSeconds)) ? atSeconds : 0.0;
  // lastStart stays as it is, so a following Join still lines up with the entry before this one.
  Place(tween, at, false, "Insert");
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!IsActive()) return *this;
  TweenSlot& s = system_->pool().At(slot_);
  // Taken before the pause is added: with the end at 2 and a 1 s pause, a Join then starts at 2
  // and an Append at 3.
  s.lastStart = s.layoutEnd;
  if (seconds > 0.0f && std::isfinite(seconds)) s.layoutEnd += seconds;
  s.duration = static_cast<float>(s.layoutEnd);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (!IsActive()) return *this;
  detail::TweenPool& p = system_->pool();
  // The callback is an entry of zero length whose completion is fn, so it leaves the sequence's
  // end where it was.
  uint32_t c = p.Alloc(TweenKind::Callback, nullptr);
  p.At(c).onComplete = std::move(fn);
  double at = p.At(slot_).layoutEnd;
  p.AddChild(slot_, c, at);
  p.At(slot_).lastStart = at;
  return *this;
}

}  // namespace sk
