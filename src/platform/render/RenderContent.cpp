/*
 * Maps the names used in content files to members of the render components, so that JSON values
 * can be read into them. RegisterRenderComponents adds each type to the registry and binds its
 * names: Field for a member of the component itself, Custom with a small reader where the value is
 * nested, inherited or needs a setter. The helper templates hold bindings that several types or
 * fields share, and the readers pass failure back as false.
 */
#include "platform/render/RenderContent.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sk {

namespace {

using nlohmann::json;

// Component::enabled lives on the base class, which Field cannot name.
template <class T>
void AddEnabled(ComponentTypeBuilder<T>& b) {
  // The lambda reaches the inherited member through an object of type T, so one helper serves each
  // component type that has it.
  b.Custom("enabled", "bool", [](T& c, const json& v, LoadContext& ctx) {
    return FieldCodec<bool>::Read(c.enabled, v, ctx);
  });
}

// Binds castShadows as well as the materials, for both mesh renderer types.
template <class T>
void AddMaterials(ComponentTypeBuilder<T>& b) {
  b.Custom("materials", FieldCodec<std::vector<MaterialRef>>::TypeName(),
           [](T& r, const json& v, LoadContext& ctx) {
             // Read into a local list first: a failed read leaves the renderer's materials as they
             // were, and a good one goes through SetMaterials.
             std::vector<MaterialRef> list;
             if (!FieldCodec<std::vector<MaterialRef>>::Read(list, v, ctx)) return false;
             r.SetMaterials(std::move(list));
             return true;
           });
  b.Custom("castShadows", "bool", [](T& r, const json& v, LoadContext& ctx) {
    return FieldCodec<bool>::Read(r.castShadows, v, ctx);
  });
}

// Binds one member of the nested Environment. M is deduced from the member pointer, bool for
// drawGround or float for groundHeight, so the type name and the codec cannot disagree. The
// pointer is captured by value, because the reader is used after this call has returned.
template <class M>
void AddEnvironment(ComponentTypeBuilder<RenderSettings>& b, const char* name,
                    M Environment::*member) {
  b.Custom(name, FieldCodec<M>::TypeName(),
           [member](RenderSettings& s, const json& v, LoadContext& ctx) {
             return FieldCodec<M>::Read(s.environment.*member, v, ctx);
           });
}

// Fills one segment from a JSON object. Only bone is required; an absent key leaves that member at
// its default, and an unknown key is an error, so a misspelt name does not pass silently. On
// failure the segment may already be partly filled.
bool ReadSegment(SkinnedMeshRenderer::Segment& s, const json& v, LoadContext& ctx) {
  if (!v.is_object()) return ctx.Fail("a segment {\"bone\", \"shape\", \"size\", ...}");
  if (!v.contains("bone")) return ctx.Fail("a segment with a \"bone\" reference");
  for (auto& [key, value] : v.items()) {
    // The key stays pushed while its value is read, so a Fail inside happens with that key as
    // context. ok is tested after Pop to keep the two calls paired on failure too.
    ctx.Push(key);
    bool ok = true;
    if (key == "bone")
      ok = FieldCodec<Ref<Transform>>::Read(s.bone, value, ctx);
    else if (key == "shape")
      ok = FieldCodec<PrimitiveShape>::Read(s.mesh.shape, value, ctx);
    else if (key == "size")
      ok = FieldCodec<Vector3>::Read(s.mesh.size, value, ctx);
    else if (key == "offset")
      ok = FieldCodec<Vector3>::Read(s.offset, value, ctx);
    else if (key == "rotation")
      ok = FieldCodec<Quaternion>::Read(s.rotation, value, ctx);
    else if (key == "slot") {
      ok = FieldCodec<int>::Read(s.materialSlot, value, ctx);
      // The codec accepts any int, so the lower bound is checked here: 0 passes, -1 fails.
      if (ok && s.materialSlot < 0) ok = ctx.Fail("a material slot index of 0 or more");
    } else {
      ok = ctx.Fail("one of the segment keys bone, shape, size, offset, rotation, slot");
    }
    ctx.Pop();
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// The helpers take the builder by non-const reference, so it needs a name; the blocks let each
// type reuse b.
void RegisterRenderComponents(ComponentRegistry& r) {
  {
    auto b = r.Add<MeshRenderer>("MeshRenderer");
    // Shape and size sit inside the mesh member, so they need readers of their own; center belongs
    // to the component and can use Field.
    b.Custom("shape", FieldCodec<PrimitiveShape>::TypeName(),
             [](MeshRenderer& m, const json& v, LoadContext& ctx) {
               return FieldCodec<PrimitiveShape>::Read(m.mesh.shape, v, ctx);
             })
        .Custom("size", FieldCodec<Vector3>::TypeName(),
                [](MeshRenderer& m, const json& v, LoadContext& ctx) {
                  return FieldCodec<Vector3>::Read(m.mesh.size, v, ctx);
                })
        .Field("center", &MeshRenderer::center);
    AddMaterials(b);
    AddEnabled(b);
  }
  {
    auto b = r.Add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    b.Custom("segments", "list of segments {bone, shape, size, offset, rotation, slot}",
             [](SkinnedMeshRenderer& m, const json& v, LoadContext& ctx) {
               if (!v.is_array()) return ctx.Fail("an array of segments");
               // Sized once: bone references point into the list until resolved.
               m.segments.assign(v.size(), SkinnedMeshRenderer::Segment{});
               for (size_t i = 0; i < v.size(); ++i) {
                 // The index is pushed around ReadSegment, which pushes the key in turn: a bad
                 // size in the third segment fails under 2, then size. Reading stops at the first
                 // bad segment.
                 ctx.Push(i);
                 const bool ok = ReadSegment(m.segments[i], v[i], ctx);
                 ctx.Pop();
                 if (!ok) return false;
               }
               return true;
             });
    AddMaterials(b);
    AddEnabled(b);
  }
  // These are all direct members and no helper is applied, so the calls chain on the returned
  // builder without a name.
  r.Add<BlobShadow>("BlobShadow")
      .Field("target", &BlobShadow::target)
      .Field("restHeight", &BlobShadow::restHeight)
      .Field("shrinkPerUnit", &BlobShadow::shrinkPerUnit)
      .Field("fadePerUnit", &BlobShadow::fadePerUnit)
      .Field("growWhenLow", &BlobShadow::growWhenLow);
  {
    auto b = r.Add<Light>("Light");
    // The content name is lightType though the member is type. The strings are independent of the
    // C++ names, so renaming a member does not change what content files must say.
    b.Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("shadows", &Light::shadows);
    AddEnabled(b);
  }
  {
    auto b = r.Add<ParticleSystem>("ParticleSystem");
    using P = ParticleSystem;
    // Fields are listed by hand: a new member of ParticleSystem can be set from content only once
    // it has a line here.
    b.Field("duration", &P::duration)
        .Field("looping", &P::looping)
        .Field("playOnAwake", &P::playOnAwake)
        .Field("burstCount", &P::burstCount)
        .Field("emissionRate", &P::emissionRate)
        .Field("startLifetime", &P::startLifetime)
        .Field("startSpeed", &P::startSpeed)
        .Field("startSize", &P::startSize)
        .Field("startColor", &P::startColor)
        .Field("endColor", &P::endColor)
        .Field("startSizeFactor", &P::startSizeFactor)
        .Field("endSizeFactor", &P::endSizeFactor)
        .Field("gravity", &P::gravity)
        .Field("drag", &P::drag)
        .Field("shape", &P::shape)
        .Field("shapeAngle", &P::shapeAngle)
        .Field("shapeRadius", &P::shapeRadius)
        .Field("additive", &P::additive)
        .Field("maxParticles", &P::maxParticles);
    AddEnabled(b);
  }
  {
    auto b = r.Add<LineRenderer>("LineRenderer");
    b.Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
    AddEnabled(b);
  }
  {
    auto b = r.Add<RenderSettings>("RenderSettings");
    // Content gives these names directly on RenderSettings, with no environment level between.
    AddEnvironment(b, "skyTopColor", &Environment::skyTopColor);
    AddEnvironment(b, "skyHorizonColor", &Environment::skyHorizonColor);
    AddEnvironment(b, "skyBottomColor", &Environment::skyBottomColor);
    AddEnvironment(b, "ambientSkyColor", &Environment::ambientSkyColor);
    AddEnvironment(b, "ambientGroundColor", &Environment::ambientGroundColor);
    AddEnvironment(b, "drawGround", &Environment::drawGround);
    AddEnvironment(b, "groundHeight", &Environment::groundHeight);
    AddEnvironment(b, "groundColor", &Environment::groundColor);
    AddEnvironment(b, "fogDistance", &Environment::fogDistance);
    AddEnvironment(b, "shadowDistance", &Environment::shadowDistance);
  }
}

}  // namespace sk
