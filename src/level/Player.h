#pragma once
// The player rig's travel: when a platform is cleared the rig rides that
// platform's path to the next one at a constant speed, and on coming to rest
// hands control back (fresh arrows, aiming on, old platform cleared away).
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/path/VertexPath.h"

namespace sk {

class PathCreator;

class Player : public Component {
 public:
  /// True while travelling; false in the scene, so the rig stands at platform 0.
  bool active = false;
  /// World units per second along the path.
  float speed = 5.0f;
  /// What a distance past the path's end means; arrival needs Stop.
  EndOfPathInstruction end = EndOfPathInstruction::Stop;
  /// The path being ridden, set by GameManager before each ride.
  Ref<PathCreator> routeCurve;

  /// Starts riding routeCurve from its beginning.
  void Activate();
  /// One travel step; arrival is the first frame that cannot move the rig.
  void Update() override;

  /// Distance travelled along the current path (world units).
  float DistanceTravelled() const { return dstTravelled; }

 private:
  void Arrive();
  Routine DelayActivateGM();

  float dstTravelled = 0.0f;
};

}  // namespace sk
