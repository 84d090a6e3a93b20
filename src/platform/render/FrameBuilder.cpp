/*
 * Turns the scene into one frame's draw list in two passes. Visit walks the hierarchy, writing UI,
 * particles and ribbons straight to the list but only collecting meshes and point lights. Finish
 * then settles the lights, fits the shadow matrix, and culls and sorts the meshes, which has to
 * wait because the sun may sit anywhere in the hierarchy. Without a view only the UI is produced.
 */
#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Ui.h"

namespace sk {

namespace {

// Length of the longest basis column, which scales a mesh's bounding radius: a scale of (1, 2, 3)
// gives 3. The square root is taken once, after the maximum.
float MaxScale(const Matrix4& m) {
  return std::sqrt(
      std::max({glm::dot(Vector3(m[0]), Vector3(m[0])), glm::dot(Vector3(m[1]), Vector3(m[1])),
                glm::dot(Vector3(m[2]), Vector3(m[2]))}));
}

// Six planes taken from the rows of a view-projection matrix, with normals pointing inwards. A
// point is inside when its distance to each plane is at least 0.
struct Frustum {
  Vector4 planes[6];
  explicit Frustum(const Matrix4& m) {
    const Matrix4 t = glm::transpose(m);  // rows of m
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // Unit normals make the plane distances world units, so that Touches can compare them with a
    // radius.
    for (Vector4& p : planes) p /= glm::length(Vector3(p));
  }
  // Errs towards keeping: a sphere near a corner can pass although it lies outside.
  bool Touches(const Vector3& c, float r) const {
    for (const Vector4& p : planes)
      if (glm::dot(Vector3(p), c) + p.w < -r) return false;
    return true;
  }
};

// The rect an object draws into: its own RectTransform's, else the nearest
// one above it, else the whole screen.
Vector4 RectOf(const GameObject* go, Vector2 screen) {
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt->ScreenRect(screen);
  return Vector4(0.0f, 0.0f, screen.x, screen.y);
}

}  // namespace

// Sun direction and colour keep their old values, which count only while hasSun is set.
void FrameDrawList::Clear() {
  hasView = false;
  environment = Environment{};
  lights.hasSun = false;
  lights.sunShadows = false;
  lights.points.clear();  // keeps its storage for the next frame
  shadowMatrix = Matrix4(1.0f);
  shadowCasters.clear();
  opaque.clear();
  transparent.clear();
  billboards.clear();
  particleBatches.clear();
  ribbonVertices.clear();
  ribbons.clear();
  ui.Clear();
}

void FrameBuilder::Build(World& world, const RenderView* view, Vector2 screenSize, FontCache& fonts,
                         FrameDrawList& out) {
  out.Clear();
  view_ = view;
  screen_ = screenSize;
  fonts_ = &fonts;
  haveSettings_ = false;
  sawSun_ = false;
  candidates_.clear();
  pointLights_.clear();
  out.hasView = view != nullptr;
  if (view)
    out.view = *view;
  else
    out.view.screenSize = screenSize;
  for (Transform* root : world.roots()) Visit(root, 1.0f, out);
  Finish(out);
}

// Depth first, parents before children. An inactive object, or one about to be destroyed, hides
// its whole subtree. Group alphas multiply on the way down: 0.5 inside 0.5 draws at 0.25.
void FrameBuilder::Visit(Transform* t, float groupAlpha, FrameDrawList& out) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy() || go->destroyRequested()) return;
  // The group's alpha covers the object's own drawing too.
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) groupAlpha *= g->alpha;

  for (auto& owned : go->components()) {
    Component* c = owned.get();
    if (!c->enabled) continue;
    if (auto* img = dynamic_cast<Image*>(c)) {
      AppendImage(*img, RectOf(go, screen_), groupAlpha, out.ui, CanvasScaleOf(go, screen_));
    } else if (auto* txt = dynamic_cast<Text*>(c)) {
      AppendText(*txt, RectOf(go, screen_), groupAlpha, *fonts_, out.ui,
                 CanvasScaleOf(go, screen_));
    } else if (!view_) {
      // The branches below need a view, and some read view_ directly, so this test must stay ahead
      // of them.
      continue;
    } else if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      MeshDraw d;
      d.mesh = mr->mesh;
      d.model = mr->MeshMatrix();
      d.material = &mr->MaterialAt(0);
      candidates_.push_back(
          {d, Vector3(d.model[3]), mr->mesh.BoundingRadius() * MaxScale(d.model), mr->castShadows});
    } else if (auto* smr = dynamic_cast<SkinnedMeshRenderer*>(c)) {
      for (const auto& seg : smr->segments) {
        if (!seg.bone) continue;
        MeshDraw d;
        d.mesh = seg.mesh;
        d.model = SkinnedMeshRenderer::SegmentMatrix(seg);
        d.material = &smr->MaterialAt(seg.materialSlot);
        candidates_.push_back({d, Vector3(d.model[3]),
                               seg.mesh.BoundingRadius() * MaxScale(d.model), smr->castShadows});
      }
    } else if (auto* light = dynamic_cast<Light*>(c)) {
      // Lights add up in linear colour (squared sRGB, as the shaders use).
      const Vector3 rgb(light->color);
      // A channel of 0.5 at intensity 2 gives 0.25 * 2 = 0.5. Negative intensity counts as 0.
      const Vector3 color = rgb * rgb * std::max(0.0f, light->intensity);
      if (light->type == LightType::Directional) {
        // The first enabled directional light in walk order becomes the sun. It is marked as seen
        // even at intensity 0, which keeps Finish from adding its default light.
        if (!sawSun_) {
          sawSun_ = true;
          out.lights.hasSun = light->intensity > 0.0f;
          out.lights.sunDirection = glm::normalize(t->forward());
          out.lights.sunColor = color;
          out.lights.sunShadows = light->shadows;
        }
      } else if (light->range > 0.0f && light->intensity > 0.0f) {
        pointLights_.push_back({t->position(), color, light->range});
      }
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
      if (ps->particleCount() == 0) continue;
      BillboardBatch b;
      b.first = static_cast<uint32_t>(out.billboards.size());
      b.additive = ps->additive;
      for (const auto& p : ps->particles())
        out.billboards.push_back({p.position, ps->SizeOf(p), ps->ColorOf(p)});
      b.count = static_cast<uint32_t>(out.billboards.size()) - b.first;
      // The view looks down its negative z axis, so the sign is turned to make depth grow ahead of
      // the eye. The whole batch sorts by its system's position, not by single particles.
      b.depth = -(view_->view * Vector4(t->position(), 1.0f)).z;
      out.particleBatches.push_back(b);
    } else if (auto* line = dynamic_cast<LineRenderer*>(c)) {
      AddLine(*line, out);
    } else if (auto* settings = dynamic_cast<RenderSettings*>(c)) {
      if (!haveSettings_) {
        haveSettings_ = true;
        out.environment = settings->environment;
      }
    }
  }
  for (int i = 0; i < t->childCount(); ++i) Visit(t->GetChild(i), groupAlpha, out);
}

// Builds a strip that faces the eye, with two vertices per point. Lines with fewer than two points
// or no length add nothing, which also keeps the division by total valid.
void FrameBuilder::AddLine(const LineRenderer& line, FrameDrawList& out) {
  const std::vector<Vector3> pts = line.WorldPositions();
  if (pts.size() < 2) return;
  std::vector<float> along(pts.size(), 0.0f);
  for (size_t i = 1; i < pts.size(); ++i)
    along[i] = along[i - 1] + glm::distance(pts[i - 1], pts[i]);
  const float total = along.back();
  if (total <= 1e-6f) return;
  RibbonDraw r;
  r.first = static_cast<uint32_t>(out.ribbonVertices.size());
  Vector3 side(0.0f, 1.0f, 0.0f);
  for (size_t i = 0; i < pts.size(); ++i) {
    // Runs from the previous point to the next, so the strip bends evenly at corners; the end
    // points use their single neighbour.
    const Vector3 tangent = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
    const Vector3 toEye = view_->position - pts[i];
    const Vector3 s = glm::cross(tangent, toEye);
    // Where the strip runs straight at the eye, keep the last good side.
    if (glm::length(s) > 1e-6f) side = glm::normalize(s);
    // Width and colour follow distance, not point count: points at 0, 1 and 4 along the line get
    // 0, 0.25 and 1.
    const float f = along[i] / total;
    const float halfWidth = 0.5f * glm::mix(line.startWidth, line.endWidth, f);
    const Vector4 color = glm::mix(line.startColor, line.endColor, f);
    out.ribbonVertices.push_back({pts[i] - side * halfWidth, color});
    out.ribbonVertices.push_back({pts[i] + side * halfWidth, color});
  }
  r.count = static_cast<uint32_t>(out.ribbonVertices.size()) - r.first;
  out.ribbons.push_back(r);
}

void FrameBuilder::Finish(FrameDrawList& out) {
  if (!view_) return;
  if (!sawSun_) {
    // A scene without a directional light still gets a key light from above
    // and behind the eye; a directional light of intensity 0 turns it off.
    out.lights.hasSun = true;
    out.lights.sunDirection = glm::normalize(Vector3(-0.35f, -0.8f, 0.5f));
    out.lights.sunColor = Vector3(1.0f);
    out.lights.sunShadows = true;
  }
  // The nearest point lights win the few slots the shader has.
  const Vector3 eye = view_->position;
  std::sort(pointLights_.begin(), pointLights_.end(), [&](const auto& a, const auto& b) {
    // Sorted by distance to the edge of the light's range: a light 12 away with range 10 (2) comes
    // before one 5 away with range 1 (4).
    return glm::distance(a.position, eye) - a.range < glm::distance(b.position, eye) - b.range;
  });
  if (pointLights_.size() > LightingData::kMaxPointLights)
    pointLights_.resize(LightingData::kMaxPointLights);
  out.lights.points = pointLights_;

  // Shadows cover a square ahead of the eye, snapped to whole texels so that
  // edges do not crawl as the view moves.
  Matrix4 lightView(1.0f);
  // At least 1, since half is a divisor further down.
  const float half = std::max(1.0f, out.environment.shadowDistance);
  constexpr float kDepth = 150.0f;
  if (out.lights.hasSun && out.lights.sunShadows) {
    // The third row of the view matrix is the eye's backward axis in world space.
    const Vector3 forward = -Vector3(view_->view[0][2], view_->view[1][2], view_->view[2][2]);
    const Vector3 l = out.lights.sunDirection;
    // lookAt breaks down when up is parallel to the view direction, so a nearly vertical sun uses
    // z instead.
    const Vector3 up = std::abs(l.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    lightView = glm::lookAt(Vector3(0.0f), l, up);
    // The light view sits at the world origin, so its texel grid stays put as the eye moves. The
    // centre lies 0.8 * half ahead: with half at 50, that is 40 units.
    Vector3 c = Vector3(lightView * Vector4(eye + forward * (0.8f * half), 1.0f));
    const float texel = 2.0f * half / static_cast<float>(kShadowMapSize);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Near and far are distances along negative z, hence -c.z; the box reaches kDepth to both
    // sides of the centre.
    const Matrix4 proj =
        glm::ortho(c.x - half, c.x + half, c.y - half, c.y + half, -c.z - kDepth, -c.z + kDepth);
    out.shadowMatrix = proj * lightView;
  }

  const Frustum frustum(view_->projection * view_->view);
  for (Candidate& c : candidates_) {
    c.draw.depth = -(view_->view * Vector4(c.center, 1.0f)).z;
    // Tested before the frustum cull, because a mesh outside the view can still throw a shadow
    // into it.
    if (out.lights.sunShadows && out.lights.hasSun && c.castShadows) {
      const Vector3 lc = Vector3(out.shadowMatrix * Vector4(c.center, 1.0f));
      // With half at 50, a radius of 5 becomes 0.1, so a centre at 1.05 still counts as touching
      // the map.
      const float r = c.radius / half;  // ortho clip units per world unit: 1 / half
      if (std::abs(lc.x) <= 1.0f + r && std::abs(lc.y) <= 1.0f + r && !c.draw.material->transparent)
        out.shadowCasters.push_back(c.draw);
    }
    if (!frustum.Touches(c.center, c.radius)) continue;
    (c.draw.material->transparent ? out.transparent : out.opaque).push_back(c.draw);
  }
  // Stable sorts keep walk order for equal depths, so such items do not swap places between
  // frames. Transparent meshes and particles go farthest first because blending needs what lies
  // behind to be drawn already.
  std::stable_sort(out.opaque.begin(), out.opaque.end(),
                   [](const MeshDraw& a, const MeshDraw& b) { return a.depth < b.depth; });
  std::stable_sort(out.transparent.begin(), out.transparent.end(),
                   [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
  std::stable_sort(
      out.particleBatches.begin(), out.particleBatches.end(),
      [](const BillboardBatch& a, const BillboardBatch& b) { return a.depth > b.depth; });
}

}  // namespace sk
