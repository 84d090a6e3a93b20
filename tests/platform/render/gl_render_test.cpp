// Pixels drawn by the GL backend into an offscreen context.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "platform/render/Light.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Font.h"
#include "platform/ui/Ui.h"
#include "render_fixture.h"
#include "showcase_scene.h"

namespace sk::testing {
namespace {

// Positions written as plain numbers below are pixels of a frame this size, with y counted from
// the bottom row up.
constexpr int kW = GlSceneTest::kWidth, kH = GlSceneTest::kHeight;

// The limits are loose because light and shade change a surface's colour. These tell a clearly red
// or green pixel from sky, ground and grey, and nothing finer.
bool Reddish(Rgba p) { return p.r > 150 && p.g < 90 && p.b < 90; }
bool Greenish(Rgba p) { return p.g > 120 && p.r < 90 && p.b < 90; }
int Brightness(Rgba p) { return p.r + p.g + p.b; }

std::string ShotPath(const std::string& name) {
  return std::string(SKEWER_BINARY_DIR) + "/render_shots/" + name;
}

// A red box at the centre and a green one above it, written to a PNG and read back.
TEST_F(GlSceneTest, ScreenshotShowsTheSceneUpright) {
  AddCamera(world, Vector3(0, 1, -6), Vector3(0, 1, 0));
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 1, 0), Vector3(1),
          MakeMaterial(Vector4(1, 0, 0, 1)));
  // This box is 2.2 units above the point the camera looks at, so a picture saved upside down
  // would show it in the lower half.
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 3.2f, 0), Vector3(1),
          MakeMaterial(Vector4(0, 1, 0, 1)));
  RenderFrame();
  const std::string path = ShotPath("red_box.png");
  // A picture left by an earlier run must not pass for the one this capture should write. The
  // other captures that remove the file first do so for the same reason.
  std::filesystem::remove(path);
  ASSERT_TRUE(render->CaptureScreenshot(path));

  int w = 0, h = 0, n = 0;
  // The last argument asks for four channels whatever the file holds, so a pixel is always four
  // bytes. Rows come from the top, unlike those of a Frame.
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png);
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  auto at = [&](int x, int rowFromTop) {
    const unsigned char* p =
        png +
        (static_cast<size_t>(rowFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  const Rgba centre = at(w / 2, h / 2);
  EXPECT_TRUE(Reddish(centre)) << centre.r << " " << centre.g << " " << centre.b;
  EXPECT_EQ(centre.a, 255);
  // The green box is above the red one on screen, so nearer the PNG's first row.
  int greenTop = 0, greenBottom = 0;
  for (int y = 0; y < h; ++y)
    (Greenish(at(w / 2, y)) ? (y < h / 2 ? greenTop : greenBottom) : y) += 1;
  EXPECT_GT(greenTop, 5);
  EXPECT_EQ(greenBottom, 0);
  EXPECT_FALSE(Reddish(at(2, 2))) << "the corner shows sky";
  stbi_image_free(png);
}

// A capture at multiplier 2 is drawn again at twice the width and height:
// the box's edge is sharp at the finer pixels (not a doubled copy), and the
// frames after it are back at the screen's size.
TEST_F(GlSceneTest, CaptureAtMultiplierTwoRendersTwiceTheSize) {
  AddCamera(world, Vector3(0, 1, -6), Vector3(0, 1, 0));
  AddMesh(world, PrimitiveShape::Sphere, Vector3(0.13f, 1, 0), Vector3(1.5f),
          MakeMaterial(Vector4(1, 0, 0, 1)));
  RenderFrame();
  const std::string path = ShotPath("red_ball_x2.png");
  std::filesystem::remove(path);
  // This draws the scene again instead of enlarging the last frame, so the checks cover both the
  // size of the picture and the detail in it.
  ASSERT_TRUE(render->CaptureScreenshot(path, 2));
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png);
  EXPECT_EQ(w, 2 * kW);
  EXPECT_EQ(h, 2 * kH);
  // An upscaled copy repeats every pixel in pairs; a real render at the
  // finer size has ball edges where neighbours 2k and 2k+1 differ.
  auto red = [&](int x, int y) {
    const unsigned char* p =
        png + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return Reddish(Rgba{p[0], p[1], p[2], 255});
  };
  // Counts the pairs of neighbours, 0 and 1, 2 and 3 and so on, where just one is red. A frame
  // enlarged by repeating pixels would have none.
  int splitPairs = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x + 1 < w; x += 2) splitPairs += red(x, y) != red(x + 1, y);
  EXPECT_GT(splitPairs, 10) << "ball edges fall between two doubled pixels";
  stbi_image_free(png);
  // The capture changes the drawing size for its own use. If it were not put back, this frame
  // would come out at twice the size.
  const Frame after = RenderFrame();
  EXPECT_EQ(after.width, kW);
  EXPECT_EQ(after.height, kH);
  EXPECT_TRUE(Reddish(after.At(kW / 2, kH / 2)));
  // Multipliers 0 and 1 both mean the screen's own size.
  for (int m : {0, 1}) {
    ASSERT_TRUE(render->CaptureScreenshot(path, m));
    png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(png);
    EXPECT_EQ(w, kW) << "multiplier " << m;
    EXPECT_EQ(h, kH) << "multiplier " << m;
    stbi_image_free(png);
  }
}

TEST_F(GlSceneTest, SwappingOneSegmentsMaterialRecoloursOnlyThatSegment) {
  AddCamera(world, Vector3(0, 1, -6), Vector3(0, 1, 0));
  GameObject* root = world.CreateGameObject("Enemy");
  auto* smr = root->AddComponent<SkinnedMeshRenderer>();
  auto white = MakeMaterial(Vector4(0.9f, 0.9f, 0.9f, 1));
  // All fifteen slots start out with one shared material. The segments use only slots 3, 10 and 2,
  // and out of order, so mixing up slot and segment index would show.
  smr->SetMaterials(std::vector<MaterialRef>(15, white));
  const float xs[3] = {-1.2f, 0.0f, 1.2f};
  const int slots[3] = {3, 10, 2};
  for (int i = 0; i < 3; ++i) {
    GameObject* bone = world.CreateGameObject("Bone", root->transform());
    bone->transform()->SetPosition(Vector3(xs[i], 1, 0));
    smr->segments.push_back(
        {bone->transform(), {PrimitiveShape::Box, Vector3(0.8f)}, {}, {}, slots[i]});
  }
  // The bones stand 1.2 units apart, which is about 47 pixels at this distance, so this hits the
  // middle of box i, with box 1 at the centre of the frame.
  auto pixelOf = [](const Frame& f, int i) { return f.At(kW / 2 + (i - 1) * 47, kH / 2); };
  const Frame before = RenderFrame();
  for (int i = 0; i < 3; ++i)
    ASSERT_GT(Brightness(pixelOf(before, i)), 500) << "segment " << i << " is white";

  // The list is a copy. Slot 10 belongs to the middle segment, and its new material must not show
  // until the list is handed back with SetMaterials.
  std::vector<MaterialRef> list = smr->GetMaterials();
  list[10] = MakeMaterial(Vector4(0.9f, 0.1f, 0.1f, 1));
  EXPECT_GT(Brightness(pixelOf(RenderFrame(), 1)), 500) << "editing the copy changes nothing";
  smr->SetMaterials(list);
  const Frame after = RenderFrame();
  EXPECT_TRUE(Reddish(pixelOf(after, 1)));
  // The two outer boxes must keep their exact bytes: nothing about them has changed, so drawing
  // them again gives the same result.
  for (int i : {0, 2}) {
    const Rgba a = pixelOf(before, i), b = pixelOf(after, i);
    EXPECT_EQ(std::make_tuple(a.r, a.g, a.b), std::make_tuple(b.r, b.g, b.b)) << "segment " << i;
  }
}

// The screen layer on a plain view (no camera: the backend clears to the horizon colour).
class GlUiTest : public GlSceneTest {
 protected:
  // Takes the rect as x, y, width and height in pixels from the parent's lower-left corner. The
  // image is returned so that a test can change it between frames.
  Image* AddImage(Vector4 rect, Vector4 color, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject("Image", parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0, 0);
    rt->anchoredPosition = Vector2(rect.x, rect.y);
    rt->sizeDelta = Vector2(rect.z, rect.w);
    auto* img = go->AddComponent<Image>();
    img->color = color;
    return img;
  }
  // The clear colour as it reads back from an 8-bit frame, each channel rounded to the nearest
  // byte. It comes from a default Environment, so the tests follow if that default changes.
  Rgba Background() {
    const Environment env;
    return Rgba{static_cast<int>(std::lround(env.skyHorizonColor.r * 255)),
                static_cast<int>(std::lround(env.skyHorizonColor.g * 255)),
                static_cast<int>(std::lround(env.skyHorizonColor.b * 255)), 255};
  }
  // Alpha is not compared. The default tolerance of 2 leaves room for rounding when colours are
  // blended; pass 0 for pixels nothing may have touched.
  static bool Same(Rgba a, Rgba b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }
};

TEST_F(GlUiTest, CanvasGroupAlphaScalesEverythingBelowIt) {
  GameObject* panel = world.CreateGameObject("Panel");
  auto* group = panel->AddComponent<CanvasGroup>();
  // The group sits on the parent, which has no image of its own. Black adds no colour, so what
  // remains is the background times one minus alpha, which is half of it at 0.5.
  AddImage(Vector4(20, 100, 140, 120), Vector4(0, 0, 0, 1), panel->transform());
  const Rgba bg = Background();
  struct Case {
    float alpha;
    Rgba expected;
  };
  const Case cases[] = {
      {1.0f, {0, 0, 0, 255}},
      {0.5f, {bg.r / 2, bg.g / 2, bg.b / 2, 255}},
      {0.0f, bg},
  };
  for (const Case& c : cases) {
    group->alpha = c.alpha;
    const Rgba p = RenderFrame().At(90, 160);
    EXPECT_TRUE(Same(p, c.expected))
        << "alpha " << c.alpha << ": " << p.r << " " << p.g << " " << p.b;
  }
}

TEST_F(GlUiTest, FilledImageShowsFromTheLeftByItsFillAmount) {
  Image* bar = AddImage(Vector4(40, 150, 100, 20), Vector4(1, 0, 0, 1));
  struct Case {
    bool filled;
    float fill;
    bool left, right;  // red at 25% and at 75% of the width
  };
  // The bar runs from x = 40 to 140, and the samples are at 65 and 115. A fill of 0.5 ends at 90,
  // between the two, and 0.8 ends at 120, just past the second. The last case shows that the
  // amount is ignored unless filled is set.
  const Case cases[] = {{true, 0.5f, true, false},
                        {true, 1.0f, true, true},
                        {true, 0.0f, false, false},
                        {true, 0.8f, true, true},
                        {false, 0.2f, true, true}};
  for (const Case& c : cases) {
    bar->filled = c.filled;
    bar->fillAmount = c.fill;
    const Frame f = RenderFrame();
    EXPECT_EQ(Reddish(f.At(65, 160)), c.left) << "filled " << c.filled << " fill " << c.fill;
    EXPECT_EQ(Reddish(f.At(115, 160)), c.right) << "filled " << c.filled << " fill " << c.fill;
    EXPECT_FALSE(Reddish(f.At(40 + 100 * 0.5f * c.fill + 50 + 2, 172))) << "above the bar";
  }
}

// The screen layer keeps its layout in a capture at a multiplier: each image
// covers the same share of the picture, at twice the pixels.
TEST_F(GlUiTest, CaptureAtMultiplierTwoScalesTheScreenLayerWithIt) {
  AddImage(Vector4(20, 30, 40, 50), Vector4(1, 0, 0, 1));
  RenderFrame();
  const std::string path = ShotPath("ui_x2.png");
  ASSERT_TRUE(render->CaptureScreenshot(path, 2));
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png);
  ASSERT_EQ(w, 2 * kW);
  // Takes y from the bottom, as the layout does, and turns it into a PNG row, which counts from
  // the top.
  auto red = [&](int x, int yFromBottom) {
    const unsigned char* p =
        png + (static_cast<size_t>(h - 1 - yFromBottom) * static_cast<size_t>(w) +
               static_cast<size_t>(x)) *
                  4;
    return Reddish(Rgba{p[0], p[1], p[2], 255});
  };
  // The image covers 20 to 60 by 30 to 80, so at twice the size 40 to 120 by 60 to 160. The four
  // samples lie two or three pixels to either side of those edges.
  EXPECT_TRUE(red(42, 62)) << "the lower-left corner, doubled";
  EXPECT_TRUE(red(117, 157)) << "the upper-right corner, doubled";
  EXPECT_FALSE(red(123, 100)) << "right of the image";
  EXPECT_FALSE(red(80, 163)) << "above the image";
  stbi_image_free(png);
}

TEST_F(GlUiTest, ShapesCoverWhatTheirNamesSay) {
  Image* img = AddImage(Vector4(40, 110, 100, 100), Vector4(1, 0, 0, 1));
  // The corner's arc has its centre at (70, 140). The corner sample is about 39 pixels from there,
  // beyond the radius of 30, so even the rect leaves it bare.
  img->cornerRadius = 30;
  struct Case {
    const char* shape;
    bool centre, corner, arm;  // (90,160); (42,112); (90,205) on the vertical arm
  };
  const Case cases[] = {
      {"rect", true, false, true},  // the rounded corner leaves the very corner out
      {"circle", true, false, true},
      {"ring", false, false, true},
      {"cross", false, false, true},
  };
  for (const Case& c : cases) {
    // The same image is reused with only the shape changed, so any difference between the cases
    // comes from the shape alone.
    img->shape = c.shape;
    const Frame f = RenderFrame();
    EXPECT_EQ(Reddish(f.At(90, 160)), c.centre) << c.shape;
    EXPECT_EQ(Reddish(f.At(42, 112)), c.corner) << c.shape;
    EXPECT_EQ(Reddish(f.At(90, 205)), c.arm) << c.shape;
  }
  img->shape = "rect";
  img->cornerRadius = 0;
  EXPECT_TRUE(Reddish(RenderFrame().At(41, 111))) << "square corners reach the corner";
}

// Square corners on whole pixels take a shortcut past the edge's distance
// sums; it must colour the very pixels the rounded-corner path does.
TEST_F(GlUiTest, ASquareRectOnWholePixelsDrawsWhatTheEdgeMathsDraws) {
  // The rect starts and ends on whole pixels and has no corner radius, which is what the shortcut
  // needs. At an alpha of 0.6, a pixel drawn twice would come out different from one drawn once.
  Image* img = AddImage(Vector4(30, 40, 50, 60), Vector4(0.1f, 0.5f, 0.9f, 0.6f));
  const Frame square = RenderFrame();
  img->cornerRadius = 0.001f;  // too small to show, but not the shortcut
  const Frame rounded = RenderFrame();
  ASSERT_EQ(square.rgba.size(), rounded.rgba.size());
  int worst = 0;
  for (size_t i = 0; i < square.rgba.size(); ++i)
    worst = std::max(worst, std::abs(int(square.rgba[i]) - int(rounded.rgba[i])));
  // The two ways of drawing may round differently, but by no more than one step in any byte of the
  // frame.
  EXPECT_LE(worst, 1);
  const Rgba bg = Background();
  // The rect covers columns 30 to 79 and rows 40 to 99. The pixels just outside must equal the
  // background exactly, so no soft edge may spill over.
  EXPECT_TRUE(Same(square.At(29, 70), bg, 0));
  EXPECT_FALSE(Same(square.At(30, 70), bg));
  EXPECT_FALSE(Same(square.At(79, 99), bg));
  EXPECT_TRUE(Same(square.At(80, 70), bg, 0));
  EXPECT_TRUE(Same(square.At(50, 100), bg, 0));
}

// A big rounded panel draws as a plain inside and four strips of edge maths:
// every pixel must still get what the rounded-box formula gives it once,
// with no seam drawn twice or left out.
TEST_F(GlUiTest, ABigRoundedPanelShowsTheRoundedBoxFormulaEverywhere) {
  // The fractional position puts the edges partway through pixels, so partial coverage is tested
  // too. At half alpha, a seam drawn twice would show as too strong a colour and a gap as bare
  // background.
  const Vector4 rect(20.3f, 30.6f, 110.0f, 70.0f), color(0.9f, 0.2f, 0.1f, 0.5f);
  const float radius = 12.0f;
  Image* img = AddImage(rect, color);
  img->cornerRadius = radius;
  const Frame f = RenderFrame();
  const Rgba bg = Background();
  const Vector2 center(rect.x + 0.5f * rect.z, rect.y + 0.5f * rect.w);
  const Vector2 extent(0.5f * rect.z, 0.5f * rect.w);
  int worst = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // q is measured from the centre of the corner's arc, and d is the distance from the panel's
      // outline, negative inside. For pixel (75, 65), near the middle, q is (-42.8, -22.9) and d
      // is -22.9 - 12 = -34.9, which is fully covered.
      const Vector2 q = glm::abs(Vector2(x + 0.5f, y + 0.5f) - center) - extent + radius;
      const float d = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
      // A filled image's cut at its right edge softens that edge once more.
      const float cut = rect.z - (x + 0.5f - rect.x);
      // Coverage falls from 1 to 0 over the one pixel centred on the outline. Column 20 on the
      // left edge, with d = -0.2, is 0.7 covered. Column 130 on the right has d = 0.2, which gives
      // 0.3, and the cut gives another 0.3, so only 0.09 is left before the colour's alpha.
      const float a = std::clamp(0.5f - d, 0.0f, 1.0f) * std::clamp(cut + 0.5f, 0.0f, 1.0f) * color.a;
      // Ordinary blending in 0 to 255 steps: the panel's colour weighted by a over the background
      // weighted by the rest.
      const auto expect = [&](float c, int under) { return c * a * 255.0f + under * (1.0f - a); };
      const Rgba got = f.At(x, y);
      worst = std::max({worst, int(std::lround(std::abs(got.r - expect(color.r, bg.r)))),
                        int(std::lround(std::abs(got.g - expect(color.g, bg.g)))),
                        int(std::lround(std::abs(got.b - expect(color.b, bg.b))))});
    }
  EXPECT_LE(worst, 2);
}

TEST_F(GlUiTest, TextDrawsInkInItsColour) {
  if (!FontCache::Shared().Get(40.0f)) GTEST_SKIP() << "the interface font is not installed";
  GameObject* go = world.CreateGameObject("Label");
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0, 0);
  rt->anchoredPosition = Vector2(10, 130);
  rt->sizeDelta = Vector2(160, 60);
  auto* text = go->AddComponent<Text>();
  // The empty label comes first to show that the red counted later comes from the glyphs, not from
  // a rect being filled.
  text->text = "";
  text->fontSize = 40;
  text->color = Vector4(1, 0, 0, 1);
  // Counts the red pixels inside the label's rect, 10 to 170 by 130 to 190, and apart from them
  // any outside it, where no glyph may reach.
  auto countInk = [&](const Frame& f) {
    int ink = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (Reddish(f.At(x, y))) (x >= 10 && x < 170 && y >= 130 && y < 190 ? ink : outside) += 1;
    return std::make_pair(ink, outside);
  };
  EXPECT_EQ(countInk(RenderFrame()).first, 0);
  text->text = "177";
  const auto [ink, outside] = countInk(RenderFrame());
  EXPECT_GT(ink, 150);
  EXPECT_EQ(outside, 0);
  // Only the face changes, so the count for the regular one serves as the measure.
  text->bold = true;
  EXPECT_GT(countInk(RenderFrame()).first, ink) << "the bold face has more ink";
}

TEST_F(GlSceneTest, TheSunCastsAShadowAndAPointLightBrightensOnlyWhileOn) {
  AddCamera(world, Vector3(0, 6, -6), Vector3(0, 0, 0));
  GameObject* sun = world.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vector3(90, 0, 0));  // straight down
  sun->AddComponent<Light>()->type = LightType::Directional;
  // The box is one unit thick and centred at y = -0.5, so its top, the floor, is at y = 0, where
  // both sample points lie.
  auto* ground = AddMesh(world, PrimitiveShape::Box, Vector3(0, -0.5f, 0), Vector3(20, 1, 20),
                         MakeMaterial(Vector4(0.7f, 0.7f, 0.7f, 1)));
  (void)ground;
  auto* roof = AddMesh(world, PrimitiveShape::Box, Vector3(-1.5f, 2.0f, 0),
                       Vector3(1.5f, 0.1f, 1.5f), MakeMaterial(Vector4(0.7f, 0.7f, 0.7f, 1)));
  auto* camera = Camera::main(world);
  // The two points mirror each other about the camera's axis, so they look alike once neither is
  // shaded. The line of sight to the shaded one passes the roof's height at z = -2, in front of
  // the roof's edge at z = -0.75, so the sample shows floor and not roof.
  const Vector3 under = camera->WorldToScreenPoint(Vector3(-1.5f, 0, 0));
  const Vector3 open = camera->WorldToScreenPoint(Vector3(1.5f, 0, 0));
  auto sample = [&](const Frame& f, Vector3 p) {
    return Brightness(f.At(static_cast<int>(p.x), static_cast<int>(p.y)));
  };

  const Frame lit = RenderFrame();
  EXPECT_LT(sample(lit, under) + 60, sample(lit, open)) << "the roof shades the floor below it";
  roof->castShadows = false;
  // The scene shades with the map drawn the frame before: the change shows one frame later.
  EXPECT_LT(sample(RenderFrame(), under) + 60, sample(lit, open));
  // This is the second frame since the change, so the shadow is gone. The small allowance covers
  // what still differs between the two spots.
  EXPECT_NEAR(sample(RenderFrame(), under), sample(lit, open), 12);
  roof->castShadows = true;

  GameObject* flash = world.CreateGameObject("Flash");
  flash->transform()->SetPosition(Vector3(1.5f, 0.5f, 0));
  auto* point = flash->AddComponent<Light>();
  point->color = Vector4(1, 0.5f, 0.2f, 1);
  point->intensity = 3.0f;
  point->range = 2.0f;
  // The flash hangs half a unit above the open spot, well within its range of 2. Red is compared
  // because it is the strongest channel of the light's colour.
  const Frame flashOn = RenderFrame();
  EXPECT_GT(flashOn.At(static_cast<int>(open.x), static_cast<int>(open.y)).r,
            lit.At(static_cast<int>(open.x), static_cast<int>(open.y)).r + 10);
  point->enabled = false;
  // The roof is casting again, as it was in the first frame, so with the flash off the open spot
  // must return to exactly the same value.
  EXPECT_EQ(sample(RenderFrame(), open), sample(lit, open)) << "a disabled light adds nothing";
}

// The null backend must see exactly what the GL backend draws.
TEST_F(GlSceneTest, NullAndGlBackendsVisitTheSameItems) {
  World headless;
  // Both worlds start from the same seed and are stepped by the same amounts below. Otherwise
  // anything random in the scene could differ and the counts would not be comparable.
  headless.random().InitState(5);
  world.random().InitState(5);
  auto* null = headless.AddSystem(std::make_unique<RenderSystem>());
  BuildShowcase(world);
  BuildShowcase(headless);
  for (int i = 0; i < 10; ++i) {
    world.Frame(1.0f / 60.0f);
    headless.Frame(1.0f / 60.0f);
  }
  const RenderStats gl = render->backend().stats(), nu = null->backend().stats();
  // Compares all the counts at once. The checks after it make sure the scene held something of
  // each kind, since two empty frames would be equal too.
  EXPECT_EQ(gl, nu);
  EXPECT_GT(gl.shadowCasters, 0);
  EXPECT_GT(gl.opaqueMeshes, 10);
  EXPECT_EQ(gl.environment, 2);
  EXPECT_EQ(gl.particleBatches, 1);
  EXPECT_GT(gl.particles, 30);
  EXPECT_EQ(gl.ribbons, 1);
  EXPECT_GT(gl.uiShapes, 5);
  EXPECT_GT(gl.uiTexts, 3);
  EXPECT_EQ(gl.drawItems(), nu.drawItems());
}

// The phone build compiles the same sources as OpenGL ES 3.0.
TEST_F(GlSceneTest, EsShadersDrawTheSamePixels) {
  Screen::SetSize(kW, kH);
  BuildShowcase(world);
  const Frame core = RenderFrame();
  GlRendererSettings es;
  es.esShaders = true;
  // With presenting off, the frame stays in the backend's own buffers, where ReadPixels can get at
  // it.
  es.present = false;
  World other;
  RenderSystem* rs = AddGlRenderer(other, es);
  // A backend that could not be set up comes back as null, for instance when a shader does not
  // compile, and the test must stop there.
  ASSERT_NE(rs, nullptr);
  BuildShowcase(other);
  other.Frame(1.0f / 60.0f);
  Frame f;
  ASSERT_TRUE(rs->backend().ReadPixels(f.width, f.height, f.rgba));
  ASSERT_EQ(f.rgba.size(), core.rgba.size());
  int off = 0;
  // Counts the bytes that are more than 8 steps apart. Small rounding differences between the two
  // shader versions are accepted, and so are larger ones in fewer than one byte in a thousand.
  for (size_t i = 0; i < f.rgba.size(); ++i) off += std::abs(f.rgba[i] - core.rgba[i]) > 8;
  EXPECT_LT(off, static_cast<int>(f.rgba.size() / 1000)) << "bytes that differ";
}

// Looking up at an empty sky: at high quality the top of the frame shows the
// sky's top colour (the gradient is drawn), at low quality the horizon colour
// the frame is cleared to.
TEST(GlSky, DrawnAtHighQualityClearedToTheHorizonAtLow) {
  GlContext& ctx = GlContext::Get();
  // A machine without a usable GL context skips the test instead of failing it.
  if (!ctx.ok()) GTEST_SKIP() << "no OpenGL context, GL test skipped: " << ctx.error();
  const Environment env;
  // Sums the differences of the three colour channels in 0 to 255 steps, leaving out alpha.
  auto distance = [](Rgba p, const Vector4& c) {
    return std::abs(p.r - c.r * 255.0f) + std::abs(p.g - c.g * 255.0f) +
           std::abs(p.b - c.b * 255.0f);
  };
  for (RenderQuality q : {RenderQuality::High, RenderQuality::Low}) {
    SCOPED_TRACE(q == RenderQuality::High ? "high" : "low");
    Screen::SetSize(kW, kH);
    World world;
    GlRendererSettings settings;
    settings.present = false;
    settings.quality = q;
    RenderSystem* render = AddGlRenderer(world, settings);
    ASSERT_NE(render, nullptr);
    // The view rises 29 units for every 10 ahead, about 71 degrees above the horizon, so nothing
    // but sky is in the middle of the top rows.
    AddCamera(world, Vector3(0, 1, 0), Vector3(0, 30, 10));
    world.Frame(1.0f / 60.0f);
    Frame f;
    ASSERT_TRUE(render->backend().ReadPixels(f.width, f.height, f.rgba));
    const Rgba top = f.At(kW / 2, kH - 2);
    if (q == RenderQuality::High) {
      // The sky is a gradient and this pixel need not lie at its very end, so it only has to be
      // nearer to the top colour. The cleared frame at low quality is one flat colour and can be
      // held to a tight limit.
      EXPECT_LT(distance(top, env.skyTopColor), distance(top, env.skyHorizonColor));
    } else {
      EXPECT_LT(distance(top, env.skyHorizonColor), 6.0f);
    }
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }
}

// At low quality a frame for the window is drawn straight into it (no copy);
// a screenshot then draws the frame again offscreen and matches the window.
// High quality keeps its own buffers, read back directly.
TEST(GlWindowFrame, LowQualityDrawsIntoTheWindowAndScreenshotsStillMatchIt) {
  GlContext& ctx = GlContext::Get();
  if (!ctx.ok()) GTEST_SKIP() << "no OpenGL context, GL test skipped: " << ctx.error();
  for (RenderQuality q : {RenderQuality::Low, RenderQuality::High}) {
    SCOPED_TRACE(q == RenderQuality::High ? "high" : "low");
    Screen::SetSize(kW, kH);
    World world;
    GlRendererSettings settings;
    // Presenting is left at its default here, unlike in the sky test, because the window itself is
    // what is being tested.
    settings.quality = q;
    RenderSystem* render = AddGlRenderer(world, settings);
    ASSERT_NE(render, nullptr);
    BuildShowcase(world);
    world.Frame(1.0f / 60.0f);
    world.Frame(1.0f / 60.0f);
    Frame f;
    if (q == RenderQuality::High) {
      EXPECT_FALSE(render->backend().LastFrameOnlyInWindow());
      EXPECT_TRUE(render->backend().ReadPixels(f.width, f.height, f.rgba));
      // High quality can be read back from its own buffers, so there is no window to compare and
      // the rest of the loop is for low quality.
      continue;
    }
    ASSERT_TRUE(render->backend().LastFrameOnlyInWindow());
    // The backend has no copy of its own for this frame, so it must report failure rather than
    // hand back old pixels.
    EXPECT_FALSE(render->backend().ReadPixels(f.width, f.height, f.rgba));
    // The window's back buffer, rows from the bottom, before any swap.
    std::vector<uint8_t> shown(static_cast<size_t>(kW) * kH * 4);
    // Framebuffer 0 is the window's. It is read before the screenshot is taken, because the
    // capture draws again and the comparison needs the frame as the window got it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows are packed with no padding, which the buffer's size of width times height times 4
    // relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    const std::string path = ShotPath("window_frame_low.png");
    ASSERT_TRUE(render->CaptureScreenshot(path));
    int w = 0, h = 0, n = 0;
    uint8_t* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(png);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    int off = 0, lit = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 3; ++c) {
          const uint8_t a = shown[(static_cast<size_t>(y) * kW + x) * 4 + c];
          // The window's rows start at the bottom and the PNG's at the top, so row y is compared
          // with row kH - 1 - y.
          const uint8_t b = png[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4 + c];
          off += std::abs(a - b) > 8;
          lit += a > 0;
        }
    stbi_image_free(png);
    // There are three channels to a pixel, so more than a third of them must be above zero.
    // Without this, two black pictures would match and pass.
    EXPECT_GT(lit, kW * kH) << "the window holds a drawn frame";
    // The limit is one channel in a thousand that is off by more than 8.
    EXPECT_LT(off, kW * kH * 3 / 1000) << "channels that differ";
  }
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

// Leaves a picture of the whole showcase for someone to look at. The only thing checked is that
// the capture succeeds, so a change in how the scene looks will not fail here.
TEST_F(GlSceneTest, ShowcaseForTheEye) {
  Screen::SetSize(360, 640);
  BuildShowcase(world);
  // The scene runs for a quarter of a second before the capture, so the picture shows it under way
  // and not in its very first frame.
  world.Run(0.25f);
  RenderFrame();
  EXPECT_TRUE(render->CaptureScreenshot(ShotPath("showcase.png")));
}

}  // namespace
}  // namespace sk::testing
