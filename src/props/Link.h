#pragma once
// One link of a chain. The crosshair locks it through its chain (which takes
// only its first link) and the impaling arrow sets the chain off through it.
// A link reaches its chain as the Chain on its parent.
#include "platform/core/Component.h"
#include "props/Interactable.h"

namespace sk {

class Chain;

class Link : public Component, public Interactable {
 public:
  /// True once the chain took this link as its targeted link; never cleared.
  bool locked = false;

  /// Asks the parent's chain to lock this link.
  void Lock() override;
  /// This link's own `locked`.
  bool IsLocked() override;
  /// Tells the parent's chain to break; callers test IsLocked() first.
  void Interact() override;
  /// Marks this link locked (the chain calls it when it accepts the lock).
  void LockLink();

 private:
  Chain* ParentChain() const;
};

}  // namespace sk
