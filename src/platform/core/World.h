#pragma once
// The running game world: owns the scene's objects, runs the frame, keeps
// game time, the random generator, timed routines and the engine systems.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects ---------------------------------------------------------
  /// A new empty object, at the top level or below parent (local pose identity).
  GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
  /// Builds the template at a world position and rotation, optionally below a
  /// parent, names the root "<name> (Clone)" and wakes the tree.
  GameObject* Instantiate(const ObjectTemplate& tmpl, const Vector3& position,
                          const Quaternion& rotation, Transform* parent = nullptr);
  GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr);
  /// Wakes every component of a tree built quietly (depth-first, sibling order).
  void WakeTree(GameObject* root);

  /// Destroys the object (and everything below it) at the end of the frame,
  /// or once delay seconds of game time have passed.
  void Destroy(GameObject* obj, float delay = 0.0f);
  void Destroy(Component* component, float delay = 0.0f);
  /// Keeps an object's whole hierarchy through scene reloads.
  void DontDestroyOnLoad(GameObject* obj);

  /// First component of type T on an active object, in creation order.
  /// Answers from a cache until objects, components or active flags change.
  template <class T>
  T* FindObjectOfType() const {
    const std::vector<void*>& found = FindAll<T>();
    return found.empty() ? nullptr : static_cast<T*>(found.front());
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    const std::vector<void*>& found = FindAll<T>();
    std::vector<T*> out;
    out.reserve(found.size());
    for (void* p : found) out.push_back(static_cast<T*>(p));
    return out;
  }
  /// First active object of that name, or null.
  GameObject* Find(const std::string& name) const;
  /// Top-level objects in creation order.
  const std::vector<Transform*>& roots() const { return roots_; }
  size_t objectCount() const;

  // ---- scenes ----------------------------------------------------------
  /// Builds the objects of a scene (by build index) into the world.
  using SceneBuilder = std::function<void(World&, int buildIndex)>;
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  /// Loads the scene of that build index at the end of this frame: every
  /// object but the survivors goes, then the scene is built anew.
  void LoadScene(int buildIndex);
  /// Loads at once (start-up and tests).
  void LoadSceneNow(int buildIndex);
  int activeSceneIndex() const { return sceneIndex_; }
  int sceneLoadCount() const { return sceneLoads_; }

  // ---- the frame -------------------------------------------------------
  /// Runs one frame of dt seconds: fixed steps as due, per-frame callbacks,
  /// due routines, tweens, late work, rendering, end-of-frame destruction.
  void Frame(float dt);
  /// Runs frames of dt until seconds of game time have passed.
  void Run(float seconds, float dt = 1.0f / 60.0f);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }

  // ---- routines --------------------------------------------------------
  void StartRoutine(Component* owner, Routine routine);
  void StopRoutines(Component* owner);
  size_t routineCount() const;

  // ---- systems ---------------------------------------------------------
  template <class T>
  T* AddSystem(std::unique_ptr<T> sys) {
    T* raw = sys.get();
    AddSystemImpl(std::move(sys));
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;

  struct RoutineEntry {
    Routine::Handle handle;
    Ref<Component> owner;
    double wakeTime = 0.0;
    long wakeFrame = 0;
    bool stopped = false;
    bool running = false;
  };
  struct DelayedDestroy {
    Ref<Object> target;
    double time;
  };

  // Every T on active, not doomed objects, in creation order, as T* kept in void*.
  // The components of each asked-for type are indexed as they come and go, so a
  // scene change only refilters that list: nothing is cast again.
  template <class T>
  const std::vector<void*>& FindAll() const {
    auto it = indexSlots_.find(std::type_index(typeid(T)));
    TypeIndex& ix = it != indexSlots_.end() ? *indexes_[it->second]
                                            : NewTypeIndex(typeid(T), [](Component* c) -> void* {
                                                return static_cast<void*>(dynamic_cast<T*>(c));
                                              });
    if (ix.version != sceneVersion_) Refilter(ix);
    return ix.found;
  }
  // Objects, components or active flags changed: the find answers are stale.
  void SceneChanged() { ++sceneVersion_; }

  using CastFn = void* (*)(Component*);
  struct TypeEntry {
    Component* component;
    void* cast;  // the component as the index's type
  };
  struct TypeIndex {
    CastFn cast = nullptr;
    std::vector<TypeEntry> all;  // alive or not yet freed, in creation order
    uint64_t version = ~uint64_t{0};
    std::vector<void*> found;  // all, filtered as FindAll answers, at version
  };
  // The index slots a dynamic type belongs to, worked out once per type;
  // checked counts the slots already tried.
  struct KindSlots {
    size_t checked = 0;
    std::vector<uint32_t> slots;
  };
  static bool CreatedBefore(const Component* a, const Component* b);
  TypeIndex& NewTypeIndex(const std::type_info& type, CastFn cast) const;
  void Refilter(TypeIndex& ix) const;
  void IndexComponent(Component* c);
  void UnindexFreed();

  // Started and active and enabled: gets frame callbacks (inline, called for every behaviour).
  static bool Runs(const Component* c) {
    return c->started_ && c->enabled && !c->destroyed_ && c->gameObject_->activeInHierarchy_;
  }
  void AddSystemImpl(std::unique_ptr<WorldSystem> sys);
  void AddRoot(Transform* t);
  void RemoveRoot(Transform* t);
  void RegisterComponent(Component* c);
  void AwakeComponent(Component* c);
  void RunPendingStarts();
  void ResumeRoutines();
  void Schedule(RoutineEntry& e);
  void ProcessDestroys();
  void DestroyNow(GameObject* obj);
  void DestroyComponentNow(Component* c);
  void Compact();
  void UnloadScene();

  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once freed
  std::vector<Transform*> roots_;
  std::vector<Component*> behaviours_;  // components with frame callbacks; null once gone
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<GameObject>> graveyardObjects_;
  std::vector<std::unique_ptr<Component>> graveyardComponents_;
  std::vector<RoutineEntry> routines_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  bool needsCompact_ = false;

  Time time_;
  Random random_;
  SceneBuilder sceneBuilder_;
  int sceneIndex_ = -1;
  int pendingScene_ = -1;
  int sceneLoads_ = 0;
  bool tearingDown_ = false;
  bool inFrame_ = false;
  uint64_t sceneVersion_ = 0;
  uint64_t nextSerial_ = 0;  // creation order of objects and components
  mutable std::vector<std::unique_ptr<TypeIndex>> indexes_;
  mutable std::unordered_map<std::type_index, uint32_t> indexSlots_;
  mutable std::unordered_map<std::type_index, KindSlots> kinds_;
};

}  // namespace sk
