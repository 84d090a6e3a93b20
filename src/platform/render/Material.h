#pragma once
// Surface look of a mesh: colour, glow, shininess and transparency. Materials
// are shared, immutable assets; renderers hold them by pointer and the game
// swaps whole material references, so two materials are the same only when
// they are the same object.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Transform.h"

namespace sk {

/// Shading detail drawn over a material's colour, from its world position.
enum class SurfacePattern : uint8_t { None, Noise, Planks, Bricks };

class Material {
 public:
  std::string name;
  /// Base colour, r, g, b, a in 0..1 (sRGB). Alpha matters only when transparent.
  Vector4 color{0.8f, 0.8f, 0.8f, 1.0f};
  /// Added light that ignores lighting (glowing parts), r, g, b in 0..1.
  Vector3 emission{0.0f};
  /// 0 (dull) .. 1 (mirror-like highlight).
  float smoothness = 0.3f;
  /// 0 (plastic) .. 1 (metal: highlights take the base colour).
  float metallic = 0.0f;
  /// Drawn after opaque meshes, blended by alpha, without writing depth.
  bool transparent = false;
  /// Ignores lights (flat colour plus emission): effects, markers.
  bool unlit = false;
  /// Detail over the colour: soft noise, horizontal boards or brick courses,
  /// one cell per patternScale world units, darkening or lightening by up to
  /// patternStrength (0..1). It fades out with distance before it can alias.
  SurfacePattern pattern = SurfacePattern::None;
  float patternScale = 1.0f;
  float patternStrength = 0.25f;

  /// Parses a material file ({"name", "color", "emission", "smoothness",
  /// "metallic", "transparent", "unlit", "pattern" ("none", "noise",
  /// "planks", "bricks"), "patternScale", "patternStrength"}, all optional
  /// but "color"). Null with
  /// error "<file>: <json path>: expected <what>" on bad input.
  static std::shared_ptr<const Material> FromJson(const std::string& text, const std::string& file,
                                                  std::string& error);
};

using MaterialRef = std::shared_ptr<const Material>;

/// The content loader for material fields: reads and parses a material file.
std::shared_ptr<const Material> LoadMaterial(const std::string& fullPath, std::string& error);

/// A plain light grey material, used where a slot has none.
const MaterialRef& DefaultMaterial();

}  // namespace sk
