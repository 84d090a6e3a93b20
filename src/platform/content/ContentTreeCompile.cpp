// Compiling content JSON into ContentTree nodes: shape, names, ids, layers, templates.
#include <array>

#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentTree.h"
#include "platform/content/JsonTemplate.h"
#include "platform/content/LoadContext.h"
#include "platform/core/Layers.h"

namespace sk {

namespace {

using nlohmann::json;

// Compile accepts exactly these keys and reads each by its own line, so a key added here also
// needs a reader there, or it would be accepted and ignored.
constexpr std::array<const char*, 11> kNodeKeys = {"name",       "id",       "tag",      "layer",
                                                   "active",     "position", "rotation", "scale",
                                                   "components", "children", "template"};

// Deeper trees than this are a mistake, and recursion must not run out of stack.
constexpr int kMaxDepth = 128;

const char* const kNodeShape =
    "an object node {\"name\": ..., \"components\": [...], \"children\": [...]}";

// Field values are copied into the compiled tree; a copy recurses, so bound it.
constexpr int kMaxValueDepth = 32;

// True when v nests more than limit arrays or objects. With limit 1, [1] passes, but [[1]] reaches
// its inner array with limit 0 and is too deep. The recursion stops at the limit, so the test
// itself cannot run away on deep input.
bool DeeperThan(const json& v, int limit) {
  if (!v.is_structured()) return false;
  if (limit == 0) return true;
  for (const auto& e : v)
    if (DeeperThan(e, limit - 1)) return true;
  return false;
}

// An object with a "ref" key counts as one and is not searched further; [{"ref": "a"}, {"ref":
// "b"}] gives 2. The sum only sizes a reservation, so it need not be exact.
size_t CountRefs(const json& v) {
  if (v.is_object() && v.contains("ref")) return 1;
  size_t n = 0;
  if (v.is_structured())
    for (const auto& e : v) n += CountRefs(e);
  return n;
}

std::string NodeKeyList() {
  std::string s;
  for (const char* k : kNodeKeys) s += std::string(s.empty() ? "" : ", ") + k;
  return s;
}

std::string FieldList(const ComponentTypeInfo& type) {
  if (type.fields.empty()) return type.name + " has no fields";
  std::string s = "one of";
  for (size_t i = 0; i < type.fields.size(); ++i) s += (i ? ", " : " ") + type.fields[i].name;
  return s;
}

/// Walks one file's nodes; ids are shared by every node of the file.
class NodeCompiler {
 public:
  // ids and refCount belong to the tree being compiled and are filled in place; the tree clears
  // them before the walk.
  NodeCompiler(ContentLibrary& library, LoadContext& ctx, std::unordered_map<std::string, int>& ids,
               size_t& refCount)
      : library_(library), ctx_(ctx), ids_(ids), refCount_(refCount) {}

  // Reads one node and everything below it into out, stopping at the first problem, which is then
  // in the context. After a failure out may be partly filled and must not be built.
  bool Compile(const json& j, ContentNode& out) {
    if (!j.is_object()) return ctx_.Fail(kNodeShape);
    // The root is at depth 0, so depths 0 to 127 pass and a node at 128 is refused.
    if (depth_ >= kMaxDepth)
      return ctx_.Fail("at most " + std::to_string(kMaxDepth) + " levels of children");
    // Unknown keys are refused before anything is read, so a misspelt "postion" is an error
    // instead of a silently missing value.
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : kNodeKeys) known = known || it.key() == k;
      if (!known)
        return Keyed(it.key(), [&] { return ctx_.Fail("a node key (" + NodeKeyList() + ")"); });
    }
    // Taken before any key is pushed, while the context still stands at the node: "/objects/0"
    // becomes "objects/0", and the document root becomes an empty string.
    const std::string nodePath = ctx_.path() == "/" ? "" : ctx_.path().substr(1);

    // Must come before "name", which is optional only when out.base has been set here.
    if (auto it = j.find("template"); it != j.end()) {
      if (!Keyed("template", [&] { return ReadTemplate(*it, out); })) return false;
    }
    if (auto it = j.find("name"); it != j.end()) {
      if (!Keyed("name", [&] { return ReadString(*it, out.name, "a string (the object's name)"); }))
        return false;
    } else if (!out.base) {
      return ctx_.Fail("a \"name\" on every node that is not a \"template\"");
    }
    if (auto it = j.find("id"); it != j.end())
      if (!Keyed("id", [&] { return ReadId(*it, out); })) return false;
    if (auto it = j.find("tag"); it != j.end())
      if (!Keyed("tag", [&] { return ReadString(*it, out.tag, "a string (a tag)"); })) return false;
    if (auto it = j.find("layer"); it != j.end())
      if (!Keyed("layer", [&] { return ReadLayer(*it, out); })) return false;
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean())
        return Keyed("active", [&] { return ctx_.Fail("a bool (true or false)"); });
      out.active = it->get<bool>();
    }
    if (!ReadVector(j, "position", out.position, "an array of 3 numbers [x, y, z]")) return false;
    if (!ReadVector(j, "rotation", out.euler, "an array of 3 Euler angles in degrees [x, y, z]"))
      return false;
    if (!ReadVector(j, "scale", out.scale, "an array of 3 numbers [x, y, z]")) return false;

    if (auto it = j.find("components"); it != j.end())
      if (!Keyed("components", [&] { return ReadComponents(*it, out, nodePath); })) return false;
    if (auto it = j.find("children"); it != j.end())
      if (!Keyed("children", [&] { return ReadChildren(*it, out); })) return false;
    return true;
  }

  /// Compiles an array of nodes (a scene's "objects", a node's "children").
  bool CompileList(const json& j, std::vector<ContentNode>& out) {
    if (!j.is_array()) return ctx_.Fail("an array of object nodes");
    // Sized once up front, so each node is compiled in its final place; an empty array is valid
    // and gives no nodes.
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx_.Push(i);
      bool ok = Compile(j[i], out[i]);
      ctx_.Pop();
      if (!ok) return false;
    }
    return true;
  }

 private:
  // f must report its own failure, since the key is part of the context's path only while f runs.
  // The pop happens on failure too, keeping the path balanced.
  template <class F>
  bool Keyed(const std::string& key, F&& f) {
    ctx_.Push(key);
    bool ok = f();
    ctx_.Pop();
    return ok;
  }

  bool ReadString(const json& v, std::optional<std::string>& out, const char* expected) {
    if (!v.is_string()) return ctx_.Fail(expected);
    out = v.get<std::string>();
    return true;
  }

  bool ReadTemplate(const json& v, ContentNode& out) {
    if (!v.is_string()) return ctx_.Fail("a template path (string)");
    std::string path;
    if (!ContentLibrary::NormalizePath(v.get<std::string>(), path))
      return ctx_.Fail("a template path inside the content folder (not \"" + v.get<std::string>() +
                       "\")");
    // Checked before loading, so a missing file is reported at this "template" key of the
    // referring file.
    if (!library_.Exists(path))
      return ctx_.Fail("an existing template file (no file \"" + path + "\")");
    std::string error, cycle;
    out.base = library_.LoadNestedTemplate(path, error, cycle);
    if (out.base) return true;
    // A non-empty cycle means the template is still being compiled further up; that is reported at
    // this key, while other errors keep the message the nested load gave.
    if (!cycle.empty()) return ctx_.Fail("no template cycle (" + cycle + ")");
    return ctx_.FailWith(error);
  }

  bool ReadId(const json& v, ContentNode& out) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
      return ctx_.Fail("a non-empty string (an id for references)");
    const std::string& id = v.get_ref<const std::string&>();
    // The path of the first use is kept so that the message for a duplicate can name both places.
    auto [it, fresh] = idPaths_.emplace(id, ctx_.path());
    if (!fresh)
      return ctx_.Fail("an id used once in this file (\"" + id + "\" is also at " + it->second +
                       ")");
    // The size before the insert is the new slot: the first id gets 0, the second 1. Slots
    // therefore have no gaps, and Build can size its object list by the number of ids.
    out.idIndex = static_cast<int>(ids_.size());
    ids_.emplace(id, out.idIndex);
    return true;
  }

  bool ReadLayer(const json& v, ContentNode& out) {
    if (v.is_string()) {
      // Names become numbers now, so the project's layers have to be named before a file using
      // them is compiled; the tree keeps only the number.
      int layer = Layers::NameToLayer(v.get<std::string>());
      if (layer < 0)
        return ctx_.Fail("a layer name from project.json or a number 0..31 (no layer named \"" +
                         v.get<std::string>() + "\")");
      out.layer = layer;
      return true;
    }
    // The type test comes first because the range tests read an integer. 8.0 is refused as a
    // fraction type, and 32 or -1 by the range.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
      return ctx_.Fail("a layer name from project.json or a number 0..31");
    out.layer = v.get<int>();
    return true;
  }

  bool ReadVector(const json& j, const char* key, std::optional<Vector3>& out,
                  const char* expected) {
    auto it = j.find(key);
    // A missing key is no error: out stays unset, which leaves the engine's default or the value
    // of the template's root.
    if (it == j.end()) return true;
    float f[3];
    if (!Keyed(key, [&] { return detail::ReadFloats(f, 3, 3, *it, ctx_, expected); })) return false;
    out = Vector3(f[0], f[1], f[2]);
    return true;
  }

  bool ReadComponents(const json& j, ContentNode& out, const std::string& nodePath) {
    if (!j.is_array()) return ctx_.Fail("an array of components [{\"type\": ...}, ...]");
    out.components.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx_.Push(i);
      // The path is stored as text because fields are read again at every build, when this walk's
      // context is gone. The second component of the first child gets "children/0/components/1/".
      bool ok = ReadComponent(
          j[i], out.components[i],
          (nodePath.empty() ? "" : nodePath + "/") + "components/" + std::to_string(i) + "/");
      ctx_.Pop();
      if (!ok) return false;
    }
    return true;
  }

  bool ReadComponent(const json& j, ContentComponent& out, const std::string& pathPrefix) {
    if (!j.is_object() || !j.contains("type"))
      return ctx_.Fail("a component {\"type\": \"<registered type>\", <field>: <value>, ...}");
    const json& type = j["type"];
    if (!type.is_string())
      return Keyed("type", [&] { return ctx_.Fail("a string (a registered component type)"); });
    // The tree keeps this pointer, and pointers to the type's fields, so the registered type must
    // stay in place as long as the tree is used.
    out.type = library_.components().Find(type.get<std::string>());
    out.path = pathPrefix;
    if (!out.type)
      return Keyed("type", [&] {
        return ctx_.Fail("a registered component type (no type \"" + type.get<std::string>() +
                         "\")");
      });
    // The json type keeps object keys sorted, so fields are stored, and later read into the
    // component, in alphabetical order and not in file order.
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "type") continue;
      const FieldInfo* field = out.type->FindField(it.key());
      if (!field)
        return Keyed(it.key(), [&] {
          return ctx_.Fail("a field of " + out.type->name + " (" + FieldList(*out.type) + ")");
        });
      // Has to precede CountRefs and the copy below, as both recurse through the value.
      if (DeeperThan(it.value(), kMaxValueDepth))
        return Keyed(it.key(), [&] {
          return ctx_.Fail("a value nested at most " + std::to_string(kMaxValueDepth) + " deep");
        });
      refCount_ += CountRefs(it.value());
      out.fields.push_back({field, it.value(), pathPrefix + it.key()});
    }
    return true;
  }

  bool ReadChildren(const json& j, ContentNode& out) {
    // Only "children" adds depth; the objects of a scene start at 0 like a template's root.
    ++depth_;
    bool ok = CompileList(j, out.children);
    --depth_;
    return ok;
  }

  ContentLibrary& library_;
  LoadContext& ctx_;
  std::unordered_map<std::string, int>& ids_;
  size_t& refCount_;
  std::unordered_map<std::string, std::string> idPaths_;
  int depth_ = 0;
};

}  // namespace

// Resets the tree and compiles doc as its single root. The library is kept by pointer for later
// builds, so it must outlive the tree.
bool ContentTree::CompileTemplate(ContentLibrary& library, const std::string& file, const json& doc,
                                  std::string& error) {
  library_ = &library;
  file_ = file;
  roots_.assign(1, ContentNode{});
  ids_.clear();
  refCount_ = 0;
  LoadContext ctx(library, file);
  NodeCompiler compiler(library, ctx, ids_, refCount_);
  if (compiler.Compile(doc, roots_[0])) return true;
  error = ctx.error();
  return false;
}

bool ContentTree::CompileScene(ContentLibrary& library, const std::string& file, const json& doc,
                               std::string& error) {
  library_ = &library;
  file_ = file;
  roots_.clear();
  ids_.clear();
  refCount_ = 0;
  LoadContext ctx(library, file);
  NodeCompiler compiler(library, ctx, ids_, refCount_);
  auto fail = [&] {
    error = ctx.error();
    return false;
  };
  if (!doc.is_object() || !doc.contains("objects")) {
    ctx.Fail("a scene {\"objects\": [ ...object nodes... ]}");
    return fail();
  }
  // "objects" is the only key allowed, so a scene cannot carry settings that nothing would read.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects") {
      ctx.Push(it.key());
      ctx.Fail("only the key \"objects\" in a scene file");
      return fail();
    }
  // Never popped: the context is local and ends with this function, and the errors in the list
  // need the prefix.
  ctx.Push("objects");
  if (!compiler.CompileList(doc["objects"], roots_)) return fail();
  return true;
}

}  // namespace sk
