#pragma once
// Content names of the render components and the material loader.
//
//   MeshRenderer         shape, size, center, materials, castShadows, enabled
//   SkinnedMeshRenderer  segments [{bone: {"ref": id}, shape, size, offset,
//                        rotation, slot}], materials, castShadows, enabled
//   Light                lightType ("Directional" | "Point"), color, intensity,
//                        range, shadows, enabled
//   ParticleSystem       every public field of ParticleSystem, by its name
//   LineRenderer         positions, useWorldSpace, startWidth, endWidth,
//                        startColor, endColor, enabled
//   RenderSettings       every public field of RenderSettings, by its name
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/content/FieldCodec.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMesh.h"

namespace sk {

class ComponentRegistry;

template <>
struct EnumTraits<PrimitiveShape> {
  static constexpr std::array<std::pair<const char*, PrimitiveShape>, 6> Values() {
    return {{{"Box", PrimitiveShape::Box},
             {"Sphere", PrimitiveShape::Sphere},
             {"Capsule", PrimitiveShape::Capsule},
             {"Cylinder", PrimitiveShape::Cylinder},
             {"Plane", PrimitiveShape::Plane},
             {"Quad", PrimitiveShape::Quad}}};
  }
};

template <>
struct EnumTraits<LightType> {
  static constexpr std::array<std::pair<const char*, LightType>, 2> Values() {
    return {{{"Directional", LightType::Directional}, {"Point", LightType::Point}}};
  }
};

template <>
struct EnumTraits<ParticleShape> {
  static constexpr std::array<std::pair<const char*, ParticleShape>, 2> Values() {
    return {{{"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere}}};
  }
};

/// Registers the component types listed above.
void RegisterRenderComponents(ComponentRegistry& registry);

/// Registers the material loader for std::shared_ptr<const Material> fields and
/// the render components on a content library (anything with
/// RegisterAssetLoader<A> and components()).
template <class Library>
void RegisterRenderContent(Library& library) {
  library.template RegisterAssetLoader<Material>(
      std::function<std::shared_ptr<const Material>(const std::string&, std::string&)>(
          &LoadMaterial));
  RegisterRenderComponents(library.components());
}

}  // namespace sk
