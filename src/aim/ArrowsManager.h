#pragma once
// The quiver: a row of ready arrows beside the player rig. Sits on the rig
// beside Player.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Transform.h"

namespace sk {

class ArrowsManager : public Component {
 public:
  TemplateRef impaleArrowPrefab;
  TemplateRef explosiveArrowPrefab;
  /// The template in use, chosen by ControledStart.
  TemplateRef arrowPrefab;
  /// Places of the ready arrows relative to the rig (world axes); the first is the firing place.
  std::vector<Vector3> arrowsPositions;
  /// Boss level: use the explosive template. Set before ControledStart.
  bool explosive = false;

  /// Picks the template for the level's mode and builds the row; called once at level start.
  void ControledStart();
  /// Removes the waiting arrows (the rig is about to travel).
  void ClearCurrentArrows();
  /// A fresh row at the rig's new place.
  void KillAndReinstantiate();
};

}  // namespace sk
