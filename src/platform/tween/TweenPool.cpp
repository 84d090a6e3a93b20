/*
 * Keeps tweens in reusable slots and steps them. Update walks the top-level tweens in creation
 * order and gives Advance their total time; Advance reads the start values with Begin once the
 * delay is over, writes with Apply and ends with Finish, and a sequence passes its local time down
 * to its entries. Setters and callbacks run in the middle of this and may make or kill tweens, so
 * a dead slot is just marked and queued, and live is tested again after such calls. Sweep recycles
 * the queued slots when depth_ is back at 0.
 */
#include "platform/tween/TweenPool.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace sk::detail {

namespace {
// Frame times add up in doubles; this absorbs their rounding at the ends.
constexpr double kEps = 1e-6;
// A time past any end; it is so large that taking off a delay or a start leaves it unchanged.
constexpr double kForever = 1e30;

Vector3 Round(const Vector3& v) { return glm::round(v); }
}  // namespace

uint32_t TweenPool::Alloc(TweenKind kind, Object* target) {
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  TweenSlot& s = slots_[i];
  // Field by field: the generation must survive, and nothing here allocates.
  s.live = true;
  s.started = false;
  s.endWritten = false;
  s.hasTarget = target != nullptr;
  s.snapping = false;
  s.fadeOut = true;
  s.kind = kind;
  s.prop = TweenProp::Position;
  s.ease =
      (kind == TweenKind::Value || kind == TweenKind::Transform) ? Ease::OutQuad : Ease::Linear;
  s.parent = kNoSlot;
  s.delay = 0.0f;
  s.duration = 0.0f;
  s.elapsed = 0.0;
  s.target = target;
  s.onComplete = nullptr;
  s.access = std::monostate{};
  s.from = s.to = Vector4(0.0f);
  s.qFrom = s.qTo = Quaternion(1, 0, 0, 0);
  s.amount = Vector3(0.0f);
  s.vibrato = 10;
  s.elasticity = 1.0f;
  s.segment = -1;
  s.segFrom = s.segTo = Vector3(0.0f);
  s.walk = ShakeWalk();
  // A sequence takes over a list that Sweep put aside, capacity included, instead of growing a new
  // one.
  if (kind == TweenKind::Sequence && s.children.capacity() == 0 && !spareLists_.empty()) {
    s.children = std::move(spareLists_.back());
    spareLists_.pop_back();
  }
  s.children.clear();
  s.layoutEnd = 0.0;
  s.lastStart = 0.0;
  active_.push_back({i, s.generation});
  return i;
}

// Reads the start values at once when there is no delay. A 0 s tween also writes its end value
// here but stays live, so that its completion waits for the next Update.
void TweenPool::StartNow(uint32_t i) {
  Depth depth(depth_);
  TweenSlot& s = slots_[i];
  if (!s.live || s.started || s.delay > 0.0f) return;
  if (s.kind == TweenKind::Sequence || s.kind == TweenKind::Callback) return;
  Begin(i);
  if (!s.live || s.duration > 0.0f) return;
  Apply(i, 1.0f);
  if (s.live) s.endWritten = true;
}

// Puts a tween back to not started, so that Begin reads the start values afresh. The start value
// is written back just when the end had already been written; a tween stopped halfway leaves its
// target where it is.
void TweenPool::Rewind(uint32_t i) {
  Depth depth(depth_);
  TweenSlot& s = slots_[i];
  if (!s.live) return;
  if (s.endWritten && !TargetGone(s)) Apply(i, 0.0f);
  s.endWritten = false;
  s.started = false;
  s.elapsed = 0.0;
}

void TweenPool::Update(double dt) {
  {
    Depth depth(depth_);
    // Tweens made by callbacks during this pass wait for the next one.
    const size_t n = active_.size();
    for (size_t k = 0; k < n; ++k) {
      const Entry e = active_[k];
      TweenSlot& s = slots_[e.slot];
      // Skips tweens that died earlier in this pass and entries of sequences, which move on their
      // sequence's time.
      if (s.generation != e.generation || !s.live || s.parent != kNoSlot) continue;
      if (s.endWritten) {
        if (TargetGone(s))
          Die(e.slot);
        else
          Finish(e.slot);
        continue;
      }
      Advance(e.slot, s.elapsed + dt);
    }
  }
  // Tested outside the block, where this call's own depth has been released; a nested call leaves
  // the sweep to the outermost one.
  if (depth_ == 0) Sweep();
}

// Moves a tween to time t, counted from when it began waiting, not by a step. With delay 0.5 and
// duration 2, t = 1.5 gives local 1 and progress 0.5, which OutQuad turns into 0.75.
void TweenPool::Advance(uint32_t i, double t) {
  TweenSlot& s = slots_[i];
  if (!s.live) return;
  if (TargetGone(s)) {
    Die(i);
    return;
  }
  s.elapsed = t;
  const double local = t - s.delay;
  if (local + kEps < 0.0) return;
  if (!s.started) {
    Begin(i);
    if (!s.live) return;
  }
  if (s.kind == TweenKind::Sequence) {
    const bool done = local + kEps >= s.layoutEnd;
    // Entries run before the sequence finishes, so its own completion callback comes after theirs;
    // one of theirs may also have killed it, hence the test that follows.
    AdvanceChildren(i, local, done);
    if (s.live && done) Finish(i);
    return;
  }
  const bool done = local + kEps >= s.duration;
  if (s.kind != TweenKind::Callback) {
    // Not done means the duration is greater than local + kEps, so a 0 s tween never gets to the
    // division.
    Apply(i, done ? 1.0f : static_cast<float>(local / s.duration));
    // The setter is caller code and may have killed this tween.
    if (!s.live) return;
  }
  if (done) Finish(i);
}

void TweenPool::AdvanceChildren(uint32_t seq, double local, bool done) {
  // By index: a callback may add entries to this very sequence.
  for (size_t c = 0; c < slots_[seq].children.size(); ++c) {
    // Copied, because an insertion from a callback may move the vector's storage.
    const SequenceChild ch = slots_[seq].children[c];
    // The list is sorted by start, so nothing after the first entry that is not due can be due.
    if (!done && local + kEps < ch.start) break;
    if (!Alive(ch.slot, ch.generation)) continue;
    // At the sequence's end every entry finishes, whatever rounding says.
    Advance(ch.slot, done ? kForever : local - ch.start);
    if (!slots_[seq].live) return;
  }
}

void TweenPool::Begin(uint32_t i) {
  TweenSlot& s = slots_[i];
  s.started = true;
  switch (s.kind) {
    case TweenKind::Value:
      std::visit(
          [&s](auto& a) {
            // The empty accessor has no get(), so this branch must vanish at compile time for it.
            if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>)
              s.from = ToV4(a.get());
          },
          s.access);
      break;
    case TweenKind::Transform:
    case TweenKind::Punch:
    case TweenKind::Shake: {
      auto* tr = static_cast<Transform*>(s.target.Get());
      switch (s.prop) {
        case TweenProp::Position:
          s.from = Vector4(tr->position(), 0.0f);
          break;
        case TweenProp::LocalPosition:
          s.from = Vector4(tr->localPosition(), 0.0f);
          break;
        case TweenProp::LocalScale:
          s.from = Vector4(tr->localScale(), 0.0f);
          break;
        case TweenProp::Rotation:
          s.qFrom = tr->rotation();
          break;
        case TweenProp::LocalRotation:
          s.qFrom = tr->localRotation();
          break;
        case TweenProp::Euler:
          s.from = Vector4(tr->eulerAngles(), 0.0f);
          break;
        case TweenProp::LocalEuler:
          s.from = Vector4(tr->localEulerAngles(), 0.0f);
          break;
      }
      // Makes ShakeOffset begin again at its first leg.
      s.segment = -1;
      break;
    }
    case TweenKind::Sequence:
    case TweenKind::Callback:
      break;
  }
}

void TweenPool::Apply(uint32_t i, float p) {
  TweenSlot& s = slots_[i];
  p = std::clamp(p, 0.0f, 1.0f);
  const bool end = p >= 1.0f;
  // The end skips the curve and the interpolation, so the final value is exactly the target, free
  // of float rounding. Before that f may exceed 1, as with OutBack.
  const float f = end ? 1.0f : EaseValue(s.ease, p);
  switch (s.kind) {
    case TweenKind::Value: {
      Vector4 v = end ? s.to : s.from + (s.to - s.from) * f;
      if (s.snapping) v = glm::round(v);
      std::visit(
          [&v](auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (!std::is_same_v<A, std::monostate>)
              a.set(FromV4<std::decay_t<decltype(a.get())>>(v));
          },
          s.access);
      break;
    }
    case TweenKind::Transform:
      ApplyTransform(s, static_cast<Transform*>(s.target.Get()), f, end);
      break;
    case TweenKind::Punch: {
      // Offsets are exactly 0 at both ends, so the start comes back untouched.
      Vector3 off = PunchOffset(std::clamp(f, 0.0f, 1.0f), s.amount, s.vibrato, s.elasticity);
      ApplyOffset(s, static_cast<Transform*>(s.target.Get()), off);
      break;
    }
    case TweenKind::Shake: {
      // Both ends give 0 without drawing random numbers, so rewinding a shake does not disturb the
      // world's generator.
      Vector3 off = (end || p <= 0.0f) ? Vector3(0.0f) : ShakeOffset(s, std::clamp(f, 0.0f, 1.0f));
      ApplyOffset(s, static_cast<Transform*>(s.target.Get()), off);
      break;
    }
    case TweenKind::Sequence:
    case TweenKind::Callback:
      break;
  }
}

void TweenPool::ApplyTransform(TweenSlot& s, Transform* tr, float f, bool end) {
  switch (s.prop) {
    case TweenProp::Rotation:
    case TweenProp::LocalRotation: {
      // Snapping has no effect on quaternion rotations: they return before the rounding below.
      Quaternion q = end ? s.qTo : glm::slerp(s.qFrom, s.qTo, f);
      if (s.prop == TweenProp::Rotation)
        tr->SetRotation(q);
      else
        tr->SetLocalRotation(q);
      return;
    }
    default:
      break;
  }
  Vector3 from(s.from), to(s.to);
  Vector3 v = end ? to : from + (to - from) * f;
  if (s.snapping) v = Round(v);
  switch (s.prop) {
    case TweenProp::Position:
      tr->SetPosition(v);
      break;
    case TweenProp::LocalPosition:
      tr->SetLocalPosition(v);
      break;
    case TweenProp::LocalScale:
      tr->SetLocalScale(v);
      break;
    case TweenProp::Euler:
      tr->SetEulerAngles(v);
      break;
    case TweenProp::LocalEuler:
      tr->SetLocalEulerAngles(v);
      break;
    default:
      break;
  }
}

void TweenPool::ApplyOffset(TweenSlot& s, Transform* tr, const Vector3& offset) {
  // Snapping rounds the offset, so the start itself is never rounded away.
  Vector3 off = s.snapping ? Round(offset) : offset;
  // Offsets act on the local properties alone; with another property nothing is written.
  switch (s.prop) {
    case TweenProp::LocalPosition:
      tr->SetLocalPosition(Vector3(s.from) + off);
      break;
    case TweenProp::LocalScale:
      tr->SetLocalScale(Vector3(s.from) + off);
      break;
    case TweenProp::LocalRotation:
      // Multiplied on the right, the offset turns about the axes of the start rotation.
      tr->SetLocalRotation(s.qFrom * EulerToQuaternion(off));
      break;
    default:
      break;
  }
}

Vector3 TweenPool::ShakeOffset(TweenSlot& s, float f) {
  // vibrato random points, then back to 0: vibrato + 1 legs walked in turn.
  const int legs = s.vibrato + 1;
  auto point = [&](int k) {
    if (k >= legs || !world) return Vector3(0.0f);
    float amplitude = s.fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(legs) : 1.0f;
    return s.walk.Next(world->random(), amplitude);
  };
  const float x = f * static_cast<float>(legs);
  // f = 1 would give a leg one past the last.
  const int leg = std::min(static_cast<int>(x), legs - 1);
  if (s.segment < 0) {
    s.segment = 0;
    s.segFrom = Vector3(0.0f);
    s.segTo = point(1);
  }
  // Legs that a long frame jumps over still draw their points, so the path up to a given leg does
  // not depend on the frame rate.
  while (s.segment < leg) {
    ++s.segment;
    s.segFrom = s.segTo;
    s.segTo = point(s.segment + 1);
  }
  // The walk never steps back. When a curve such as OutBounce reverses into an earlier leg, the
  // clamp holds the offset at the start of the current one.
  float frac = std::clamp(x - static_cast<float>(s.segment), 0.0f, 1.0f);
  return s.segFrom + (s.segTo - s.segFrom) * frac;
}

void TweenPool::Finish(uint32_t i) {
  TweenSlot& s = slots_[i];
  std::function<void()> callback = std::move(s.onComplete);
  s.onComplete = nullptr;
  // Dead before the callback runs: its handle reads dead inside it and a
  // kill-all from there passes over it.
  Die(i);
  if (callback) callback();
}

void TweenPool::Die(uint32_t i) {
  TweenSlot& s = slots_[i];
  if (!s.live) return;
  s.live = false;
  s.endWritten = false;
  // Outdates the handles to this tween. Wrapping skips 0, the generation a default handle carries.
  if (++s.generation == 0) s.generation = 1;
  // The slot is not free yet: until Sweep no new tween can take it, so indices held further up the
  // call stack stay valid.
  dying_.push_back(i);
  if (s.kind == TweenKind::Sequence)
    for (const SequenceChild& ch : s.children)
      if (Alive(ch.slot, ch.generation)) Die(ch.slot);
}

void TweenPool::Kill(uint32_t i, bool complete) {
  Depth depth(depth_);
  KillOne(i, complete);
}

void TweenPool::KillOne(uint32_t i, bool complete) {
  TweenSlot& s = slots_[i];
  if (!s.live) return;
  // With its target gone there is nothing to write to, so even a completing kill ends without the
  // callback.
  if (!complete || TargetGone(s)) {
    Die(i);
  } else if (s.endWritten) {
    Finish(i);
  } else {
    // Jumps past the delay too: a tween still waiting reads its start, writes its end and
    // finishes.
    Advance(i, kForever);
  }
}

int TweenPool::KillTarget(const Object* target, bool complete) {
  if (!target) return 0;
  int count = 0;
  {
    Depth depth(depth_);
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
      TweenSlot& s = slots_[i];
      // Entries inside sequences match too. They die or complete on their own, and their sequence
      // later passes over them.
      if (!s.live || !s.hasTarget || s.target.Get() != target) continue;
      KillOne(static_cast<uint32_t>(i), complete);
      ++count;
    }
  }
  // Kill-then-restart between frames would otherwise grow the pool.
  if (depth_ == 0) Sweep();
  return count;
}

int TweenPool::KillAll(bool complete) {
  int count = 0;
  {
    Depth depth(depth_);
    if (complete) {
      // Top level in creation order; sequences finish their own entries.
      const size_t n = active_.size();
      for (size_t k = 0; k < n; ++k) {
        const Entry e = active_[k];
        if (!Alive(e.slot, e.generation) || slots_[e.slot].parent != kNoSlot) continue;
        KillOne(e.slot, true);
        ++count;
      }
    }
    // Whatever is left (everything, when not completing) goes quietly.
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i)
      if (slots_[i].live && slots_[i].parent == kNoSlot) {
        Die(static_cast<uint32_t>(i));
        ++count;
      }
  }
  if (depth_ == 0) Sweep();
  return count;
}

// Counts the entries of sequences as well as the sequences themselves, unlike the result of
// KillAll.
int TweenPool::LiveCount() const {
  int count = 0;
  for (const TweenSlot& s : slots_) count += s.live ? 1 : 0;
  return count;
}

bool TweenPool::HasTweens(const Object* target) const {
  if (!target) return false;
  for (const TweenSlot& s : slots_)
    if (s.live && s.hasTarget && s.target.Get() == target) return true;
  return false;
}

void TweenPool::AddChild(uint32_t seq, uint32_t child, double start) {
  // The tween may have run or written its end already; as an entry it must start from scratch at
  // its place on the timeline.
  Rewind(child);
  TweenSlot& c = slots_[child];
  c.parent = seq;
  std::vector<SequenceChild>& list = slots_[seq].children;
  // Keeps the order AdvanceChildren relies on. Equal starts go after those present, so entries
  // that start together run in the order they were added.
  auto at = std::upper_bound(list.begin(), list.end(), start,
                             [](double t, const SequenceChild& e) { return t < e.start; });
  list.insert(at, SequenceChild{child, c.generation, start});
}

void TweenPool::Sweep() {
  // Tweens that joined a sequence leave this list for good, as their sequence steps them from now
  // on.
  active_.erase(std::remove_if(active_.begin(), active_.end(),
                               [this](const Entry& e) {
                                 return !Alive(e.slot, e.generation) ||
                                        slots_[e.slot].parent != kNoSlot;
                               }),
                active_.end());
  for (uint32_t i : dying_) {
    TweenSlot& s = slots_[i];
    // Drop the captures now rather than when the slot is next used.
    s.onComplete = nullptr;
    s.access = std::monostate{};
    s.target.Reset();
    s.children.clear();
    // Emptied lists keep their capacity for the next sequence that Alloc sets up.
    if (s.children.capacity() > 0) spareLists_.push_back(std::move(s.children));
    s.children = {};
    s.parent = kNoSlot;
    free_.push_back(i);
  }
  dying_.clear();
}

}  // namespace sk::detail
