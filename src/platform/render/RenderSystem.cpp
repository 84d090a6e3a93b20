/*
 * Steps the world's particle systems on update, then on render builds a draw list and hands it to
 * the backend. The built frame stays in frame_, so a screenshot can draw it again when the window
 * kept the only copy. Larger screenshots build a separate list, scale its pixel sizes and end in
 * the same PNG writer. Without a view, a frame is still built from the screen size.
 */
#include "platform/render/RenderSystem.h"

#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/camera/Screen.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Font.h"

namespace sk {


// A null backend is replaced by NullRenderer, so the methods below use backend_ without a check.
RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullRenderer>()),
      viewProvider_(&MainCameraView),
      fonts_(&FontCache::Shared()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::AddParticleSystem(ParticleSystem* ps) {
  // A system listed twice would be simulated twice per update.
  if (std::find(particleSystems_.begin(), particleSystems_.end(), ps) == particleSystems_.end())
    particleSystems_.push_back(ps);
}

void RenderSystem::RemoveParticleSystem(ParticleSystem* ps) {
  std::erase(particleSystems_, ps);
}

void RenderSystem::OnUpdate() {
  // The systems draw from the game's random numbers, so they step in scene-tree
  // order (roots, then children depth-first, then components on one object),
  // skipping disabled ones and those below an inactive or doomed object.
  due_.clear();
  // One buffer holds the keys of all systems end to end. Due stores index ranges rather than
  // iterators, because growing the buffer would invalidate those.
  keys_.clear();
  for (ParticleSystem* ps : particleSystems_) {
    if (!ps->enabled) continue;
    const GameObject* go = ps->gameObject();
    if (!go->activeInHierarchy()) continue;
    const size_t begin = keys_.size();
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i].get() == ps) keys_.push_back(static_cast<int>(i));
    bool doomed = false;
    // Walks from the object up to its root, adding the position among siblings at each level, so
    // the key comes out backwards. Component 1 on child 0 of root 2 gives 1, 0, 2, which the
    // reverse below turns into 2, 0, 1.
    for (const Transform* t = go->transform(); t && !doomed; t = t->parent()) {
      doomed = t->gameObject()->destroyRequested();
      const auto& siblings = t->parent() ? t->parent()->children() : world_->roots();
      keys_.push_back(static_cast<int>(std::find(siblings.begin(), siblings.end(), t) -
                                       siblings.begin()));
    }
    if (doomed) {
      // Drops the unfinished key, so the next one starts at the same place.
      keys_.resize(begin);
      continue;
    }
    std::reverse(keys_.begin() + static_cast<std::ptrdiff_t>(begin), keys_.end());
    due_.push_back({ps, begin, keys_.size()});
  }
  std::sort(due_.begin(), due_.end(), [this](const Due& a, const Due& b) {
    return std::lexicographical_compare(keys_.begin() + static_cast<std::ptrdiff_t>(a.keyBegin),
                                        keys_.begin() + static_cast<std::ptrdiff_t>(a.keyEnd),
                                        keys_.begin() + static_cast<std::ptrdiff_t>(b.keyBegin),
                                        keys_.begin() + static_cast<std::ptrdiff_t>(b.keyEnd));
  });
  const float dt = world_->time().deltaTime();
  for (const Due& d : due_) d.ps->Simulate(dt, world_->random());
}

void RenderSystem::OnRender() {
  // With drawing off, frame_ and frames_ keep their last values.
  if (!drawing_) return;
  RenderView view;
  const bool haveView = viewProvider_ && viewProvider_(*world_, view);
  const Vector2 screen =
      haveView ? view.screenSize
               : Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  builder_.Build(*world_, haveView ? &view : nullptr, screen, *fonts_, frame_);
  // Runs once the list is complete but before the backend gets it.
  if (beforeDraw_) beforeDraw_();
  backend_->Render(frame_);
  ++frames_;
}

namespace {
// Multiplies the UI's pixel lengths by k: with k = 2, a rect at 100 moves to 200.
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
  // Presenting is off for this draw only, which keeps the enlarged frame out of the window and its
  // pixels readable; the earlier setting is then restored.
  const bool presenting = backend_->SetPresenting(false);
  backend_->Render(big);
  backend_->SetPresenting(presenting);
  return CaptureScreenshot(path);
}

bool RenderSystem::CaptureScreenshot(const std::string& path) {
  // frame_ is filled by OnRender, so there is something to redraw only after a first frame.
  // Redrawing it without a rebuild captures the same moment.
  if (frames_ > 0 && backend_->LastFrameOnlyInWindow()) {
    const bool presenting = backend_->SetPresenting(false);
    backend_->Render(frame_);
    backend_->SetPresenting(presenting);
  }
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!backend_->ReadPixels(w, h, rgba)) {
    Log::Warning("Screenshot: no rendered frame to capture (" + std::string(backend_->name()) +
                 " renderer)");
    return false;
  }
  const std::filesystem::path file(path);
  std::error_code ec;
  // A bare file name has no parent to create. An error in ec is not reported here; if the folder
  // is missing, the write below fails and logs it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Four channels per pixel, so a row is w * 4 bytes; the function returns 0 on failure.
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    Log::Warning("Screenshot: cannot write " + path);
    return false;
  }
  return true;
}

// Finds the world's RenderSystem and forwards to it; a world without one gets a warning and false.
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
