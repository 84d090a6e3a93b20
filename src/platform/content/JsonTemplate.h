#pragma once
// An object template read from a content file, compiled once at load.
#include <string>

#include "platform/content/ContentTree.h"
#include "platform/core/ObjectTemplate.h"

namespace sk {

class JsonTemplate : public ObjectTemplate {
 public:
  /// Made by ContentLibrary::LoadTemplate; the library must outlive every build.
  JsonTemplate() = default;

  /// The root node's "name" (or, for a root that is itself a template node
  /// without one, that template's name).
  const std::string& name() const override { return name_; }
  /// Content path of the file, e.g. "templates/enemy.json".
  const std::string& file() const { return tree_.file(); }
  /// Builds a fresh tree without waking it; cost: one object and component
  /// per node plus one codec call per field, no parsing. Null (and an error
  /// log line) if a field fails, which validation at load rules out.
  GameObject* Build(World& world, Transform* parent) const override;
  /// As Build, with an outer node's values put on the root; error set on
  /// failure. With problems given, broken cross-field rules are added there.
  GameObject* BuildWith(World& world, Transform* parent, const NodeOverrides* overrides,
                        std::string& error, std::vector<std::string>* problems = nullptr) const;

  /// Reads the document; error set on a problem.
  bool Compile(ContentLibrary& library, const std::string& file, const nlohmann::json& doc,
               std::string& error);

 private:
  ContentTree tree_;
  std::string name_;
};

}  // namespace sk
