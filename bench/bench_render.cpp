// Rendering cost of a level-sized scene: building the draw list (all a
// headless run pays), and whole GL frames at 720 x 1280 under the software
// rasteriser beside a bare clear-and-present frame of the same context.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/core/World.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Ui.h"

namespace {

using namespace sk;

// Each call makes a separate Material, so objects share one only by being handed the same ref.
// BuildLevel calls it three times: one stone material for the floors and walls, one red for the
// cylinders and one for all six figures.
MaterialRef Mat(Vector4 c) {
  auto m = std::make_shared<Material>();
  m->color = c;
  return m;
}

// Three platforms with walls and props, six 14-piece figures, a burst of
// particles and a HUD of about twenty items.
void BuildLevel(World& world) {
  GameObject* cam = world.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(Vector3(0, 4.2f, -9));
  cam->transform()->LookAt(Vector3(0, 1.6f, 6));
  cam->AddComponent<Camera>();
  GameObject* sun = world.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vector3(50, -35, 0));
  sun->AddComponent<Light>()->type = LightType::Directional;
  auto stone = Mat({0.85f, 0.83f, 0.8f, 1}), red = Mat({0.9f, 0.2f, 0.15f, 1});
  auto body = Mat({0.95f, 0.78f, 0.3f, 1});
  auto box = [&](PrimitiveShape s, Vector3 p, Vector3 size, MaterialRef m) {
    GameObject* go = world.CreateGameObject("Prop");
    go->transform()->SetPosition(p);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = {s, size};
    mr->SetMaterials({m});
  };
  for (int i = 0; i < 3; ++i) {
    // Platform centres fall at z = 4, 16 and 28. With a floor 10 deep, the first spans -1 to 9 and
    // the next begins at 11, which leaves a gap of 2. The wall, centred at 9.2 and 0.4 thick,
    // starts just where its floor ends.
    const float z = 4.0f + 12.0f * static_cast<float>(i);
    box(PrimitiveShape::Box, {0, -0.25f, z}, {8, 0.5f, 10}, stone);
    box(PrimitiveShape::Box, {0, 2, z + 5.2f}, {8, 4, 0.4f}, stone);
    for (float x : {-3.0f, 2.5f, 3.4f})
      box(PrimitiveShape::Cylinder, {x, 0.6f, z + 2.5f}, {0.8f, 1.2f, 0.8f}, red);
  }
  for (int e = 0; e < 6; ++e) {
    GameObject* root = world.CreateGameObject("Enemy");
    // Two rows of three: e % 3 picks x from -2.5, 0 and 2.5, and the integer division e / 3 picks
    // the row. Figure 4 stands at x = 0, z = 15, on the second platform; the third has none.
    root->transform()->SetPosition(Vector3(-2.5f + static_cast<float>(e % 3) * 2.5f, 0,
                                           3.0f + 12.0f * static_cast<float>(e / 3)));
    auto* smr = root->AddComponent<SkinnedMeshRenderer>();
    smr->SetMaterials(std::vector<MaterialRef>(15, body));
    for (int b = 0; b < 14; ++b) {
      GameObject* bone = world.CreateGameObject("Bone", root->transform());
      // The position is relative to the figure's root, so moving the root carries all 14 pieces.
      // Piece 7 gets x = 0 and y = 0.2 + 0.98 = 1.18; the top piece, 13, sits at y = 2.02.
      bone->transform()->SetLocalPosition(
          Vector3(static_cast<float>(b % 3 - 1) * 0.3f, 0.2f + 0.14f * static_cast<float>(b), 0));
      smr->segments.push_back(
          {bone->transform(), {PrimitiveShape::Capsule, Vector3(0.2f, 0.5f, 0.2f)}, {}, {}, b});
    }
  }
  GameObject* fx = world.CreateGameObject("Sparks");
  fx->transform()->SetPosition(Vector3(2.5f, 1, 6));
  auto* ps = fx->AddComponent<ParticleSystem>();
  // Looping keeps the emission going however many frames a run takes. At 120 particles a second
  // that live at most 1 s, the load levels off at about 120 or fewer.
  ps->looping = true;
  ps->emissionRate = 120;
  ps->startLifetime = {0.5f, 1.0f};
  ps->additive = true;
  GameObject* canvas = world.CreateGameObject("Canvas");
  for (int i = 0; i < 10; ++i) {
    GameObject* go = world.CreateGameObject("Slot", canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = Vector2(0.5f, 1);
    // The slots run from x = -240 to 228. A step of 52 with a width of 44 leaves 8 between
    // neighbours, so none overlap.
    rt->anchoredPosition = Vector2(-240.0f + 52.0f * static_cast<float>(i), -100);
    rt->sizeDelta = Vector2(44, 44);
    go->AddComponent<Image>()->shape = "circle";
    auto* t = world.CreateGameObject("Num", go->transform())->AddComponent<Text>();
    t->text = std::to_string(i + 1);
    t->fontSize = 22;
  }
}

void BM_DrawListHeadless(benchmark::State& state) {
  Screen::SetSize(720, 1280);
  World world;
  // Made without a renderer argument, so this run needs neither window nor GL context. The world
  // takes ownership; rs stays valid only as long as world does.
  auto* rs = world.AddSystem(std::make_unique<RenderSystem>());
  BuildLevel(world);
  // One whole frame before the timed loop keeps first-frame work out of the figures. The loop then
  // calls OnRender alone, so no simulation step is measured.
  world.Frame(1.0f / 60.0f);
  for (auto _ : state) rs->OnRender();
  state.counters["items"] = rs->backend().stats().drawItems();
}
BENCHMARK(BM_DrawListHeadless)->Unit(benchmark::kMicrosecond);

// One hidden window for the GL benchmarks.
Window* SharedWindow() {
  // The initialiser runs once, on the first call. A failed creation is kept as null too, so later
  // callers get null without another attempt and skip their benchmark.
  static std::unique_ptr<Window> window = [] {
    // Both variables must be set before the window is created, since they are read while the
    // driver starts. The final 0 leaves a value already in the environment alone, so a run can
    // choose its own.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "1", 0);
    WindowSettings s;
    s.hidden = true;
    // With vsync on, SwapBuffers could wait for the display, and the wait would be counted as
    // frame cost.
    s.vsync = false;
    std::string error;
    auto w = Window::Create(s, error);
    if (!w) fprintf(stderr, "bench_render: %s\n", error.c_str());
    return w;
  }();
  return window.get();
}

void BM_GlBareFrame(benchmark::State& state) {
  if (!SharedWindow()) return state.SkipWithError("no GL context");
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.5f, 0.7f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SharedWindow()->SwapBuffers();
    // GL may queue commands and return early. glFinish blocks until they are done, so the work of
    // a frame is counted in its own iteration.
    glFinish();
  }
}
// Wall time is used because rasterising may happen on another thread, which the CPU time of the
// main thread would not show.
BENCHMARK(BM_GlBareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlLevelFrame(benchmark::State& state) {
  if (!SharedWindow()) return state.SkipWithError("no GL context");
  Screen::SetSize(720, 1280);
  GlRendererSettings settings;
  settings.quality = state.range(0) ? RenderQuality::High : RenderQuality::Low;
  std::string error;
  auto gl = GlRenderer::Create(settings, error);
  if (!gl) return state.SkipWithError(error.c_str());
  World world;
  world.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
  BuildLevel(world);
  // Has to follow BuildLevel, which creates the "Sun" this looks up by name. With shadows
  // requested, the light keeps its default setting.
  if (!state.range(1)) world.Find("Sun")->GetComponent<Light>()->shadows = false;
  world.Frame(1.0f / 60.0f);
  for (auto _ : state) {
    // Steps the whole world as well as drawing it, so particles and other updates are part of this
    // time, unlike in BM_DrawListHeadless.
    world.Frame(1.0f / 60.0f);
    SharedWindow()->SwapBuffers();
    glFinish();
  }
  // kIsRate divides the count by the elapsed seconds: 120 iterations in 2 s are shown as 60.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Args: quality (0 Low, 1 High), shadows (0 off, 1 on).
BENCHMARK(BM_GlLevelFrame)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
