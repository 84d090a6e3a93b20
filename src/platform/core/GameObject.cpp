/*
 * Gives an object its Transform and further components, and carries changes of the active flag
 * down the hierarchy. Attaching sets the owner and registers with the world before any waking, so
 * Awake can already reach both.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace sk {

GameObject::GameObject(World& world, std::string objName) : name(std::move(objName)), world_(&world) {
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

Component* GameObject::AttachComponentQuiet(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  world_->RegisterComponent(raw);
  return raw;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = AttachComponentQuiet(std::move(c));
  if (activeInHierarchy_) world_->AwakeComponent(raw);
  return raw;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  // A root has no parent to hold it back, so its own flag decides.
  Transform* p = transform_->parent();
  RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  bool was = activeInHierarchy_;
  activeInHierarchy_ = now;
  if (now && !was) {
    // An index stays valid if an Awake adds a component here and the vector reallocates.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (!c->awoken_) {
        world_->AwakeComponent(c);
      } else if (!c->started_ && c->frameCallbacks_) {
        // Woken earlier but never started, so its Start is queued again.
        world_->pendingStart_.push_back(Ref<Component>(c));
      }
    }
  }
  if (now != was) world_->SceneChanged();
  // An unchanged state ends the descent: a child switched off itself stays inactive when its
  // parent wakes, and its subtree is not visited.
  if (now != was)
    for (Transform* child : transform_->children_) child->gameObject()->RefreshActive(now);
}

}  // namespace sk
