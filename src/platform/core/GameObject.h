#pragma once
// A scene object: name, tag, layer, active flag, one Transform, components.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sk {

class World;

class GameObject : public Object {
 public:
  /// Objects are made by World::CreateGameObject (or by instantiating a template).
  GameObject(World& world, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  /// Layer number 0..31; see Layers for names.
  int layer = 0;

  World& world() const { return *world_; }
  Transform* transform() const { return transform_; }

  /// Own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// True when this object and all its parents are active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Changes the own flag; objects that become active in the hierarchy wake
  /// components that never woke.
  void SetActive(bool value);
  bool CompareTag(const std::string& t) const { return tag == t; }

  /// Adds a component; it wakes at once when the object is active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  /// Adds a component built elsewhere (content loader); wakes it as AddComponent does.
  Component* AttachComponent(std::unique_ptr<Component> c);
  /// Adds without waking (the loader wakes a whole tree once it is built).
  Component* AttachComponentQuiet(std::unique_ptr<Component> c);

  /// First component of type T (or derived) on this object, or null.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  /// This object, then its parents; active objects only unless told otherwise.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  /// This object, then its descendants depth-first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// True once Destroy has been asked for this object (it still exists until
  /// the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class World;
  friend class Transform;
  void RefreshActive(bool parentActive);
  World* world_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool survivesReload_ = false;
  bool freed_ = false;  // destroyed; memory goes at the next compaction
  uint64_t serial_ = 0;  // creation order in its world
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace sk

#include "platform/core/Transform.h"

namespace sk {

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* c = GetComponent<T>()) return c;
  for (int i = 0; i < transform_->childCount(); ++i)
    if (T* c = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<const GameObject*> stack{this};
  while (!stack.empty()) {
    const GameObject* go = stack.back();
    stack.pop_back();
    if (!includeInactive && !go->activeInHierarchy_) continue;
    go->GetComponents<T>(out);
    const Transform* t = go->transform_;
    for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i)->gameObject());
  }
  return out;
}

}  // namespace sk
