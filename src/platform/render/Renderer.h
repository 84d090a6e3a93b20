#pragma once
// Base of the components that draw meshes: the material list, one material
// per slot. The list is read as a copy and replaced as a whole, so a caller
// that changes one slot reads the list, edits its copy and assigns it back.
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace sk {

class Renderer : public Component {
 public:
  /// A copy of the material list (an empty slot holds null).
  std::vector<MaterialRef> GetMaterials() const { return materials_; }
  /// Replaces the whole list.
  void SetMaterials(std::vector<MaterialRef> materials) { materials_ = std::move(materials); }
  /// The list itself, for drawing; no copy.
  const std::vector<MaterialRef>& sharedMaterials() const { return materials_; }
  int materialCount() const { return static_cast<int>(materials_.size()); }
  /// The material of a slot, or the default material for a missing or empty slot.
  const Material& MaterialAt(int slot) const;

  /// Casts a shadow from the directional light.
  bool castShadows = true;

 protected:
  std::vector<MaterialRef> materials_;
};

}  // namespace sk
