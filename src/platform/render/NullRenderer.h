#pragma once
// The headless backend: walks every frame's list like the GL backend and
// keeps the counts, but draws nothing and keeps no pixels.
#include "platform/render/RenderBackend.h"

namespace sk {

class NullRenderer : public RenderBackend {
 public:
  bool ReadPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
  const char* name() const override { return "null"; }

 protected:
  bool DrawShadowCaster(const FrameDrawList&, const MeshDraw& d) override {
    return d.material != nullptr;
  }
  bool DrawMesh(const FrameDrawList&, const MeshDraw& d, bool) override {
    return d.material != nullptr;
  }
  bool DrawGround(const FrameDrawList&) override { return true; }
  bool DrawSky(const FrameDrawList&) override { return true; }
  bool DrawBillboards(const FrameDrawList&, const BillboardBatch& b) override {
    return b.count > 0;
  }
  bool DrawRibbon(const FrameDrawList&, const RibbonDraw& r) override { return r.count >= 4; }
  bool DrawUi(const FrameDrawList&, const UiDrawItem& item) override {
    return item.kind == UiDrawItem::Kind::Shape || (item.font && item.glyphCount > 0);
  }
};

}  // namespace sk
