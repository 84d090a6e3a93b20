#pragma once
// The last platform of a boss level. Its enemies belong to a front spawner,
// woken when the platform becomes current, and a rear spawner, woken the
// first time the win box holds no "Brick". It is cleared when the box is
// free of bricks and both spawners report all their enemies down. It keeps
// no won flag: only the level's end stops it reporting again.
#include "level/Platform.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/path/PathCreator.h"

namespace sk {

class BossEnemyInstantiator;
class ComponentRegistry;

class BossPlatform : public Platform {
 public:
  /// Camera marker and look-at target (content).
  Ref<Transform> forward;
  /// The trigger volume the spawned enemies walk to (content).
  Ref<Transform> lostWall;
  /// Path on; not ridden when this is the last platform (content).
  Ref<PathCreator> routeCurve;
  /// Its world position is the win box's centre, its local scale the box's size (content).
  Ref<Transform> winCollider;
  /// Front spawner (may be absent) and rear spawner (present whenever BEI is).
  Ref<BossEnemyInstantiator> BEI;
  Ref<BossEnemyInstantiator> BEIBehind;

 private:
  float lastCheckTime = 0.0f;
  bool switchingPlatform = false;

 public:
  void Start() override;

  Transform* GetLookAtTarget() override { return forward.Get(); }
  Transform* GetLostWall() override { return lostWall.Get(); }
  /// The front spawner shows the health bar and sets its enemies walking.
  void Activate() override;
  PathCreator* GetRouteCurve() override { return routeCurve.Get(); }
  /// Unless travelling: the whole check runs 1 s later.
  void DelayedCheckWin(float platformInstanceID) override;
  /// Not supported on a boss platform: throws std::logic_error.
  [[noreturn]] void Lost() override;
  /// Both spawners stop; every enemy below but enemy stands still.
  void Lost(GameObject* enemy) override;
  GameObject* GetGameObject() override { return gameObject(); }
  void StartSwitchingPlatform() override { switchingPlatform = true; }
  void StopSwitchingPlatform() override { switchingPlatform = false; }
  Transform* GetForward() override { return forward.Get(); }

  /// The check at once (no caller in the game).
  void CheckWin(float platformInstanceID);
  /// True when a collider tagged "Brick" overlaps the win box (all layers,
  /// rotation ignored). Cost: one broadphase box query.
  bool BrickInWinBox() const;

  float LastCheckTime() const { return lastCheckTime; }
  bool IsSwitchingPlatform() const { return switchingPlatform; }

 private:
  Routine DelayedCheckWinCoroutine(float platformInstanceID);
  Routine CheckWinCoroutine(float platformInstanceID);
};

/// BossPlatform: "forward", "lostWall", "winCollider" (refs to Transforms),
/// "routeCurve" (ref to a PathCreator), "BEI", "BEIBehind" (refs to
/// BossEnemyInstantiators; BEIBehind is required whenever BEI is set).
void RegisterBossPlatform(ComponentRegistry& registry);

}  // namespace sk
