#pragma once
// One content file compiled into a tree of nodes, ready to build objects from.
//
// Compiling checks the node shape, component types, field names, ids, layers
// and in-place templates; field values stay as JSON and go through their
// codec at build time (so a build never parses text). References {"ref": id}
// are resolved against the ids of the same file once the whole tree exists.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Transform.h"

namespace sk {

class ContentLibrary;
class GameObject;
class JsonTemplate;
class LoadContext;
class World;

/// One field value of a component entry.
struct ContentField {
  const FieldInfo* info = nullptr;
  nlohmann::json value;
  std::string path;  ///< JSON path without the leading '/', for errors
};

/// One entry of a node's "components".
struct ContentComponent {
  const ComponentTypeInfo* type = nullptr;
  std::vector<ContentField> fields;
  std::string path;  ///< JSON path of the entry, ending in a slash, without the leading one
};

/// One node; unset optionals keep the engine's defaults (or, for a template
/// node, the values of the template's root).
struct ContentNode {
  std::optional<std::string> name;
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  std::optional<Vector3> position;
  std::optional<Vector3> euler;  ///< degrees
  std::optional<Vector3> scale;
  int idIndex = -1;                          ///< slot among the file's ids, or -1
  std::shared_ptr<const JsonTemplate> base;  ///< "template": built in place as this node
  std::vector<ContentComponent> components;
  std::vector<ContentNode> children;
};

/// Values an outer node imposes on the root of a template built in place.
struct NodeOverrides {
  const std::string* name = nullptr;
  const std::string* tag = nullptr;
  const int* layer = nullptr;
  const bool* active = nullptr;
  const Vector3* position = nullptr;
  const Vector3* euler = nullptr;
  const Vector3* scale = nullptr;
};

class ContentTree {
 public:
  /// A template file: the document is one node. False with error set on a problem.
  bool CompileTemplate(ContentLibrary& library, const std::string& file, const nlohmann::json& doc,
                       std::string& error);
  /// A scene file: {"objects": [nodes]}.
  bool CompileScene(ContentLibrary& library, const std::string& file, const nlohmann::json& doc,
                    std::string& error);

  /// Builds every root node below parent without waking anything; the first
  /// root takes rootOverrides. Built roots are appended to roots (when given).
  /// On failure the partial tree is destroyed and error is set. With
  /// problems given, the cross-field rules of this file's components are run
  /// once the tree is complete, each broken one adding a message
  /// "<file>: /<json path of the field>: expected <what>".
  bool Build(World& world, Transform* parent, const NodeOverrides* rootOverrides,
             std::vector<GameObject*>* roots, std::string& error,
             std::vector<std::string>* problems = nullptr) const;

  const std::string& file() const { return file_; }
  const std::vector<ContentNode>& roots() const { return roots_; }

 private:
  struct Scope;
  bool BuildNode(const ContentNode& node, World& world, Transform* parent, Scope& scope,
                 const NodeOverrides* outer, GameObject*& built) const;

  ContentLibrary* library_ = nullptr;
  std::string file_;
  std::vector<ContentNode> roots_;
  std::unordered_map<std::string, int> ids_;
  size_t refCount_ = 0;  // {"ref": ...} values in this file's fields, to size a build's list
};

}  // namespace sk
