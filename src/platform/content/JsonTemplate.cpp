/*
 * Compiles one content document into a node tree, names the template after its root, and builds
 * objects from that tree on request. Compile has to succeed first, because the builds only replay
 * what it stored.
 */
#include "platform/content/JsonTemplate.h"

#include "platform/core/Log.h"

namespace sk {

GameObject* JsonTemplate::Build(World& world, Transform* parent) const {
  std::string error;
  GameObject* root = BuildWith(world, parent, nullptr, error);
  if (!root) Log::Error(error);
  return root;
}

GameObject* JsonTemplate::BuildWith(World& world, Transform* parent, const NodeOverrides* overrides,
                                    std::string& error, std::vector<std::string>* problems) const {
  std::vector<GameObject*> roots;
  if (!tree_.Build(world, parent, overrides, &roots, error, problems)) return nullptr;
  return roots.front();
}

bool JsonTemplate::Compile(ContentLibrary& library, const std::string& file,
                           const nlohmann::json& doc, std::string& error) {
  if (!tree_.CompileTemplate(library, file, doc, error)) return false;
  const ContentNode& root = tree_.roots().front();
  // The root's own name wins; without one, its base template is read, so a nameless root must have
  // a base.
  name_ = root.name ? *root.name : root.base->name();
  return true;
}

}  // namespace sk
