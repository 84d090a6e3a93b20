/*
 * Lock changes nothing itself: it hands this link's object to the Chain on the parent, and
 * `locked` turns true in LockLink. With no parent, or no Chain on it, Lock and Interact do
 * nothing.
 */
#include "props/Link.h"

#include "platform/core/GameObject.h"
#include "props/Chain.h"

namespace sk {

Chain* Link::ParentChain() const {
  Transform* parent = transform()->parent();
  return parent ? parent->gameObject()->GetComponent<Chain>() : nullptr;
}

void Link::Lock() {
  if (Chain* chain = ParentChain()) chain->Lock(gameObject());
}

bool Link::IsLocked() { return locked; }

void Link::Interact() {
  if (Chain* chain = ParentChain()) chain->Interact();
}

void Link::LockLink() { locked = true; }

}  // namespace sk
