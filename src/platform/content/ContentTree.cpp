// Building objects from a compiled ContentTree.
#include "platform/content/ContentTree.h"

#include "platform/content/JsonTemplate.h"
#include "platform/content/LoadContext.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace sk {

namespace {

template <class T>
const T* Opt(const std::optional<T>& o) {
  return o ? &*o : nullptr;
}

// The result points into the outer set or into the node's own optional, so it is valid only while
// both of them live.
template <class T>
const T* Pick(const T* outer, const std::optional<T>& own) {
  return outer ? outer : Opt(own);
}

/// The node's own values with an outer node's values on top.
NodeOverrides Merge(const ContentNode& n, const NodeOverrides* o) {
  // An empty set replaces a null pointer, so each Pick below falls through to the node's own
  // value.
  NodeOverrides none;
  if (!o) o = &none;
  NodeOverrides m;
  m.name = Pick(o->name, n.name);
  m.tag = Pick(o->tag, n.tag);
  m.layer = Pick(o->layer, n.layer);
  m.active = Pick(o->active, n.active);
  m.position = Pick(o->position, n.position);
  m.euler = Pick(o->euler, n.euler);
  m.scale = Pick(o->scale, n.scale);
  return m;
}

}  // namespace

/// Objects of one file's ids in one build, and the context its fields read in.
struct ContentTree::Scope {
  LoadContext ctx;
  // Indexed by ContentNode::idIndex; a slot is null until its node has been built.
  std::vector<GameObject*> objects;
  /// Components whose rules are to be run, with their entries; only when asked for.
  std::vector<std::pair<Component*, const ContentComponent*>>* checked = nullptr;
};

bool ContentTree::BuildNode(const ContentNode& node, World& world, Transform* parent, Scope& scope,
                            const NodeOverrides* outer, GameObject*& built) const {
  NodeOverrides v = Merge(node, outer);
  GameObject* go = nullptr;
  if (node.base) {
    // The nested template resolves its own ids; ours see only its root.
    std::string error;
    // The merged values go down rather than the node's own, so a key set by an outer node also
    // wins over the root of the nested template.
    go = node.base->BuildWith(world, parent, &v, error);
    if (!go) return scope.ctx.FailWith(error);
  } else {
    go = world.CreateGameObject(v.name ? *v.name : std::string(), parent);
    if (v.tag) go->tag = *v.tag;
    if (v.layer) go->layer = *v.layer;
    Transform* t = go->transform();
    if (v.position) t->SetLocalPosition(*v.position);
    if (v.euler) t->SetLocalEulerAngles(*v.euler);
    if (v.scale) t->SetLocalScale(*v.scale);
    // Only ever switched off here: switching on would wake the tree mid-build.
    if (v.active && !*v.active) go->SetActive(false);
  }
  // Handed out before components and children are read, so that Build can still destroy the object
  // when one of them fails.
  built = go;
  if (node.idIndex >= 0) scope.objects[static_cast<size_t>(node.idIndex)] = go;

  for (const ContentComponent& spec : node.components) {
    Component* c = go->AttachComponentQuiet(spec.type->create());
    // Only noted here: the rule runs in Build after references are resolved, when the component
    // has all its values.
    if (scope.checked && spec.type->check) scope.checked->emplace_back(c, &spec);
    for (const ContentField& f : spec.fields) {
      scope.ctx.Push(f.path);
      bool ok = f.info->read(*c, f.value, scope.ctx);
      scope.ctx.Pop();
      if (!ok) return false;
    }
  }
  for (const ContentNode& child : node.children) {
    // A child hangs below go, so the caller needs no pointer to it, and overrides stop at the
    // root, hence the null.
    GameObject* ignored = nullptr;
    if (!BuildNode(child, world, go->transform(), scope, nullptr, ignored)) return false;
  }
  return true;
}

bool ContentTree::Build(World& world, Transform* parent, const NodeOverrides* rootOverrides,
                        std::vector<GameObject*>* roots, std::string& error,
                        std::vector<std::string>* problems) const {
  Scope scope{LoadContext(*library_, file_), std::vector<GameObject*>(ids_.size(), nullptr)};
  std::vector<std::pair<Component*, const ContentComponent*>> checked;
  if (problems) scope.checked = &checked;
  scope.ctx.deferred().reserve(refCount_);
  std::vector<GameObject*> built;
  built.reserve(roots_.size());
  bool ok = true;
  for (size_t i = 0; i < roots_.size() && ok; ++i) {
    GameObject* go = nullptr;
    ok = BuildNode(roots_[i], world, parent, scope, i == 0 ? rootOverrides : nullptr, go);
    // A root that failed halfway is listed too, otherwise the cleanup below would miss it.
    if (go) built.push_back(go);
  }
  // Resolving waits for all roots, so a field may refer to an object that comes later in the file.
  if (ok)
    ok = scope.ctx.ResolveReferences([&](const std::string& id) -> GameObject* {
      auto it = ids_.find(id);
      return it == ids_.end() ? nullptr : scope.objects[static_cast<size_t>(it->second)];
    });
  if (!ok) {
    error = scope.ctx.error();
    for (GameObject* go : built) world.Destroy(go);
    return false;
  }
  std::vector<FieldProblem> found;
  // The list is filled only when problems was given, so the pointer is not null inside this loop.
  for (const auto& [component, spec] : checked) {
    found.clear();
    spec->type->check(*component, found);
    // The entry path ends in a slash: "objects/0/components/1/" and field "speed" give
    // "/objects/0/components/1/speed".
    for (const FieldProblem& f : found)
      problems->push_back(file_ + ": /" + spec->path + f.field + ": expected " + f.expected);
  }
  // Reached only on success, so a failed build leaves the caller's list untouched.
  if (roots) roots->insert(roots->end(), built.begin(), built.end());
  return true;
}

}  // namespace sk
