/*
 * Owns the objects, systems and routines and drives them through each frame. Frame advances the
 * clocks, runs waiting Starts, catches up on fixed steps, then goes through Update, routines,
 * LateUpdate and the systems' hooks. Destruction and scene changes wait until the end, so that the
 * loops over behaviours_ do not lose entries under their feet. Destroying has stages: Destroy
 * marks and queues, DestroyNow or DestroyComponentNow calls OnDestroy and unlinks, and Compact
 * clears the raw pointers from the lists before it releases memory. Lookups by type use indexes
 * kept in creation order.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace sk {

namespace {
// Slack in seconds for comparing clocks that are sums of many small steps, so that rounding does
// not push an event into the next frame.
constexpr double kTimeEpsilon = 1e-9;
}

World::World() = default;

// Marking every object before the first OnDestroy makes an immediate Destroy of an object from
// inside one return at once, and hides the objects from Find.
World::~World() {
  tearingDown_ = true;
  // Destroying a suspended coroutine runs the destructors of its locals, so this happens while the
  // objects they may refer to still exist.
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  // OnDestroy runs for everything still alive, then systems go last so that
  // components can unregister from them.
  for (auto& o : objects_)
    if (o) o->destroyRequested_ = true;
  // Iterates over a copy because DestroyNow takes each root out of roots_.
  for (Transform* r : std::vector<Transform*>(roots_)) DestroyNow(r->gameObject());
  Compact();
  graveyardComponents_.clear();
  graveyardObjects_.clear();
  systems_.clear();
}

void World::AddSystemImpl(std::unique_ptr<WorldSystem> sys) {
  sys->world_ = this;
  systems_.push_back(std::move(sys));
  // A stable sort keeps systems of equal Order() in the order they were added.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, name));
  GameObject* go = objects_.back().get();
  // The serial must be set before RegisterComponent, because indexing the transform compares its
  // owner's serial.
  go->serial_ = nextSerial_++;
  RegisterComponent(go->transform_);
  // A transform counts as woken and started from birth, so WakeTree passes over it.
  go->transform_->awoken_ = true;
  go->transform_->started_ = true;
  if (parent) {
    // Linked directly instead of through SetParent: the new transform is in no list yet and is
    // already dirty.
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
  } else {
    roots_.push_back(go->transform_);
  }
  return go;
}

void World::AddRoot(Transform* t) { roots_.push_back(t); }
void World::RemoveRoot(Transform* t) {
  auto it = std::find(roots_.begin(), roots_.end(), t);
  if (it != roots_.end()) roots_.erase(it);
}

void World::RegisterComponent(Component* c) {
  SceneChanged();
  c->serial_ = nextSerial_++;
  IndexComponent(c);
  // The flag is read once, here, so a component has to settle it in its constructor.
  if (c->frameCallbacks_) behaviours_.push_back(c);
}

// ---- find by type ----------------------------------------------------------

bool World::CreatedBefore(const Component* a, const Component* b) {
  // The owner's age decides first: component serial 20 on object 3 sorts before component serial
  // 10 on object 9.
  const uint64_t oa = a->gameObject_->serial_, ob = b->gameObject_->serial_;
  return oa != ob ? oa < ob : a->serial_ < b->serial_;
}

World::TypeIndex& World::NewTypeIndex(const std::type_info& type, CastFn cast) const {
  auto ix = std::make_unique<TypeIndex>();
  ix->cast = cast;
  // objects_ and each components_ are in creation order already.
  for (auto& o : objects_)
    if (o && !o->freed_)
      for (auto& c : o->components())
        if (!c->destroyed_)
          if (void* t = cast(c.get())) ix->all.push_back({c.get(), t});
  // The size before the push is the position the new index will take.
  indexSlots_.emplace(std::type_index(type), static_cast<uint32_t>(indexes_.size()));
  indexes_.push_back(std::move(ix));
  return *indexes_.back();
}

// The all list keeps inactive components as well; this picks out those that can be found now.
// Entries carry the cast pointer because, with multiple inheritance, it can differ from the
// Component pointer.
void World::Refilter(TypeIndex& ix) const {
  ix.found.clear();
  for (const TypeEntry& e : ix.all) {
    const Component* c = e.component;
    const GameObject* o = c->gameObject_;
    if (o->activeInHierarchy_ && !o->destroyRequested_ && !c->destroyed_)
      ix.found.push_back(e.cast);
  }
  ix.version = sceneVersion_;
}

void World::IndexComponent(Component* c) {
  if (indexes_.empty()) return;
  // Remembers for each concrete class which indexes accept it. With five indexes and checked at 3,
  // only slots 3 and 4 still need a cast test; later components of that class skip the tests
  // altogether.
  KindSlots& kind = kinds_[std::type_index(typeid(*c))];
  for (; kind.checked < indexes_.size(); ++kind.checked)
    if (indexes_[kind.checked]->cast(c)) kind.slots.push_back(static_cast<uint32_t>(kind.checked));
  for (uint32_t slot : kind.slots) {
    TypeIndex& ix = *indexes_[slot];
    TypeEntry e{c, ix.cast(c)};
    // Usually the newest of all; a component added to an older object goes among its own.
    if (ix.all.empty() || CreatedBefore(ix.all.back().component, c)) {
      ix.all.push_back(e);
    } else {
      // Finds the first entry created after c, so that inserting there keeps the list sorted.
      auto at = std::upper_bound(
          ix.all.begin(), ix.all.end(), c,
          [](const Component* x, const TypeEntry& y) { return CreatedBefore(x, y.component); });
      ix.all.insert(at, e);
    }
  }
}

// Reads each component and its owner, so it must run before Compact releases either.
void World::UnindexFreed() {
  for (auto& ix : indexes_)
    ix->all.erase(std::remove_if(ix->all.begin(), ix->all.end(),
                                 [](const TypeEntry& e) {
                                   return e.component->destroyed_ ||
                                          e.component->gameObject_->freed_;
                                 }),
                  ix->all.end());
}

void World::AwakeComponent(Component* c) {
  if (c->awoken_ || c->destroyed_) return;
  // Set before the call so that an Awake which leads back here does not wake the component twice.
  c->awoken_ = true;
  c->Awake();
  // Queued as a Ref, so a component freed before its Start reads null and is skipped.
  if (c->frameCallbacks_ && !c->started_) pendingStart_.push_back(Ref<Component>(c));
}

void World::WakeTree(GameObject* root) {
  if (!root->activeInHierarchy()) return;
  // Components added while waking are woken by AttachComponent itself.
  size_t n = root->components_.size();
  // The second bound guards against an Awake that shrinks the list. Active state is tested again
  // for each component because an earlier Awake may have switched the object off.
  for (size_t i = 0; i < n && i < root->components_.size(); ++i) {
    Component* c = root->components_[i].get();
    if (!c->awoken_ && root->activeInHierarchy()) AwakeComponent(c);
  }
  Transform* t = root->transform_;
  // Children wake after their parent's components. The size is read on each turn, as an Awake may
  // add or detach children.
  for (size_t i = 0; i < t->children_.size(); ++i) WakeTree(t->children_[i]->gameObject());
}

GameObject* World::Instantiate(const ObjectTemplate& tmpl, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
  GameObject* root = tmpl.Build(*this, parent);
  if (!root) return nullptr;
  // Name and pose are set before waking, so that every Awake in the tree already sees them.
  root->name = tmpl.name() + " (Clone)";
  root->transform()->SetPositionAndRotation(position, rotation);
  WakeTree(root);
  return root;
}

// Leaves the root with the local pose Build gave it.
GameObject* World::Instantiate(const ObjectTemplate& tmpl, Transform* parent) {
  GameObject* root = tmpl.Build(*this, parent);
  if (!root) return nullptr;
  root->name = tmpl.name() + " (Clone)";
  WakeTree(root);
  return root;
}

void World::Destroy(GameObject* obj, float delay) {
  if (!obj) return;
  if (delay > 0.0f) {
    // Nothing is marked yet: the object can still be found and keeps running until the delay is
    // over. A delay of 2 requested at time 5 falls due at 7.
    delayedDestroys_.push_back({Ref<Object>(obj), time_.timeDouble() + delay});
    return;
  }
  if (obj->destroyRequested_) return;
  SceneChanged();
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // The whole subtree is marked now, so lookups stop returning it at once although it is freed
    // later. Only the top object is queued, because DestroyNow walks down by itself.
    g->destroyRequested_ = true;
    for (Transform* c : g->transform_->children_) stack.push_back(c->gameObject());
  }
  destroyQueue_.push_back(Ref<Object>(obj));
}

void World::Destroy(Component* component, float delay) {
  if (!component) return;
  if (dynamic_cast<Transform*>(component)) {
    Log::Warning("A Transform cannot be destroyed on its own; destroy its object instead");
    return;
  }
  if (delay > 0.0f) {
    delayedDestroys_.push_back({Ref<Object>(component), time_.timeDouble() + delay});
    return;
  }
  // The same component may be queued twice; DestroyComponentNow ignores the second request.
  destroyQueue_.push_back(Ref<Object>(component));
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // The mark goes on the root because UnloadScene looks at top-level objects only.
  obj->transform()->root()->gameObject()->survivesReload_ = true;
}

GameObject* World::Find(const std::string& name) const {
  // Creation order means that the oldest match wins when names repeat.
  for (auto& o : objects_)
    if (o && o->activeInHierarchy() && !o->destroyRequested_ && o->name == name) return o.get();
  return nullptr;
}

size_t World::objectCount() const {
  size_t n = 0;
  for (auto& o : objects_)
    if (o) ++n;
  return n;
}

// ---- destruction ---------------------------------------------------------

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (c->awoken_) c->OnDestroy();
  c->destroyed_ = true;
  SceneChanged();
  GameObject* go = c->gameObject_;
  auto& comps = go->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it) {
    if (it->get() == c) {
      // Kept alive in the graveyard because behaviours_ and the type indexes still point at it
      // until Compact.
      graveyardComponents_.push_back(std::move(*it));
      comps.erase(it);
      break;
    }
  }
  needsCompact_ = true;
}

void World::DestroyNow(GameObject* obj) {
  // Parents hear OnDestroy before children; then the whole tree is freed.
  SceneChanged();
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyRequested_ = true;
    order.push_back(g);
    // Pushed in reverse so that siblings pop in their own order: a root with children A and B,
    // where A has A1, gives root, A, A1, B.
    for (auto it = g->transform_->children_.rbegin(); it != g->transform_->children_.rend(); ++it)
      stack.push_back((*it)->gameObject());
  }
  for (GameObject* g : order)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (!c->destroyed_ && c->awoken_) c->OnDestroy();
      c->destroyed_ = true;
    }
  // Objects moved below the tree, or components added to it, during an
  // OnDestroy go with it: they hear OnDestroy too, or they would be freed
  // while the frame loop still calls them.
  for (int round = 0, fresh = 1; fresh; ++round) {
    fresh = 0;
    stack.assign(1, obj);
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      g->destroyRequested_ = true;
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (c->destroyed_) continue;
        fresh = 1;
        // After 64 rounds components are still marked but no longer called, which ends a chain in
        // which each OnDestroy adds another component.
        if (c->awoken_ && round < 64) c->OnDestroy();
        c->destroyed_ = true;
      }
      for (Transform* c : g->transform_->children_) stack.push_back(c->gameObject());
    }
  }
  // OnDestroy may have re-parented children away; free only what is still below.
  Transform* t = obj->transform_;
  // Cuts the tree off from its parent or the root list before the final walk, so nothing that
  // stays alive points into it.
  if (t->parent_) {
    auto& sib = t->parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), t));
    t->parent_ = nullptr;
  } else {
    RemoveRoot(t);
  }
  std::vector<GameObject*> doomed;
  stack.assign(1, obj);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    doomed.push_back(g);
    for (Transform* c : g->transform_->children_) stack.push_back(c->gameObject());
  }
  // Freed in Compact: one pass over the objects however many go this frame.
  for (GameObject* g : doomed) g->freed_ = true;
  needsCompact_ = true;
  SceneChanged();  // OnDestroy may have looked things up half-way
}

void World::ProcessDestroys() {
  double now = time_.timeDouble();
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].time <= now + kTimeEpsilon) {
      // A target that is already gone gives null, both casts fail, and the entry is simply
      // dropped.
      Object* o = delayedDestroys_[i].target.Get();
      if (auto* g = dynamic_cast<GameObject*>(o))
        Destroy(g);
      else if (auto* c = dynamic_cast<Component*>(o))
        Destroy(c);
      // The last entry fills the gap and i stays put, so that the moved entry is checked too.
      delayedDestroys_[i] = delayedDestroys_.back();
      delayedDestroys_.pop_back();
    } else {
      ++i;
    }
  }
  // OnDestroy may destroy more; keep going until the queue is empty.
  while (!destroyQueue_.empty()) {
    // The queue is moved out because an OnDestroy may append to destroyQueue_ during the loop;
    // those entries are handled by the next pass.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : queue) {
      Object* o = r.Get();
      if (!o) continue;
      if (auto* g = dynamic_cast<GameObject*>(o)) {
        DestroyNow(g);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(c);
      }
    }
  }
  Compact();
}

void World::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  SceneChanged();
  UnindexFreed();
  // Drop list entries of what is about to be freed, then free it.
  behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(),
                                   [](Component* c) { return c->destroyed_; }),
                    behaviours_.end());
  // Moving out leaves null behind, and removing the nulls keeps the rest in creation order, on
  // which Find and NewTypeIndex depend.
  for (auto& o : objects_)
    if (o && o->freed_) graveyardObjects_.push_back(std::move(o));
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  // The destructors release the table slots here, so from now on every Ref to these objects reads
  // null.
  graveyardComponents_.clear();
  graveyardObjects_.clear();
  // Comes after the release, when the owner test can see who is gone. A running routine is left
  // alone, since only a suspended coroutine may be destroyed.
  for (auto& e : routines_)
    if (!e.running && e.handle && !e.owner) {
      e.handle.destroy();
      e.handle = {};
    }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineEntry& e) { return !e.handle; }),
                  routines_.end());
}

// ---- scenes --------------------------------------------------------------

void World::LoadScene(int buildIndex) { pendingScene_ = buildIndex; }

void World::UnloadScene() {
  for (auto& s : systems_) s->OnSceneUnload();
  // Collected first, because DestroyNow changes roots_.
  std::vector<Transform*> doomed;
  for (Transform* r : roots_)
    if (!r->gameObject()->survivesReload_) doomed.push_back(r);
  for (Transform* r : doomed) DestroyNow(r->gameObject());
  destroyQueue_.clear();
  delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                        [](const DelayedDestroy& d) { return !d.target; }),
                         delayedDestroys_.end());
  Compact();
}

void World::LoadSceneNow(int buildIndex) {
  // Cleared before anything else runs, so a LoadScene call made while unloading or building is
  // kept for a later frame.
  pendingScene_ = -1;
  UnloadScene();
  sceneIndex_ = buildIndex;
  ++sceneLoads_;
  if (sceneBuilder_) sceneBuilder_(*this, buildIndex);
}

// ---- routines ------------------------------------------------------------

void World::Schedule(RoutineEntry& e) {
  const RoutineWait& w = e.handle.promise().wait;
  // Between frames the next frame is frameCount_; inside a frame it is the one after.
  e.wakeFrame = time_.frameCount_ + (inFrame_ ? 1 : 0);
  // A seconds wait has to satisfy both limits, so even a wait of zero seconds started inside a
  // frame resumes in the next one at the earliest.
  e.wakeTime = w.kind == RoutineWait::Kind::Seconds ? time_.timeDouble() + w.seconds : 0.0;
}

void World::StartRoutine(Component* owner, Routine routine) {
  if (routine.done()) return;  // ran to its end without waiting
  RoutineEntry e;
  // Ownership passes to routines_; without the release, the Routine's destructor would destroy the
  // coroutine on return.
  e.handle = routine.Release();
  e.owner = Ref<Component>(owner);
  Schedule(e);
  routines_.push_back(e);
}

// Only sets a flag, because the caller may be one of these routines; ResumeRoutines destroys them
// once they are suspended.
void World::StopRoutines(Component* owner) {
  for (auto& e : routines_)
    if (e.handle && e.owner.Get() == owner) e.stopped = true;
}

size_t World::routineCount() const {
  size_t n = 0;
  for (auto& e : routines_)
    if (e.handle && !e.stopped && e.owner) ++n;
  return n;
}

void World::ResumeRoutines() {
  double now = time_.timeDouble();
  size_t n = routines_.size();  // routines started while resuming wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle || e.stopped) continue;
    if (!e.owner) continue;
    if (time_.frameCount_ < e.wakeFrame) continue;
    if (e.handle.promise().wait.kind == RoutineWait::Kind::Seconds && now + kTimeEpsilon < e.wakeTime)
      continue;
    // Copied out because e may dangle once the resumed code starts another routine.
    Routine::Handle h = e.handle;
    e.running = true;
    h.resume();
    // The vector may have grown; re-find our entry by index (indices below n are stable).
    RoutineEntry& again = routines_[i];
    again.running = false;
    // A finished coroutine stays suspended at its end, so its frame has to be destroyed here.
    if (h.done()) {
      h.destroy();
      again.handle = {};
    } else {
      // The new wait counts from the current time, not from the moment the old one was due.
      Schedule(again);
    }
  }
  // Runs after the loop so that a routine which stopped itself or lost its owner has returned to a
  // suspended state.
  for (auto& e : routines_)
    if (e.handle && (e.stopped || !e.owner)) {
      e.handle.destroy();
      e.handle = {};
    }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineEntry& e) { return !e.handle; }),
                  routines_.end());
}

// ---- the frame -----------------------------------------------------------

void World::RunPendingStarts() {
  // Components created by a Start start in the same pass.
  int guard = 0;
  while (!pendingStart_.empty() && guard++ < 64) {
    // Moved out so that a Start can queue more components without disturbing this loop.
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    std::vector<Ref<Component>> later;
    for (auto& r : batch) {
      Component* c = r.Get();
      if (!c || c->started_ || c->destroyed_) continue;
      if (c->gameObject_->destroyRequested_) continue;
      if (!c->isActiveAndEnabled()) {
        if (c->gameObject_->activeInHierarchy()) later.push_back(r);  // only disabled: retry
        continue;
      }
      // Set before the call, so a nested pass cannot start it again.
      c->started_ = true;
      c->Start();
    }
    // With nothing new queued, the disabled ones go back for a later call and the loop ends
    // instead of spinning on them.
    if (pendingStart_.empty()) {
      pendingStart_ = std::move(later);
      break;
    }
    pendingStart_.insert(pendingStart_.end(), later.begin(), later.end());
  }
}

void World::Frame(float dt) {
  inFrame_ = true;
  time_.frameDelta_ = dt;
  time_.time_ += dt;
  for (auto& s : systems_) s->OnFrameBegin();
  RunPendingStarts();

  const double fixed = time_.fixedDeltaTime;
  // Steps until the fixed clock has caught up, and the remainder carries over: with frames of 0.05
  // and steps of 0.02, the first frame runs two steps and the second runs three.
  while (time_.fixedTime_ + fixed <= time_.time_ + kTimeEpsilon) {
    time_.fixedTime_ += fixed;
    time_.inFixedStep_ = true;
    // The count is fixed before the loop, so components added during it wait for a later pass;
    // indexing stays valid if the vector grows.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = behaviours_[i];
      if (!c->noFixedUpdate_ && Runs(c)) c->FixedUpdate();
    }
    for (auto& s : systems_) s->OnFixedStep();
    // Cleared first, so that the Starts read the frame clock again.
    time_.inFixedStep_ = false;
    RunPendingStarts();
  }

  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (!c->noUpdate_ && Runs(c)) c->Update();
  }
  ResumeRoutines();
  for (auto& s : systems_) s->OnUpdate();
  // Counted again to take in components added during Update or by routines.
  n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (!c->noLateUpdate_ && Runs(c)) c->LateUpdate();
  }
  for (auto& s : systems_) s->OnLateUpdate();
  for (auto& s : systems_) s->OnRender();
  ProcessDestroys();
  // Runs after the destroys and before the frame count moves on, so a routine started by the scene
  // builder is due in the next frame.
  if (pendingScene_ >= 0) LoadSceneNow(pendingScene_);
  ++time_.frameCount_;
  inFrame_ = false;
}

// Runs whole frames and may overshoot: 1 second in steps of 0.3 takes four frames and ends at 1.2.
// dt must be positive, or the end is not reached.
void World::Run(float seconds, float dt) {
  double end = time_.time_ + seconds;
  while (time_.time_ + kTimeEpsilon < end) Frame(dt);
}

}  // namespace sk
