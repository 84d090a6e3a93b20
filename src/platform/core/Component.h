#pragma once
// Base of everything that hangs on a GameObject.
#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace sk {

class GameObject;
class Transform;
class World;
class Collider;
class Rigidbody;

/// What a collision callback receives: the other party.
struct Collision {
  Collider* collider = nullptr;    ///< the other party's collider
  Rigidbody* rigidbody = nullptr;  ///< the other party's body, or null
  GameObject* gameObject = nullptr;
};

/// A component: created (Awake), started before its first frame (Start),
/// called each frame (Update, LateUpdate) and each fixed step (FixedUpdate),
/// told of physics events, and told when it is destroyed (OnDestroy).
class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  World& world() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  /// Own enabled flag; a disabled component gets no frame callbacks.
  bool enabled = true;
  /// True when enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Starts a timed routine owned by this component. The routine already ran
  /// to its first wait; it ends with this component's object.
  void StartCoroutine(Routine routine);
  /// Ends every routine this component started.
  void StopAllCoroutines();

  template <class T>
  T* GetComponent() const;

  virtual void Awake() {}
  virtual void Start() {}
  // The defaults note that the type has no such callback, so the frame loop
  // stops calling it (an override must not call these).
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void FixedUpdate() { noFixedUpdate_ = true; }
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  /// A joint on this object broke; breakForce is the force (or torque) that broke it.
  virtual void OnJointBreak(float /*breakForce*/) {}

 private:
  friend class GameObject;
  friend class World;
  friend class Transform;
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;    // OnDestroy has run
  bool frameCallbacks_ = true;  // false for Transform: never in the update list
  bool noUpdate_ = false;       // set by the empty defaults above
  bool noLateUpdate_ = false;
  bool noFixedUpdate_ = false;
  uint64_t serial_ = 0;  // attach order in its world
};

}  // namespace sk
