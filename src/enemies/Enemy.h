#pragma once
// The whole-body state of a ragdoll enemy on its root: whether it takes part
// in play, which body part holds its lock for the next shot (decided by tag
// priority), the locked/unlocked colouring of its mesh slots, the limbs it has
// lost and the animation triggers that tell its character, and the moves to
// walking, standing still and dropping dead.
#include <string>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"

namespace sk {

class Animator;
class Bodypart;
class GameObject;
class SkinnedMeshRenderer;
struct RaycastHit;

class Enemy : public Component {
 public:
  Enemy();

  /// The character's state machine (content; when unset, the first one on the
  /// character object or below it, found at start).
  Ref<Animator> anim;
  /// Limb roots (content); nothing reads them.
  Ref<Bodypart> LeftArm, RightArm, LeftLeg, RightLeg;
  /// Shown on a bone's slot while the bone is locked / when it is not (content).
  MaterialRef lockedMaterial;
  MaterialRef unlockedMaterial;
  /// The character's mesh whose material list is switched; 15 slots or more
  /// (content; when unset, the first one below the character object).
  Ref<SkinnedMeshRenderer> smr;

 private:
  std::unordered_map<std::string, int> materialDict;  // bone name -> slot
  std::unordered_map<std::string, int> priorityList;  // body-part tag -> lock priority

 public:
  /// The part holding this enemy's lock; null when none does.
  Ref<Bodypart> currentLocked;

 private:
  bool lostLeftLeg = false;
  bool lostRightLeg = false;
  bool lostLeftArm = false;
  bool lostRightArm = false;

 public:
  /// The character object (root child 2), captured at start.
  Ref<GameObject> meshObj;
  /// Takes part in play: lockable, counted as alive by its platform.
  bool active = false;

  /// Idle from a random point of its clip; captures meshObj (root child 2).
  void Start() override;

  /// A body that has fallen far below its walker (off a platform's edge, blown
  /// through the ground) can never reach the lost wall nor be shot: it is down.
  void Update() override;
  /// How far below the enemy root the hips may sink before the body counts as fallen.
  static constexpr float kFallenDepth = 5.0f;

  /// Active, and "walk" fired after a random 0..1 s.
  void Activate();
  /// Offers bp (a part of this enemy) the lock. True when bp was locked; a
  /// part of lower priority than the current, unmarked one is refused.
  bool Lock(Bodypart* bp, const RaycastHit& hitInfo);
  /// Recolours the slot of a bone by its name; bones without a slot are left alone.
  void LockedMaterial(GameObject* obj);
  void UnlockedMaterial(GameObject* obj);

  /// Limb loss: fires the trigger for this limb, or the "other" trigger when
  /// the opposite limb is already gone ("armCount" follows for arms).
  void LostLeftLeg();
  void LostRightLeg();
  void LostLeftArm();
  void LostRightArm();

  /// Inactive, every object on layer "Default", walking off, puppet frozen.
  /// A boss only drops once its health has run out.
  void DropDead();
  /// Stops walking and idles; stays active (lockable).
  void StayPut();

  /// Slot of a bone name, or -1 when the bone has none.
  int MaterialSlot(const std::string& boneName) const;
  /// Lock priority of a body-part tag, or -1 for a tag that takes no lock.
  int Priority(const std::string& tag) const;
  bool HasLostLeftLeg() const { return lostLeftLeg; }
  bool HasLostRightLeg() const { return lostRightLeg; }
  bool HasLostLeftArm() const { return lostLeftArm; }
  bool HasLostRightArm() const { return lostRightArm; }

 private:
  void SetMaterial(int index, const MaterialRef& mat);
  static void SetLayerRecursive(GameObject* obj, int layer);
  void FireTrigger(const char* name);
  Routine RandomDelayWalkTrigger();
};

}  // namespace sk
