#pragma once
// The lockable props (barrels, chain links): the crosshair locks them at first
// touch and the impaling arrow sets them off as it leaves them. Implemented
// by components; callers take it from the scene object of a collider tagged
// "Barrel" or "Link" with GetComponent<Interactable>().

namespace sk {

class Interactable {
 public:
  virtual ~Interactable() = default;
  /// Makes the prop a target of the shot being aimed and shows it as locked.
  virtual void Lock() = 0;
  /// Whether this prop is locked.
  virtual bool IsLocked() = 0;
  /// The arrow has passed through the prop: set it off.
  virtual void Interact() = 0;
};

}  // namespace sk
