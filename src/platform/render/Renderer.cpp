/*
 * Looks up a slot's material, testing the range first so a bad index never reaches the list.
 */
#include "platform/render/Renderer.h"

namespace sk {

const Material& Renderer::MaterialAt(int slot) const {
  if (slot >= 0 && slot < materialCount() && materials_[static_cast<size_t>(slot)])
    return *materials_[static_cast<size_t>(slot)];
  return *DefaultMaterial();
}

}  // namespace sk
