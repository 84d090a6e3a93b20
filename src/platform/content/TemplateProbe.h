#pragma once
// Looks inside a template for content rules: builds it once into a private
// world that never wakes, so nothing of the build reaches the running game.
#include "platform/core/GameObject.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/World.h"

namespace sk {

/// True when the template's built root carries a component of type T.
/// Cost: one build of the template.
template <class T>
bool TemplateRootCarries(const ObjectTemplate& tmpl) {
  World scratch;
  const GameObject* root = tmpl.Build(scratch, nullptr);
  return root && root->GetComponent<T>() != nullptr;
}

}  // namespace sk
