/*
 * Judges when a boss platform is cleared and wakes or stops the two spawners that feed it. A win
 * request waits a second, then CheckWinCoroutine filters it by identity and by time, looks for
 * bricks in the win box, and asks the spawners before reporting to the GameManager. lastCheckTime
 * ties the checks together: one that gets past the filters restarts the one-second gap, whether it
 * ends in a win or not.
 */
#include "level/BossPlatform.h"

#include <stdexcept>
#include <vector>

#include "enemies/BossEnemyInstantiator.h"
#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace sk {

// Starting the stamp at the current time also holds back checks in the first second.
void BossPlatform::Start() { lastCheckTime = world().time().time(); }

void BossPlatform::Activate() {
  if (BossEnemyInstantiator* front = BEI.Get()) front->Activate(lostWall.Get());
}

void BossPlatform::DelayedCheckWin(float platformInstanceID) {
  if (switchingPlatform) return;
  StartCoroutine(DelayedCheckWinCoroutine(platformInstanceID));
}

Routine BossPlatform::DelayedCheckWinCoroutine(float platformInstanceID) {
  co_await WaitForSeconds(1.0f);
  StartCoroutine(CheckWinCoroutine(platformInstanceID));
}

void BossPlatform::CheckWin(float platformInstanceID) {
  StartCoroutine(CheckWinCoroutine(platformInstanceID));
}

bool BossPlatform::BrickInWinBox() const {
  const Transform* box = winCollider.Get();
  if (!box) return false;
  static thread_local std::vector<Collider*> found;
  // The query takes half extents: a scale of (4, 2, 6) gives (2, 1, 3), a box 4 by 2 by 6.
  PhysicsWorld::Of(world()).OverlapBox(box->position(), box->localScale() * 0.5f,
                                       Quaternion(1, 0, 0, 0), found, Layers::kAll);
  for (const Collider* c : found)
    if (c->gameObject()->CompareTag("Brick")) return true;
  return false;
}

Routine BossPlatform::CheckWinCoroutine(float platformInstanceID) {
  if (!AcceptsIdentity(platformInstanceID)) co_return;
  const float now = world().time().time();
  // With a stamp of 10.0, a check at 10.4 is dropped without moving the stamp, and one at 11.0
  // goes on.
  if (now - lastCheckTime < 1.0f) co_return;
  if (BrickInWinBox()) {
    lastCheckTime = now;
    co_return;
  }
  auto report = [this] {
    Log::Info("WIN");
    if (auto* gm = world().FindObjectOfType<GameManager>())
      gm->CheckWin();
    else
      Log::Warning("BossPlatform on '" + gameObject()->name +
                   "': no GameManager in the scene to report the win to");
  };
  // Without a front spawner a win box free of bricks is enough to win.
  if (BossEnemyInstantiator* front = BEI.Get()) {
    BossEnemyInstantiator* rear = BEIBehind.Get();
    // Called on each check that gets this far, not just the first, and before the rear is asked
    // for its verdict.
    if (rear) rear->Activate(lostWall.Get());
    // Both are asked: each keeps its own once-a-second stamp.
    const bool frontDown = front->CheckWin();
    const bool rearDown = rear ? rear->CheckWin() : true;
    if (frontDown && rearDown) {
      if (rear) rear->Deactivate();
      report();
    }
  } else {
    report();
  }
  lastCheckTime = now;
}

void BossPlatform::Lost() {
  throw std::logic_error(
      "BossPlatform: Lost() without a culprit is not implemented (a boss platform is lost "
      "through Lost(enemy))");
}

void BossPlatform::Lost(GameObject* enemy) {
  if (BossEnemyInstantiator* rear = BEIBehind.Get()) rear->Deactivate();
  if (BossEnemyInstantiator* front = BEI.Get()) front->Deactivate();
  // With no enemy given the culprit is 0, and every enemy whose ID is not 0 stands still.
  const int32_t culprit = enemy ? enemy->GetInstanceID() : 0;
  for (Enemy* other : gameObject()->GetComponentsInChildren<Enemy>())
    if (other->gameObject()->GetInstanceID() != culprit) other->StayPut();
}

void RegisterBossPlatform(ComponentRegistry& registry) {
  registry.Add<BossPlatform>("BossPlatform")
      .Field("forward", &BossPlatform::forward)
      .Field("lostWall", &BossPlatform::lostWall)
      .Field("routeCurve", &BossPlatform::routeCurve)
      .Field("winCollider", &BossPlatform::winCollider)
      .Field("BEI", &BossPlatform::BEI)
      .Field("BEIBehind", &BossPlatform::BEIBehind)
      .Check([](const BossPlatform& p, std::vector<FieldProblem>& out) {
        if (p.BEI && !p.BEIBehind)
          out.push_back(
              {"BEIBehind", "a rear spawner (a BossEnemyInstantiator) whenever BEI is set"});
      });
}

}  // namespace sk
