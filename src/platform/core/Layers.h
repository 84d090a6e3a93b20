#pragma once
// Layer numbers and names: 0 "Default", 2 "Ignore Raycast", more from content.
#include <string>

namespace sk {

class Layers {
 public:
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  /// Layer number of a name, or -1 when no layer has that name.
  static int NameToLayer(const std::string& name);
  /// Name of a layer number, or "" for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  /// Names a layer (content does this at load); false for a number outside 0..31.
  static bool SetName(int layer, const std::string& name);
  /// Every layer but 2: what ray casts test unless told otherwise.
  static constexpr unsigned kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
  static constexpr unsigned kAll = ~0u;
};

}  // namespace sk
