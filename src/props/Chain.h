#pragma once
// A breakable chain: its direct children, in child order, are its links.
// The first link locked becomes its targeted link; a break request replaces
// that link and every child after it with broken pieces flung apart by an
// explosion force, after a short random delay, and tells the partner chain
// to break one second later. A chain breaks at most once.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"

namespace sk {

class GameObject;

class Chain : public Component {
 private:
  float randomTime = 0.0f;  // re-rolled every frame
  bool routineStarted = false;

 public:
  /// Partner told to break one second after this chain breaks; may be empty.
  Ref<Chain> otherChain;
  /// Broken pieces that replace one link: children 0 and 1 carry rigid bodies.
  TemplateRef brokenLink;
  /// True once a link of this chain was locked; never cleared.
  bool locked = false;
  /// Shown in slot 0 of the locked link's renderer.
  MaterialRef lockedMaterial;
  /// Request to break (set by Interact and by the delayed interact routine).
  bool break_ = false;
  /// Bounds of the delay before the links are replaced, seconds.
  float minTime = 0.05f;
  float maxTime = 0.25f;
  /// Radius (world units) and strength (unscaled) of the force on the pieces.
  float explosionRadius = 12.5f;
  float explosionForce = 4000.0f;

 private:
  Ref<GameObject> targetedLink;

 public:
  /// Takes link as the targeted link unless one was taken before: shows the
  /// locked material in its slot 0 and marks its Link locked.
  void Lock(GameObject* link);
  bool IsLocked() const { return locked; }
  /// Asks for the break.
  void Interact() { break_ = true; }
  /// Asks for the break one second from now.
  void DelayInteract();

  /// Rolls the delay, and starts the break routine on the first request.
  void Update() override;

  /// The delay rolled in the last frame (tests).
  float currentRandomTime() const { return randomTime; }
  /// The targeted link, or null (never locked, or already replaced).
  GameObject* targeted() const { return targetedLink.Get(); }

 private:
  Routine BreakRoutine();
  Routine DelayedInteract();
  void ReplaceLinks();
};

}  // namespace sk
