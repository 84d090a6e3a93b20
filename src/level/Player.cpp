/*
 * Moves the rig along routeCurve by adding up distance each frame, and takes a frame that leaves
 * the position unchanged as arrival. Activate switches aiming off and has win checks refused for
 * the ride; Arrive lifts both and sets the GameManager active shortly after. The route must be set
 * before Activate is called.
 */
#include "level/Player.h"

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/math/Vector.h"
#include "platform/path/PathCreator.h"

namespace sk {

void Player::Activate() {
  if (auto* arrows = GetComponent<ArrowsManager>()) arrows->ClearCurrentArrows();
  dstTravelled = 0.0f;
  active = true;
  if (auto* crosshair = world().FindObjectOfType<CrosshairMovement2>()) crosshair->active = false;
  if (auto* pm = world().FindObjectOfType<PlatformManager>()) pm->StartSwitchingPlatform();
  // Without a path the rig cannot move, so the next frame counts as arrival.
  if (!routeCurve) Log::Warning("Player: no route to ride; arriving where it stands");
}

void Player::Update() {
  if (!active) return;
  dstTravelled += speed * world().time().deltaTime();
  const Vector3 before = transform()->position();
  if (PathCreator* route = routeCurve.Get())
    transform()->SetPosition(route->path().GetPointAtDistance(dstTravelled, end));
  // With Stop, a distance past the end gives the last point again, so arrival is noticed on the
  // frame after the rig reaches it.
  if (Vec3Equal(transform()->position(), before)) Arrive();
}

void Player::Arrive() {
  if (auto* arrows = GetComponent<ArrowsManager>()) arrows->KillAndReinstantiate();
  active = false;
  StartCoroutine(DelayActivateGM());
  if (auto* crosshair = world().FindObjectOfType<CrosshairMovement2>()) crosshair->active = true;
  if (auto* pm = world().FindObjectOfType<PlatformManager>()) {
    // The platform before currentIndex is emptied, so the index must already name the one arrived
    // at.
    pm->DeletePreviousPlatform();
    pm->StopSwitchingPlatform();
  }
}

Routine Player::DelayActivateGM() {
  co_await WaitForSeconds(0.3f);
  if (auto* gm = world().FindObjectOfType<GameManager>()) gm->active = true;
}

}  // namespace sk
