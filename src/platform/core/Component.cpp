/*
 * Answers a component's questions from the GameObject it hangs on and passes its routines to the
 * world with itself as owner. gameObject_ is set on attaching and used unchecked, so a constructor
 * must not call these.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace sk {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_->tag == t; }
bool Component::isActiveAndEnabled() const {
  return enabled && !destroyed_ && gameObject_->activeInHierarchy();
}

void Component::StartCoroutine(Routine routine) { world().StartRoutine(this, std::move(routine)); }
void Component::StopAllCoroutines() { world().StopRoutines(this); }

}  // namespace sk
