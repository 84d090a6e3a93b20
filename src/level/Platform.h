#pragma once
// The contract of every platform of a level: a stage with enemies, a forward
// marker for the camera, walls, a lost wall and the route on to the next one.
// Implementations are components; PlatformManager finds them by this type.
#include "platform/core/Component.h"

namespace sk {

class GameObject;
class PathCreator;
class Transform;

class Platform : public Component {
 public:
  /// A point of interest on the platform, or null.
  virtual Transform* GetLookAtTarget() = 0;
  /// The trigger volume whose touch loses the level.
  virtual Transform* GetLostWall() = 0;
  /// Brings the platform's enemies to life; called once, when it becomes current.
  virtual void Activate() = 0;
  /// The path the player rides from this platform to the next one.
  virtual PathCreator* GetRouteCurve() = 0;
  /// Unless travel is under way, checks after a delay whether the platform is
  /// cleared and then calls GameManager::CheckWin. platformInstanceID is a
  /// platform identity as a float; 0 means "whichever platform receives it".
  virtual void DelayedCheckWin(float platformInstanceID) = 0;
  /// Loss without a culprit.
  virtual void Lost() = 0;
  /// Loss because enemy (a scene object) reached a lost wall: the others stand still.
  virtual void Lost(GameObject* enemy) = 0;
  /// The platform's own scene object; its instance identity is the platform identity.
  virtual GameObject* GetGameObject() = 0;
  /// From now on win checks are refused (the player is travelling).
  virtual void StartSwitchingPlatform() = 0;
  /// Win checks are accepted again.
  virtual void StopSwitchingPlatform() = 0;
  /// The marker the camera looks at while this platform is current.
  virtual Transform* GetForward() = 0;

  /// True when a win-check request carrying platformInstanceID is for this
  /// platform: 0, or this platform's identity converted to a float the same way.
  bool AcceptsIdentity(float platformInstanceID);
};

}  // namespace sk
