#pragma once
// The explosive barrel: a lockable prop that the impaling arrow, or any blast
// in range, sets off. It goes off after a short random delay of its own, so
// a row of barrels bursts one after another.
#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"
#include "props/Interactable.h"

namespace sk {

class ExplosiveBarrelScript : public Component, public Interactable {
 private:
  float randomTime = 0.0f;  // re-rolled every frame
  bool routineStarted = false;

 public:
  bool locked = false;
  /// Request to explode: set by Interact() and by other explosions.
  bool explode = false;
  /// The effect left on the ground (content).
  TemplateRef explosionPrefab;
  /// The delay's bounds, seconds.
  float minTime = 0.05f;
  float maxTime = 0.25f;
  float explosionRadius = 12.5f;
  /// The blast pushes with 50 times this.
  float explosionForce = 4000.0f;
  /// Shown in slot 0 of the barrel's mesh while locked (content).
  MaterialRef lockedMaterial;

  /// Locked, and slot 0 of the own mesh renderer shows lockedMaterial.
  void Lock() override;
  bool IsLocked() override { return locked; }
  void Interact() override { explode = true; }

  /// Rolls the delay; starts the explosion once asked to.
  void Update() override;

  bool HasStarted() const { return routineStarted; }
  float RandomTime() const { return randomTime; }

 private:
  Routine Explosion();
};

}  // namespace sk
