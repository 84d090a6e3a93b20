/*
 * Moves an arrow through its three states: hovering in place, gliding to a new place and flying.
 * The hover is a coroutine that starts short tweens, and a glide stops both before starting its
 * own tween, then resumes the hover. Setting shooting ends the hover at its next check, after
 * which flight advances through MoveTo, one physics step per call.
 */
#include "aim/Arrow.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/TweenSystem.h"

namespace sk {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr int kHoverMoves = 50;
constexpr float kHoverReach = 0.05f;
constexpr float kHoverSeconds = 0.5f;
}  // namespace

void Arrow::Start() {
  turnSpeed = minTurnSpeed;
  StartCoroutine(IdleAnimation());
}

void Arrow::MovePosition(const Vector3& newPos) {
  // The coroutine is stopped before the tweens are killed; left running, it would start another
  // nudge that competes with the glide.
  StopAllCoroutines();
  TweenSystem& tw = TweenSystem::Of(world());
  tw.Kill(transform());
  // The arrow may be destroyed within the second the glide takes, so the callback holds a Ref and
  // does nothing if Get returns null.
  Ref<Arrow> self(this);
  tw.Move(transform(), newPos, 1.0f).SetSnapping(false).OnComplete([self] {
    if (Arrow* a = self.Get()) a->StartCoroutine(a->IdleAnimation());
  });
}

Routine Arrow::IdleAnimation() {
  int c = kHoverMoves;
  for (;;) {
    if (shooting) co_return;
    const Vector3 p = transform()->localPosition();
    Random& rng = world().random();
    const float rx = rng.Range(-kHoverReach, kHoverReach);
    const float ry = rng.Range(-kHoverReach, kHoverReach);
    TweenSystem::Of(world())
        .LocalMove(transform(), Vector3(p.x + rx, p.y + ry, p.z), kHoverSeconds)
        .SetEase(Ease::Linear);
    co_await WaitForSeconds(kHoverSeconds);
    // Checked again because the shot can come during the half-second wait.
    if (shooting) co_return;
    if (--c <= 0) co_return;
  }
}

void Arrow::MoveTo(const Vector3& pos) {
  const float dt = world().time().fixedDeltaTime;
  Transform* t = transform();
  const Vector3 d = pos - t->position();
  // With a 0.02 s step, a limit of 50 allows 1 degree per call and 1500 allows 30.
  const Vector3 heading = RotateTowards(t->forward(), d, turnSpeed * kDegToRad * dt, 1.0f);
  t->SetRotation(LookRotation(heading, Vector3(0.0f, 1.0f, 0.0f)));
  const Vector3 next = t->position() + t->forward() * speed * dt;
  if (Rigidbody* rb = body())
    rb->MovePosition(next);
  else
    t->SetPosition(next);
}

Routine Arrow::IncreaseTurnSpeed() {
  co_await WaitForSeconds(0.2f);
  turnSpeed = maxTurnSpeed;
}

Rigidbody* Arrow::body() const { return GetComponent<Rigidbody>(); }

}  // namespace sk
