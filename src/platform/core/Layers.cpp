/*
 * Maps 32 layer numbers to names through one table shared by the process, seeded with the built-in
 * names and changed by SetName.
 */
#include "platform/core/Layers.h"

#include <array>

namespace sk {

namespace {
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(const std::string& name) {
  // Unnamed layers hold an empty string, so without this check an empty name would match the first
  // of them.
  if (name.empty()) return -1;
  auto& n = Names();
  // If two layers share a name, the lowest number wins.
  for (int i = 0; i < 32; ++i)
    if (n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return "";
  return Names()[static_cast<size_t>(layer)];
}

bool Layers::SetName(int layer, const std::string& name) {
  if (layer < 0 || layer > 31) return false;
  Names()[static_cast<size_t>(layer)] = name;
  return true;
}

}  // namespace sk
