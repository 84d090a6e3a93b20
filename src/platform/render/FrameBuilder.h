#pragma once
// Turns the scene into a frame's draw list: one walk over the active
// objects in tree order, then culling, sorting and the shadow region.
#include <vector>

#include "platform/render/DrawList.h"

namespace sk {

class FontCache;
class World;
class Transform;

class FrameBuilder {
 public:
  /// Side of the square shadow map, texels.
  static constexpr int kShadowMapSize = 1024;

  /// Fills out from the world. With view null only the screen layer is
  /// filled (screenSize gives its size). The first enabled directional light
  /// is the sun; with none, a default white one shines from above and behind
  /// the eye. O(objects + components + items log items).
  void Build(World& world, const RenderView* view, Vector2 screenSize, FontCache& fonts,
             FrameDrawList& out);

 private:
  struct Candidate {
    MeshDraw draw;
    Vector3 center;
    float radius;
    bool castShadows;
  };
  void Visit(Transform* t, float groupAlpha, FrameDrawList& out);
  void AddLine(const class LineRenderer& line, FrameDrawList& out);
  void Finish(FrameDrawList& out);

  const RenderView* view_ = nullptr;
  Vector2 screen_{0.0f};
  FontCache* fonts_ = nullptr;
  bool haveSettings_ = false;
  bool sawSun_ = false;
  std::vector<Candidate> candidates_;
  std::vector<PointLightData> pointLights_;
};

}  // namespace sk
