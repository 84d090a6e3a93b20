#pragma once
// Small scenes for the render tests: a world with a camera, boxes and
// materials, and a shared offscreen GL window for the tests that read pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/core/World.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace sk::testing {

inline MaterialRef MakeMaterial(Vector4 color, bool transparent = false) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->transparent = transparent;
  return m;
}

/// An object tagged "MainCamera" with a Camera, at pos looking at target.
inline Camera* AddCamera(World& world, Vector3 pos, Vector3 target) {
  GameObject* go = world.CreateGameObject("Main Camera");
  go->tag = "MainCamera";
  go->transform()->SetPosition(pos);
  go->transform()->LookAt(target);
  return go->AddComponent<Camera>();
}

inline MeshRenderer* AddMesh(World& world, PrimitiveShape shape, Vector3 pos, Vector3 size,
                             MaterialRef material, Transform* parent = nullptr) {
  GameObject* go = world.CreateGameObject("Mesh", parent);
  go->transform()->SetPosition(pos);
  auto* mr = go->AddComponent<MeshRenderer>();
  mr->mesh = {shape, size};
  mr->SetMaterials({std::move(material)});
  return mr;
}

struct Rgba {
  int r, g, b, a;
};

/// A captured frame; x, y in screen pixels from the bottom-left corner.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top
  Rgba At(int x, int y) const {
    const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

/// One hidden offscreen window per test process; GL tests skip without it.
class GlContext {
 public:
  static GlContext& Get() {
    // Never torn down: closing the GL driver at exit unloads code that the
    // leak checker then cannot name, so it would report the driver's own blocks.
    static GlContext* ctx = new GlContext();
    return *ctx;
  }
  bool ok() const { return window_ != nullptr; }
  const std::string& error() const { return error_; }
  Window& window() { return *window_; }

 private:
  GlContext() {
    // Rendering tests need no display: SDL's offscreen driver gives GL through EGL.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "1", 0);
    window_ = Window::Create(Settings(), error_);
  }

 public:
  static WindowSettings Settings() {
    WindowSettings s;
    s.hidden = true;
    s.vsync = false;
    s.width = 180;
    s.height = 320;
    return s;
  }
  std::unique_ptr<Window> window_;
  std::string error_;
};

/// A GL renderer with those settings as the world's render system; null, with
/// the reason as a test failure, when it cannot be made.
inline RenderSystem* AddGlRenderer(World& world, const GlRendererSettings& settings) {
  std::string error;
  auto gl = GlRenderer::Create(settings, error);
  if (!gl) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return world.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
}

/// A world rendered by the GL backend at a small size.
class GlSceneTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 180, kHeight = 320;

 protected:
  void SetUp() override {
    GlContext& ctx = GlContext::Get();
    if (!ctx.ok()) GTEST_SKIP() << "no OpenGL context, GL test skipped: " << ctx.error();
    Screen::SetSize(kWidth, kHeight);
    GlRendererSettings settings;
    settings.present = false;
    render = AddGlRenderer(world, settings);
    ASSERT_NE(render, nullptr);
  }
  void TearDown() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  /// Renders one frame and reads it back.
  Frame RenderFrame() {
    world.Frame(1.0f / 60.0f);
    Frame f;
    EXPECT_TRUE(render->backend().ReadPixels(f.width, f.height, f.rgba));
    return f;
  }

  World world;
  RenderSystem* render = nullptr;
};

}  // namespace sk::testing
