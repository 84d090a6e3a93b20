/*
 * Steers an enemy by turning it towards its target each frame and then stepping along its own
 * facing, so it can walk a curve instead of straight at the goal. Activate and SetTarget only
 * store the target and set active; Update does all the moving.
 */
#include "enemies/EnemyMove.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/math/Rotation.h"
#include "platform/path/PathContent.h"

namespace sk {

void EnemyMove::Activate(Transform* t) { StartCoroutine(StartCo(Ref<Transform>(t))); }

Routine EnemyMove::StartCo(Ref<Transform> t) {
  active = true;
  target_ = t;
  co_await NextFrame();
}

void EnemyMove::SetTarget(Transform* t) {
  target_ = Ref<Transform>(t);
  active = true;
}

VertexPath EnemyMove::GeneratePath(const std::vector<Vector3>& points, bool closedPath) {
  return VertexPath::ThroughPoints(points, closedPath, 0.3f, 0.0f);
}

void EnemyMove::Update() {
  if (!active) return;
  Transform* self = transform();
  Transform* goal = target_.Get();
  float dt = world().time().deltaTime();
  // Without a target only the turn is skipped: an active walker still steps straight ahead.
  if (goal) {
    Quaternion r0 = self->rotation();
    Quaternion look = LookRotation(goal->position() - self->position());
    // The default rate of 60 at 1/60 s gives a factor of 1, a full turn in one frame; a rate of 6
    // gives 0.1.
    Quaternion r1 = Slerp(r0, look, rotationSpeed * dt);  // Slerp clamps the factor to 0..1
    self->SetRotation(Yaw(YawOf(r1)));
  }
  Vector3 d = self->forward() * dt * speed;
  self->SetPosition(self->position() + Vector3(d.x, 0.0f, d.z));
}

void RegisterEnemyMove(ComponentRegistry& r) {
  r.Add<EnemyMove>("EnemyMove")
      .Field("speed", &EnemyMove::speed)
      .Field("rotationSpeed", &EnemyMove::rotationSpeed)
      .Field("end", &EnemyMove::end)
      .Field("pathTransformPrefab", &EnemyMove::pathTransformPrefab)
      .Field("active", &EnemyMove::active);
}

}  // namespace sk
