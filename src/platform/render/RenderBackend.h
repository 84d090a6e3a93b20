#pragma once
// Where a frame's draw list goes. Render() walks the list in draw order and
// hands each item to the backend's hooks; the GL backend issues GL calls,
// the null backend only counts. Each hook reports whether it drew the item.
#include <cstdint>
#include <vector>

#include "platform/render/DrawList.h"

namespace sk {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  /// Draws one frame: shadow casters, opaque meshes, ground, sky,
  /// transparent meshes, particles, lines, then the screen layer.
  void Render(const FrameDrawList& frame);
  /// Whether the frame draws the sun's shadow map.
  static bool DrawsShadows(const FrameDrawList& frame);
  /// What the last Render drew.
  const RenderStats& stats() const { return stats_; }
  /// The last frame's pixels, RGBA8, rows from the top. False when the
  /// backend keeps no pixels or has drawn nothing yet.
  virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
  virtual const char* name() const = 0;
  /// Whether finished frames go to the window (off for offscreen captures);
  /// returns the previous setting.
  virtual bool SetPresenting(bool /*present*/) { return false; }
  /// Whether the last frame went straight to the window and left nothing for
  /// ReadPixels: drawing it again with presenting off keeps a copy.
  virtual bool LastFrameOnlyInWindow() const { return false; }

 protected:
  virtual void BeginFrame(const FrameDrawList&) {}
  virtual void BeginShadowPass(const FrameDrawList&) {}
  virtual bool DrawShadowCaster(const FrameDrawList&, const MeshDraw&) = 0;
  /// The whole caster list; returns how many were drawn. By default one
  /// DrawShadowCaster each; a backend may batch them.
  virtual int DrawShadowCasters(const FrameDrawList& f);
  virtual void BeginScenePass(const FrameDrawList&) {}
  /// Whether the ground goes before the shadow pass (the scene pass begun
  /// for it, then taken up again with ResumeScenePass): a software
  /// rasteriser shades it while the submitting thread sends the rest.
  virtual bool GroundFirst(const FrameDrawList&) const { return false; }
  virtual void ResumeScenePass(const FrameDrawList&) {}
  virtual bool DrawMesh(const FrameDrawList&, const MeshDraw&, bool transparent) = 0;
  /// The whole opaque list (front to back); returns how many were drawn. By
  /// default one DrawMesh each; a backend may batch them.
  virtual int DrawOpaqueMeshes(const FrameDrawList& f);
  virtual bool DrawGround(const FrameDrawList&) = 0;
  virtual bool DrawSky(const FrameDrawList&) = 0;
  virtual bool DrawBillboards(const FrameDrawList&, const BillboardBatch&) = 0;
  virtual bool DrawRibbon(const FrameDrawList&, const RibbonDraw&) = 0;
  virtual void BeginUiPass(const FrameDrawList&) {}
  virtual bool DrawUi(const FrameDrawList&, const UiDrawItem&) = 0;
  virtual void EndFrame(const FrameDrawList&) {}

 private:
  RenderStats stats_;
};

}  // namespace sk
