#pragma once
// The quiver: a row of ready arrows floating beside the player rig. It fires
// the front one, moves the next one up into the firing place and refills the
// row once a single arrow is left. Arrows are free objects placed from the
// rig's position when they are made; they do not follow the rig.
#include <deque>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Transform.h"

namespace sk {

class Arrow;

class ArrowsManager : public Component {
 public:
  TemplateRef impaleArrowPrefab;
  TemplateRef explosiveArrowPrefab;
  /// The template in use, chosen by ControledStart.
  TemplateRef arrowPrefab;
  /// Places of the ready arrows relative to the rig (world axes); the first is the firing place.
  std::vector<Vector3> arrowsPositions;

 private:
  std::deque<Ref<Arrow>> arrows;  // ready arrows, front first

 public:
  /// Handed to every arrow made.
  TemplateRef particleSystemHead;
  TemplateRef particleSystemBody;
  TemplateRef BAM;
  /// Boss level: use the explosive template. Set before ControledStart.
  bool explosive = false;

  /// Picks the template for the level's mode and builds the row; called once at level start.
  void ControledStart();
  /// Fires the front arrow through the targets (nothing when the list is empty).
  void Shoot(const std::vector<Ref<Transform>>& enemiesTransforms);
  /// Fires the front arrow at a world point.
  void Shoot(const Vector3& explosivePosition);
  /// Destroys the waiting arrows (the rig is about to travel). Fired arrows stay.
  void ClearCurrentArrows();
  /// A full row at the rig's current place, behind whatever is still queued.
  void KillAndReinstantiate();

  /// One arrow per offset, in offset order.
  void InstantiateArrows();
  /// The front arrow glides to the firing place; one arrow left refills the row.
  void ArrangeArrows();
  /// New arrows at every offset but the firing place.
  void ReinstantiateArrows();

  /// The waiting arrows, front first (destroyed ones read null). O(1).
  const std::deque<Ref<Arrow>>& Arrows() const { return arrows; }

 private:
  /// Makes one arrow at the rig's position + offset and queues it; false when
  /// the template is missing or carries no Arrow.
  bool MakeArrow(const Vector3& offset);
  /// The front arrow, dropping entries whose arrow has been destroyed.
  Arrow* TakeFront();
  /// Runs the shot; an arrow that refuses it (the other kind) is warned of
  /// once and destroyed. True when it flies.
  bool Fire(Arrow* a, const std::function<void()>& shot);
  bool wrongKindWarned_ = false;
};

}  // namespace sk
