#pragma once
// A lockable bone of an enemy's ragdoll. Locks run down its chain of same-tag
// first children (an upper leg also takes the other leg along); the shot marks
// parts as will-be-taken; the arrow cuts a part off: score, limb loss, the
// part jointed to the arrow and, 0.1 s later, removed from the puppet.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"
#include "platform/math/Types.h"

namespace sk {

class Enemy;
class GameObject;
class Rigidbody;
class Transform;
struct RaycastHit;

class Bodypart : public Component {
 public:
  /// Locked for the next shot.
  bool locked = false;
  /// Cut off, or hanging below a part that was. Set once.
  bool taken = false;

 private:
  Ref<Enemy> enemy;

 public:
  /// An arrow already shot will pass through this part or one above it. Set once.
  bool willBeTaken = false;
  /// Content only; nothing reads it.
  TemplateRef targetPrefab;

 private:
  Ref<GameObject> target;  // never read or written
  Ref<Bodypart> otherLeg;  // upper legs: the leg this one locked along

 public:
  /// Finds the enemy: the first object tagged "Enemy" from this bone upwards.
  void Start() override;

  /// Asks the enemy for the lock (tag priorities decide). True when locked.
  bool EnemyLock(const RaycastHit& hitInfo);
  /// Locks this bone, its same-tag chain and, for an upper leg, the free other leg.
  void Lock(const RaycastHit& hitInfo);
  /// Unlocks this bone and its chain, and the other leg this leg locked.
  void Unlock();
  /// Marks this bone and every part below it (active objects) as will-be-taken.
  void WillBeTaken();
  /// Cuts this part off the arrow's body rb: score and limb loss by name, the
  /// other leg cut along, the enemy's lock released, the removal started.
  /// impaledCount and t are only handed to the other leg.
  void Dismember(Rigidbody* rb, int impaledCount, Transform* t, float currentPlatformInstanceID);
  bool IsEnemyActive();
  Enemy* GetEnemy();
  void DropDead();

  /// Every object below t, at any depth. O(descendants).
  static int CountDecendants(Transform* t);
  /// The other upper leg this leg locked along, or null.
  Bodypart* OtherLeg() const { return otherLeg.Get(); }
  /// Where the arrow's shaft meets this part: its collider's centre (world).
  Vector3 ShaftCentre() const;
  /// Half the part's thickness on a shaft: its collider's radius (a box: half
  /// its largest side). 0 without a collider.
  float ShaftRadius() const;
  /// The impaledCount this part was cut with (its place on the arrow), or -1
  /// while it has not been cut.
  int CutAt() const { return cutAt_; }

 private:
  void LockChild(const RaycastHit& hitInfo);
  void UnlockChild();
  Bodypart* GetOtherLeg(const std::string& name);
  void TakenChildren(bool value);
  void SetProjectionModeInChildren();
  Bodypart* SameTagChild() const;
  void AskPlatformForWinCheck(float currentPlatformInstanceID);
  void ThreadOnShaft(Rigidbody* own, Rigidbody* arrow);
  Routine DismbeberCoroutine(Ref<Rigidbody> rb, Ref<Bodypart> otherLeg,
                             float currentPlatformInstanceID);

  int cutAt_ = -1;
};

}  // namespace sk
