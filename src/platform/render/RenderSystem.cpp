#include "platform/render/RenderSystem.h"

#include <stb_image_write.h>

#include <filesystem>
#include <system_error>

#include "platform/camera/Screen.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Font.h"

namespace sk {

namespace {

void SimulateTree(Transform* t, float dt, Random& rng) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy() || go->destroyRequested()) return;
  for (auto& c : go->components())
    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && ps->enabled) ps->Simulate(dt, rng);
  for (int i = 0; i < t->childCount(); ++i) SimulateTree(t->GetChild(i), dt, rng);
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullRenderer>()),
      viewProvider_(&MainCameraView),
      fonts_(&FontCache::Shared()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::OnUpdate() {
  const float dt = world_->time().deltaTime();
  // Simulating never adds or removes objects, so the roots can be walked in place.
  for (Transform* root : world_->roots()) SimulateTree(root, dt, world_->random());
}

void RenderSystem::OnRender() {
  RenderView view;
  const bool haveView = viewProvider_ && viewProvider_(*world_, view);
  const Vector2 screen =
      haveView ? view.screenSize
               : Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  builder_.Build(*world_, haveView ? &view : nullptr, screen, *fonts_, frame_);
  backend_->Render(frame_);
  ++frames_;
}

namespace {
void ScaleUi(UiDrawList& ui, float k) {
  for (UiDrawItem& item : ui.items) {
    item.rect *= k;
    item.cornerRadius *= k;
    item.offset *= k;
  }
  for (UiGlyphQuad& g : ui.glyphs) g.rect *= k;
}
}  // namespace

bool RenderSystem::CaptureScreenshot(const std::string& path, int multiplier) {
  if (multiplier <= 1) return CaptureScreenshot(path);
  RenderView view;
  const bool haveView = viewProvider_ && viewProvider_(*world_, view);
  const Vector2 screen =
      haveView ? view.screenSize
               : Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // The layout is the screen's; only the pixels are finer.
  FrameDrawList big;
  builder_.Build(*world_, haveView ? &view : nullptr, screen, *fonts_, big);
  const float k = static_cast<float>(multiplier);
  big.view.screenSize = screen * k;
  ScaleUi(big.ui, k);
  const bool presenting = backend_->SetPresenting(false);
  backend_->Render(big);
  backend_->SetPresenting(presenting);
  return CaptureScreenshot(path);
}

bool RenderSystem::CaptureScreenshot(const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!backend_->ReadPixels(w, h, rgba)) {
    Log::Warning("Screenshot: no rendered frame to capture (" + std::string(backend_->name()) +
                 " renderer)");
    return false;
  }
  const std::filesystem::path file(path);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    Log::Warning("Screenshot: cannot write " + path);
    return false;
  }
  return true;
}

bool CaptureScreenshot(World& world, const std::string& path, int multiplier) {
  if (auto* rs = world.GetSystem<RenderSystem>()) return rs->CaptureScreenshot(path, multiplier);
  Log::Warning("Screenshot: the world has no renderer");
  return false;
}

bool CaptureScreenshot(World& world, const std::string& path) {
  if (auto* rs = world.GetSystem<RenderSystem>()) return rs->CaptureScreenshot(path);
  Log::Warning("Screenshot: the world has no renderer");
  return false;
}

}  // namespace sk
