#pragma once
// A template from which fresh object trees are built (level templates,
// enemies, arrows, effects). Content files implement it.
#include <memory>
#include <string>

namespace sk {

class GameObject;
class Transform;
class World;

class ObjectTemplate {
 public:
  virtual ~ObjectTemplate() = default;
  /// The template's name; the built root is named this plus " (Clone)".
  virtual const std::string& name() const = 0;
  /// Builds a fresh tree below parent (or at the top level) without waking it.
  virtual GameObject* Build(World& world, Transform* parent) const = 0;
};

using TemplateRef = std::shared_ptr<const ObjectTemplate>;

}  // namespace sk
