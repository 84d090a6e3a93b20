#pragma once
// The world's rendering: advances particle systems each frame, then builds
// the frame's draw list from the scene and hands it to a backend (GL in a
// window, null when headless). Add one to every world that should look the
// same with and without a window: particles draw from the world's random
// generator, so both runs must simulate them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/RenderBackend.h"

namespace sk {

class FontCache;
class ParticleSystem;

class RenderSystem : public WorldSystem {
 public:
  /// Takes the backend; null means a NullRenderer.
  explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);
  ~RenderSystem() override;

  /// Where the view comes from (default: MainCameraView).
  void SetViewProvider(ViewProvider provider) { viewProvider_ = std::move(provider); }
  /// The fonts text is laid out with (default: FontCache::Shared()).
  void SetFonts(FontCache& fonts) { fonts_ = &fonts; }

  /// Advances every active, enabled particle system by the frame's delta
  /// time, in tree order.
  void OnUpdate() override;
  /// Builds the draw list and renders it (unless drawing is off).
  void OnRender() override;
  /// Off: no draw list is built and nothing is rendered; particles still
  /// advance. For runs that show nothing (headless), where building the list
  /// cost as much as the game itself.
  void SetDrawing(bool on) { drawing_ = on; }
  /// Called in each frame that draws, after its draw list is built and
  /// before the backend draws it (the window shows the previous frame here).
  void SetBeforeDraw(std::function<void()> hook) { beforeDraw_ = std::move(hook); }
  bool drawing() const { return drawing_; }
  /// Awake particle systems announce themselves, so that a frame steps them
  /// without visiting every object.
  void AddParticleSystem(ParticleSystem* ps);
  void RemoveParticleSystem(ParticleSystem* ps);
  /// After every other system: the frame is final when it is drawn.
  int Order() const override { return 1000; }

  /// Writes the last rendered frame to a PNG file (creating its folder),
  /// top row first. False, with a warning logged, when the backend keeps no
  /// pixels, nothing was rendered yet, or the file cannot be written.
  bool CaptureScreenshot(const std::string& path);
  /// As above at multiplier times the screen's width and height: the scene
  /// is drawn again offscreen at that size (the screen layer scaled with it).
  /// 0 and 1 capture the last frame as it is.
  bool CaptureScreenshot(const std::string& path, int multiplier);

  RenderBackend& backend() { return *backend_; }
  /// The draw list of the last frame.
  const FrameDrawList& lastFrame() const { return frame_; }
  long framesRendered() const { return frames_; }

 private:
  std::unique_ptr<RenderBackend> backend_;
  ViewProvider viewProvider_;
  FontCache* fonts_;
  FrameBuilder builder_;
  FrameDrawList frame_;
  long frames_ = 0;
  bool drawing_ = true;
  std::function<void()> beforeDraw_;
  std::vector<ParticleSystem*> particleSystems_;
  // Per frame: the systems due, each with its place in the scene tree.
  struct Due {
    ParticleSystem* ps;
    size_t keyBegin, keyEnd;
  };
  std::vector<Due> due_;
  std::vector<int> keys_;
};

/// CaptureScreenshot on the world's RenderSystem; false (logged) without one.
bool CaptureScreenshot(World& world, const std::string& path);
bool CaptureScreenshot(World& world, const std::string& path, int multiplier);

}  // namespace sk
