#pragma once
// The OpenGL backend: lit meshes with a soft banded look, a shadow map from
// the sun, sky gradient and ground, soft particle discs, line ribbons and the
// screen layer, drawn into its own (multisampled) buffers and then shown.
// Needs a current OpenGL 3.3 core context (or ES 3.0: the shaders are the
// same apart from their version line). No GL type appears here.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/RenderBackend.h"

namespace sk {

enum class RenderQuality : uint8_t {
  Auto,  ///< Low on software rasterisers (llvmpipe, softpipe, SwiftShader), High elsewhere
  Low,   ///< no multisampling, one filtered shadow tap
  High,  ///< 4x multisampling, four filtered shadow taps
};

struct GlRendererSettings {
  RenderQuality quality = RenderQuality::Auto;
  /// Samples per pixel of the scene; -1 takes the quality's (0 or 1: none).
  int msaaSamples = -1;
  /// Compiles the shaders as OpenGL ES 3.0 (the phone dialect).
  bool esShaders = false;
  /// Copies each finished frame to the window's framebuffer.
  bool present = true;
};

class GlRenderer : public RenderBackend {
 public:
  /// Compiles the shaders and makes the fixed buffers. Null with error (the
  /// compiler's log included) when the context cannot run them.
  static std::unique_ptr<GlRenderer> Create(const GlRendererSettings& settings, std::string& error);
  ~GlRenderer() override;

  bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
  const char* name() const override { return "gl"; }
  bool SetPresenting(bool present) override;
  bool LastFrameOnlyInWindow() const override;
  /// "OpenGL version, renderer" of the current context.
  static std::string ContextDescription();
  /// The quality in use (Auto resolved) and the samples per pixel.
  RenderQuality quality() const;
  int msaaSamples() const;

 protected:
  void BeginFrame(const FrameDrawList& f) override;
  void BeginShadowPass(const FrameDrawList& f) override;
  bool DrawShadowCaster(const FrameDrawList& f, const MeshDraw& d) override;
  int DrawShadowCasters(const FrameDrawList& f) override;
  int DrawOpaqueMeshes(const FrameDrawList& f) override;
  void BeginScenePass(const FrameDrawList& f) override;
  bool GroundFirst(const FrameDrawList& f) const override;
  void ResumeScenePass(const FrameDrawList& f) override;
  bool DrawMesh(const FrameDrawList& f, const MeshDraw& d, bool transparent) override;
  bool DrawGround(const FrameDrawList& f) override;
  bool DrawSky(const FrameDrawList& f) override;
  bool DrawBillboards(const FrameDrawList& f, const BillboardBatch& b) override;
  bool DrawRibbon(const FrameDrawList& f, const RibbonDraw& r) override;
  void BeginUiPass(const FrameDrawList& f) override;
  bool DrawUi(const FrameDrawList& f, const UiDrawItem& item) override;
  void EndFrame(const FrameDrawList& f) override;

 private:
  GlRenderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sk
