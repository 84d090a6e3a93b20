/*
 * Picks one blast target per shot and plays the pointer gesture that fires at it. Begin asks
 * PickTarget for a screen point, stores it with the press point and presses; the caller then runs
 * Hold once a frame, which keeps the crosshair on that point, releases and reports whether an
 * arrow was there. The target is chosen once, so it isn't followed if it moves during the hold.
 * The frame counter is the only gesture state: it is negative when idle, and Hold does nothing
 * until Begin has succeeded.
 */
#include "app/AutoplayExplosive.h"

#include <cmath>
#include <vector>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "enemies/BossEnemy.h"
#include "enemies/Enemy.h"
#include "level/BossPlatform.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"
#include "platform/math/Vector.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiEventSystem.h"
#include "props/ExplosiveBarrelScript.h"

namespace sk {

namespace {

constexpr float kEdgeMargin = 4.0f;
// The ray may stop this short of the aim point and still be a good blast.
constexpr float kNearEnough = 1.5f;

struct Aim {
  const Camera* cam;
  PhysicsWorld& physics;

  // The screen point of a world point when the aiming ray through it reaches
  // close to it (nothing solid far in front).
  bool Sees(const Vector3& point, Vector3& screen) const {
    // Written even when the test then fails, so callers may use screen only after a true result.
    screen = cam->WorldToScreenPoint(point);
    // A depth of zero or less is not in front of the camera. With a width of 1080, x is accepted
    // from 4 up to but not including 1076.
    if (screen.z <= 0.0f || screen.x < kEdgeMargin || screen.y < kEdgeMargin ||
        screen.x >= static_cast<float>(Screen::width()) - kEdgeMargin ||
        screen.y >= static_cast<float>(Screen::height()) - kEdgeMargin)
      return false;
    const Ray ray = cam->ScreenPointToRay(screen);
    RaycastHit hit;
    if (!physics.Raycast(ray.origin, ray.direction, PhysicsWorld::kInfinity, hit,
                         Layers::kDefaultRaycastMask))
      return false;
    // Measured from the hit in any direction: a surface 1.2 short of the point passes, one 1.5
    // away does not.
    return Distance(hit.point, point) < kNearEnough;
  }
};

Vector3 ColliderCentre(const GameObject* go) {
  const Collider* col = go->GetComponent<Collider>();
  return col ? go->transform()->TransformPoint(col->center) : go->transform()->position();
}

// The chest of an enemy (its hips when the chest is gone): a blast there takes the hips.
Vector3 BodyPoint(const Enemy* e) {
  // Depends on child order: the first child of the root's second child is taken as the hips.
  // Without that layout the root position is used.
  Transform* root = e->transform();
  if (root->childCount() > 1 && root->GetChild(1)->childCount() > 0) {
    Transform* hips = root->GetChild(1)->GetChild(0);
    if (Transform* chest = hips->Find("Chest")) return ColliderCentre(chest->gameObject());
    return ColliderCentre(hips->gameObject());
  }
  return root->position();
}

BossPlatform* CurrentBossPlatform(World& world) {
  GameManager* gm = world.FindObjectOfType<GameManager>();
  PlatformManager* pm = gm ? gm->PlatformManager.Get() : nullptr;
  return pm ? dynamic_cast<BossPlatform*>(pm->CurrentPlatform()) : nullptr;
}

}  // namespace

bool AutoplayExplosive::Applies(World& world) {
  const CrosshairRaycast* ray = world.FindObjectOfType<CrosshairRaycast>();
  return ray && ray->explosive;
}

bool AutoplayExplosive::PickTarget(World& world, Vector3& screen) {
  const Camera* cam = Camera::main(world);
  if (!cam) return false;
  const Aim aim{cam, PhysicsWorld::Of(world)};
  const float playerZ = cam->transform()->position().z;

  std::vector<const Enemy*> enemies;
  for (const Enemy* e : world.FindObjectsOfType<Enemy>())
    if (e->active) enemies.push_back(e);
  // Only enemies in sight compete here; the full list is kept for the barrel test below.
  const Enemy* nearest = nullptr;
  const Enemy* boss = nullptr;
  for (const Enemy* e : enemies) {
    if (!aim.Sees(BodyPoint(e), screen)) continue;
    if (!nearest || e->transform()->position().z < nearest->transform()->position().z) nearest = e;
    if (!boss && e->GetComponent<BossEnemy>()) boss = e;
  }
  // With the camera at z 4, an enemy at z 12 is 8 away and goes first. Sees runs again because the
  // loop left screen at the last enemy tested.
  if (nearest && nearest->transform()->position().z - playerZ < kDangerDistance)
    return aim.Sees(BodyPoint(nearest), screen);

  // The box's scale is its full size, so half of it gives the half extents.
  if (BossPlatform* platform = CurrentBossPlatform(world))
    if (Transform* box = platform->winCollider.Get())
      for (const Collider* c : PhysicsWorld::Of(world).OverlapBox(
               box->position(), box->localScale() * 0.5f, Quaternion(1, 0, 0, 0), Layers::kAll))
        if (c->gameObject()->CompareTag("Brick") &&
            aim.Sees(ColliderCentre(c->gameObject()), screen))
          return true;

  for (ExplosiveBarrelScript* barrel : world.FindObjectsOfType<ExplosiveBarrelScript>()) {
    if (barrel->explode) continue;
    const Vector3 at = barrel->transform()->position();
    // The margin keeps enemies at the rim from counting: a radius of 5 needs one within 4. That
    // enemy may itself be hidden, but the barrel must be in sight.
    for (const Enemy* e : enemies)
      if (Distance(e->transform()->position(), at) < barrel->explosionRadius * 0.8f &&
          aim.Sees(ColliderCentre(barrel->gameObject()), screen))
        return true;
  }
  if (boss) return aim.Sees(BodyPoint(boss), screen);
  return nearest && aim.Sees(BodyPoint(nearest), screen);
}

Vector3 AutoplayExplosive::PressPoint(World& world, const Vector3& target) {
  const auto* ui = world.GetSystem<UiEventSystem>();
  if (!ui || !ui->PressIsOnInterface(target.x, target.y)) return Vector3(target.x, target.y, 0.0f);
  return Vector3(0.5f * static_cast<float>(Screen::width()),
                 0.5f * static_cast<float>(Screen::height()), 0.0f);
}

Vector3 AutoplayExplosive::PointerFor(World& world, const Vector3& press, const Vector3& target) {
  const auto* cm = world.FindObjectOfType<CrosshairMovement2>();
  // A ratio near zero would blow up the division, so it falls back to 1.
  const float ratio = cm && std::abs(cm->speedRatio) > 1e-3f ? cm->speedRatio : 1.0f;
  // With a ratio of 2, a press at x 540 and a target at 740, the pointer goes to 640: its 100 of
  // travel moves the crosshair 200.
  return Vector3(press.x + (target.x - press.x) / ratio, press.y + (target.y - press.y) / ratio,
                 0.0f);
}

bool AutoplayExplosive::Begin(World& world, ScriptedInput& pointer) {
  if (!PickTarget(world, at_)) return false;
  // The projected point carries its depth in z, which a pointer position has no use for.
  at_.z = 0.0f;
  press_ = PressPoint(world, at_);
  pointer.Press(press_);
  frames_ = 0;
  return true;
}

AutoplayExplosive::Step AutoplayExplosive::Hold(World& world, ScriptedInput& pointer) {
  if (frames_ < 0) return Step::Holding;
  // Calls one to four move the pointer; the fifth releases.
  if (++frames_ <= kHoldFrames) {
    pointer.MoveTo(PointerFor(world, press_, at_));
    return Step::Holding;
  }
  pointer.Release();
  frames_ = -1;
  const ArrowsManager* quiver = world.FindObjectOfType<ArrowsManager>();
  return quiver && !quiver->Arrows().empty() ? Step::Fired : Step::Empty;
}

}  // namespace sk
