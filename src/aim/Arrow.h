#pragma once
// What both kinds of arrow share: flight speed and turn limits, the trail, the
// hit-effect templates, the idle hover while waiting in the quiver, the move
// into the firing place and the steering rule of a flying arrow. Every arrow
// template carries one concrete arrow, a kinematic Rigidbody and a trigger
// collider tagged "Arrow" on layer 2.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace sk {

class GameObject;
class Rigidbody;

class Arrow : public Component {
 public:
  /// Flight speed, world units per second (content).
  float speed = 20.0f;

 protected:
  /// Current limit of the heading's turn rate in flight, degrees per second.
  float turnSpeed = 0.0f;

 public:
  /// Trail effect, switched on at the shot (content).
  Ref<GameObject> trail;
  /// In flight.
  bool shooting = false;
  /// Effects handed over by the quiver at creation.
  TemplateRef particleSystemHead;
  TemplateRef particleSystemBody;
  TemplateRef BAM;
  /// Degrees per second.
  float maxTurnSpeed = 1500.0f;
  float minTurnSpeed = 50.0f;

  /// The impaling shot through these targets, in order.
  virtual void Shoot(const std::vector<Ref<Transform>>& enemiesTransforms) = 0;
  /// The explosive shot at a world point.
  virtual void Shoot(const Vector3& explosivePosition) = 0;

  /// Turn limit at minTurnSpeed, then the hover starts.
  void Start() override;
  /// Glides a waiting arrow to newPos (world) over 1 s; the hover pauses meanwhile.
  void MovePosition(const Vector3& newPos);
  /// The hover: at most 50 random half-second nudges of up to 0.05 in x and y.
  Routine IdleAnimation();

  float TurnSpeed() const { return turnSpeed; }

 protected:
  /// One physics step of flight towards pos: the heading turns by at most
  /// turnSpeed·dt, then the body moves speed·dt along it.
  void MoveTo(const Vector3& pos);
  /// Started by the shot: 0.2 s later the turn limit rises to maxTurnSpeed.
  Routine IncreaseTurnSpeed();
  Rigidbody* body() const;
};

}  // namespace sk
