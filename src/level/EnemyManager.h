#pragma once
// The ordinary platform: enemies standing on it, two walls for the arrows, a
// forward marker for the camera, a lost wall behind the player and the route
// on. It wakes its enemies when it becomes current and, after each kill,
// judges (at most once a second) whether all of them are down. Below a
// parent named "...BossPlatform..." it relays every win check to that parent.
#include "level/Platform.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/path/PathCreator.h"

namespace sk {

class ComponentRegistry;

class EnemyManager : public Platform {
 public:
  /// The walls that stop impaling arrows (content).
  Ref<Transform> wall;
  Ref<Transform> wall2;
  /// The camera's look-at marker while this platform is current (content).
  Ref<Transform> forward;
  /// The trigger volume the enemies walk to; carries a LostWall (content).
  Ref<Transform> lostWall;
  /// Path from this platform to the next (content).
  Ref<PathCreator> routeCurve;

 private:
  float lastCheckTime = 0.0f;  // game time of the last enemy scan
  bool switchingPlatform = false;
  bool won = false;

 public:
  void Start() override;

  /// The chest (or left upper leg) of the nearest active enemy (least world z), or null.
  Transform* GetLookAtTarget() override;
  Transform* GetLostWall() override { return lostWall.Get(); }
  /// Every walker below walks to the lost wall, then every enemy is activated.
  void Activate() override;
  PathCreator* GetRouteCurve() override { return routeCurve.Get(); }
  /// Unless travelling or won: 1 s later scans the enemies and reports a clear
  /// platform to GameManager::CheckWin.
  void DelayedCheckWin(float platformInstanceID) override;
  /// Every enemy below drops dead.
  void Lost() override;
  /// Every enemy below but enemy stands still.
  void Lost(GameObject* enemy) override;
  GameObject* GetGameObject() override { return gameObject(); }
  void StartSwitchingPlatform() override { switchingPlatform = true; }
  void StopSwitchingPlatform() override { switchingPlatform = false; }
  Transform* GetForward() override { return forward.Get(); }

  /// True when the identity is 0 or this platform's, a second has passed since
  /// the last scan, and no enemy below is active. A scan restarts the second.
  bool CheckWin(float platformInstanceID);
  /// The scan itself: true when no enemy below (active objects) is active.
  /// Visits every one; O(objects below the platform), allocates one list.
  bool AllEnemiesDown() const;
  Transform* GetWall() { return wall.Get(); }
  Transform* GetWall2() { return wall2.Get(); }

  bool IsWon() const { return won; }
  bool IsSwitchingPlatform() const { return switchingPlatform; }
  float LastCheckTime() const { return lastCheckTime; }

 private:
  Routine DelayedCheckWinCoroutine(float platformInstanceID);
};

/// EnemyManager: "wall", "wall2", "forward", "lostWall" (refs to Transforms),
/// "routeCurve" (ref to a PathCreator). LostWall: no fields.
void RegisterEnemyPlatformComponents(ComponentRegistry& registry);

}  // namespace sk
