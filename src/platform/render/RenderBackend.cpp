/*
 * Walks a frame's draw list in a fixed order, calls the hooks a backend overrides and adds what
 * they report as drawn to a local tally. The shadow pass comes before the meshes, and the UI pass
 * runs with or without a view.
 */
#include "platform/render/RenderBackend.h"

namespace sk {

int RenderBackend::DrawShadowCasters(const FrameDrawList& f) {
  int n = 0;
  for (const MeshDraw& d : f.shadowCasters) n += DrawShadowCaster(f, d);
  return n;
}

int RenderBackend::DrawOpaqueMeshes(const FrameDrawList& f) {
  int n = 0;
  for (const MeshDraw& d : f.opaque) n += DrawMesh(f, d, false);
  return n;
}

bool RenderBackend::DrawsShadows(const FrameDrawList& f) {
  return f.hasView && f.lights.hasSun && f.lights.sunShadows && !f.shadowCasters.empty();
}

void RenderBackend::Render(const FrameDrawList& f) {
  RenderStats s;
  BeginFrame(f);
  if (f.hasView) {
    // Ground first splits the scene pass in two: begun for the ground, then resumed below, even
    // when no shadow pass came between.
    const bool groundFirst = f.environment.drawGround && GroundFirst(f);
    if (groundFirst) {
      BeginScenePass(f);
      s.environment += DrawGround(f);
    }
    if (DrawsShadows(f)) {
      BeginShadowPass(f);
      s.shadowCasters += DrawShadowCasters(f);
    }
    if (groundFirst)
      ResumeScenePass(f);
    else
      BeginScenePass(f);
    s.opaqueMeshes += DrawOpaqueMeshes(f);
    // Otherwise ground and sky after the opaque meshes: hidden pixels fail the depth test early.
    if (f.environment.drawGround && !groundFirst) s.environment += DrawGround(f);
    s.environment += DrawSky(f);
    for (const MeshDraw& d : f.transparent) s.transparentMeshes += DrawMesh(f, d, true);
    for (const BillboardBatch& b : f.particleBatches)
      if (DrawBillboards(f, b)) {
        ++s.particleBatches;
        s.particles += static_cast<int>(b.count);
      }
    for (const RibbonDraw& r : f.ribbons) s.ribbons += DrawRibbon(f, r);
  } else {
    // The scene pass is begun even with nothing to draw in it.
    BeginScenePass(f);
  }
  BeginUiPass(f);
  for (const UiDrawItem& item : f.ui.items) {
    const bool drawn = DrawUi(f, item);
    (item.kind == UiDrawItem::Kind::Text ? s.uiTexts : s.uiShapes) += drawn;
  }
  EndFrame(f);
  // Stored after EndFrame, so stats() still gives the previous frame while the hooks run.
  stats_ = s;
}

}  // namespace sk
