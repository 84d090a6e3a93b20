// What the render system hands its backend, seen through the null backend.
#include <gtest/gtest.h>

#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Font.h"
#include "platform/ui/Ui.h"
#include "render_fixture.h"

namespace sk::testing {
namespace {

// Each test fills its own world, calls Draw() and compares the returned lists with numbers worked
// out by hand. The eye sits at z = -10 and looks at the origin along +z, so an object on the axis
// has depth z + 10.
class FrameBuilderTest : public ::testing::Test {
 protected:
  FrameBuilderTest() {
    Screen::SetSize(400, 800);
    render = world.AddSystem(std::make_unique<RenderSystem>());
    camera = AddCamera(world, Vector3(0, 0, -10), Vector3(0, 0, 0));
  }
  // The screen size is static and outlives the fixture, so it is put back for the tests that run
  // next.
  ~FrameBuilderTest() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }
  // Steps the world once, which makes the render system collect a new frame, and returns a
  // reference to that frame, not a copy. Read what you need from it before the next call.
  const FrameDrawList& Draw() {
    world.Frame(1.0f / 60.0f);
    return render->lastFrame();
  }
  // With both anchors and the pivot at zero, pos is the offset of the image's lower-left corner
  // from its parent's, and size is the full size, since coinciding anchors add nothing to
  // sizeDelta.
  GameObject* AddImage(Vector2 pos, Vector2 size, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject("Image", parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = Vector2(0, 0);
    rt->pivot = Vector2(0, 0);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    go->AddComponent<Image>();
    return go;
  }
  World world;
  RenderSystem* render;
  Camera* camera;
  MaterialRef grey = MakeMaterial(Vector4(0.5f, 0.5f, 0.5f, 1));
};

TEST_F(FrameBuilderTest, OnlyVisibleEnabledMeshesAreDrawnNearestFirst) {
  // The three boxes are added at depths 15, 10 and 12, so a list left in order of creation would
  // fail the sorting check. Together with the big sphere below they make the four opaque draws.
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, 5), Vector3(1), grey);
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, 0), Vector3(1), grey);
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, 2), Vector3(1), grey);
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, -20), Vector3(1), grey);  // behind the eye
  AddMesh(world, PrimitiveShape::Box, Vector3(50, 0, 0), Vector3(1), grey);   // off to the side
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 1, 0), Vector3(1), grey)->enabled = false;
  AddMesh(world, PrimitiveShape::Box, Vector3(0, -1, 0), Vector3(1), grey)
      ->gameObject()
      ->SetActive(false);
  // Big enough to reach into view from off screen.
  AddMesh(world, PrimitiveShape::Sphere, Vector3(6, 0, 0), Vector3(8), grey);
  auto glass = MakeMaterial(Vector4(1, 1, 1, 0.5f), true);
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 2, 1), Vector3(1), glass);
  // The farther pane is added last but must be drawn first, because blending needs whatever lies
  // behind a pane to be in the picture already.
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 2, 8), Vector3(1), glass);

  const FrameDrawList& f = Draw();
  ASSERT_EQ(f.opaque.size(), 4u);
  // Equal depths are allowed, so the order between two meshes at the same depth is left open.
  for (size_t i = 1; i < f.opaque.size(); ++i) EXPECT_LE(f.opaque[i - 1].depth, f.opaque[i].depth);
  ASSERT_EQ(f.transparent.size(), 2u);
  EXPECT_GT(f.transparent[0].depth, f.transparent[1].depth) << "farthest glass first";
  EXPECT_EQ(render->backend().stats().opaqueMeshes, 4);
  EXPECT_EQ(render->backend().stats().transparentMeshes, 2);
  EXPECT_EQ(render->backend().stats().environment, 2) << "ground and sky";
}

TEST_F(FrameBuilderTest, SegmentsFollowTheirBonesTakeTheirSlotAndVanishWithThem) {
  GameObject* root = world.CreateGameObject("Enemy");
  auto* smr = root->AddComponent<SkinnedMeshRenderer>();
  std::vector<Transform*> bones;
  std::vector<MaterialRef> slots;
  for (int i = 0; i < 3; ++i) {
    GameObject* b = world.CreateGameObject("Bone", root->transform());
    // The bones stand at x = 0, 1 and 2 under the root. With the root raised to y = 1 further down
    // and the segment offset of 0.25, the segments should appear at y = 1.25.
    b->transform()->SetLocalPosition(Vector3(static_cast<float>(i), 0, 0));
    bones.push_back(b->transform());
    slots.push_back(MakeMaterial(Vector4(0.1f * static_cast<float>(i), 0, 0, 1)));
    SkinnedMeshRenderer::Segment s;
    s.bone = b->transform();
    s.mesh = {PrimitiveShape::Box, Vector3(0.5f)};
    s.offset = Vector3(0, 0.25f, 0);
    // Slots run against the segment order: segment 0 takes slot 2 and segment 2 takes slot 0. A
    // renderer that used the segment's index instead of its slot would give those two the wrong
    // material.
    s.materialSlot = 2 - i;
    smr->segments.push_back(s);
  }
  // Only slots 0 to 2 exist, so slot 9 has to fall back to the default material instead of
  // dropping the segment. Without an offset it sits exactly on the first bone, at (0, 1, 0).
  smr->segments.push_back(
      {bones[0], {PrimitiveShape::Sphere, Vector3(0.2f)}, {}, {}, 9});  // no such slot
  smr->SetMaterials(slots);
  // The root moves after the segments are set up, so they are only found in the right place if
  // their bones' world positions are read when the frame is built.
  root->transform()->SetPosition(Vector3(0, 1, 0));

  const FrameDrawList& f = Draw();
  ASSERT_EQ(f.opaque.size(), 4u);
  // Looks a draw up by its world position, the fourth column of its model matrix, because the list
  // is sorted by depth and its order says nothing about which segment is which. Gives null when
  // nothing is within 0.0001 of the point.
  auto find = [&](Vector3 at) -> const MeshDraw* {
    for (const MeshDraw& d : f.opaque)
      if (glm::distance(Vector3(d.model[3]), at) < 1e-4f) return &d;
    return nullptr;
  };
  for (int i = 0; i < 3; ++i) {
    const MeshDraw* d = find(Vector3(static_cast<float>(i), 1.25f, 0));
    ASSERT_TRUE(d) << "segment " << i << " sits on its bone, moved by its offset";
    EXPECT_EQ(d->material, slots[static_cast<size_t>(2 - i)].get());
  }
  EXPECT_EQ(find(Vector3(0, 1, 0))->material, DefaultMaterial().get());

  // One of the four segments hangs on this bone, so three draws remain. The test leaves the
  // segment in the renderer's list, so it is up to the frame builder to pass over it.
  world.Destroy(bones[1]->gameObject());
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Draw().opaque.size(), 3u) << "the segment of a destroyed bone is skipped";
}

TEST_F(FrameBuilderTest, LightsTheSunAndTheNearestPointLights) {
  GameObject* sun = world.CreateGameObject("Sun");
  // Turning 90 degrees about x points the light's forward axis straight down, which is the
  // direction of (0, -1, 0) expected below.
  sun->transform()->SetEulerAngles(Vector3(90, 0, 0));
  auto* dir = sun->AddComponent<Light>();
  dir->type = LightType::Directional;
  dir->color = Vector4(0.5f, 1, 1, 1);
  dir->intensity = 2.0f;
  std::vector<Light*> points;
  for (int i = 0; i < 10; ++i) {
    GameObject* go = world.CreateGameObject("Flash");
    // The lights stand at z = -10, -5, 0 and so on up to 35, so their distance from the eye grows
    // by 5 with each index.
    go->transform()->SetPosition(Vector3(0, 0, static_cast<float>(i) * 5.0f - 10.0f));
    auto* l = go->AddComponent<Light>();
    l->range = 2.0f;
    points.push_back(l);
  }
  // Nine lights stay on, one more than the eight a frame takes. The one at z = 35 is dropped and
  // the farthest kept stands at z = 30, hence the limit of 31 below.
  points[0]->enabled = false;  // nearest of all, but off

  const FrameDrawList& f = Draw();
  EXPECT_TRUE(f.lights.hasSun);
  EXPECT_NEAR(f.lights.sunDirection.y, -1.0f, 1e-5f);
  EXPECT_NEAR(f.lights.sunColor.x, 0.5f, 1e-5f) << "0.5 squared times 2";
  ASSERT_EQ(f.lights.points.size(), 8u);
  for (const PointLightData& p : f.lights.points)
    EXPECT_LT(p.position.z, 31.0f) << "the farthest is left out";
  // The nearest light still on is at z = -5. The disabled one at z = -10 would come first in a
  // nearest-first list and fail this.
  EXPECT_GT(f.lights.points.front().position.z, -6.0f) << "the disabled light is left out";

  // A disabled sun and a dark one are different cases: with no enabled directional light the frame
  // gets a default sun, but an enabled one of zero intensity means the scene wants none, and no
  // default takes its place.
  dir->enabled = false;
  const LightingData& fallback = Draw().lights;
  EXPECT_TRUE(fallback.hasSun) << "a scene without a sun gets a default one";
  EXPECT_GT(fallback.sunDirection.z, 0.0f) << "shining away from the eye";
  dir->enabled = true;
  dir->intensity = 0.0f;
  EXPECT_FALSE(Draw().lights.hasSun) << "a dark sun is no sun";
}

TEST_F(FrameBuilderTest, ShadowCastersIncludeMeshesOutOfViewButNotThoseFarAway) {
  GameObject* sun = world.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vector3(60, 0, 0));
  sun->AddComponent<Light>()->type = LightType::Directional;
  // Of the four boxes two cast: this one, and the one 30 units up, which the eye can't see but
  // whose shadow could still fall into view. The third is too far away and the fourth has casting
  // turned off.
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, 5), Vector3(1), grey);
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 30, 5), Vector3(1), grey);   // above the view
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, 300), Vector3(1), grey);  // beyond the shadows
  AddMesh(world, PrimitiveShape::Box, Vector3(1, 0, 5), Vector3(1), grey)->castShadows = false;
  const FrameDrawList& f = Draw();
  EXPECT_EQ(f.shadowCasters.size(), 2u);
  EXPECT_EQ(render->backend().stats().shadowCasters, 2);
  // The light's own switch empties the whole list, although two meshes still have casting turned
  // on.
  sun->GetComponent<Light>()->shadows = false;
  EXPECT_TRUE(Draw().shadowCasters.empty());
  EXPECT_EQ(render->backend().stats().shadowCasters, 0);
}

TEST_F(FrameBuilderTest, ScreenLayerKeepsTreeOrderAndMultipliesGroupAlpha) {
  // Seven images are made and three should be drawn: the panel, the one inside it and the last.
  // The other four each have a reason to be left out, and no item is kept for them, not even an
  // invisible one.
  GameObject* panel = AddImage(Vector2(10, 20), Vector2(100, 50));
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = AddImage(Vector2(5, 5), Vector2(20, 10), panel->transform());
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  inner->GetComponent<Image>()->color = Vector4(1, 0, 0, 0.8f);
  GameObject* hiddenGroup = AddImage(Vector2(0, 0), Vector2(10, 10));
  // Zero alpha on a group removes the image on the same object and everything below it, so the
  // child added next must vanish too.
  hiddenGroup->AddComponent<CanvasGroup>()->alpha = 0.0f;
  AddImage(Vector2(0, 0), Vector2(10, 10), hiddenGroup->transform());
  AddImage(Vector2(0, 0), Vector2(10, 10))->SetActive(false);
  GameObject* empty = AddImage(Vector2(0, 0), Vector2(10, 10));
  // A fill amount of zero leaves nothing to draw, but it only counts while filled is set.
  empty->GetComponent<Image>()->filled = true;
  empty->GetComponent<Image>()->fillAmount = 0.0f;
  GameObject* last = AddImage(Vector2(300, 700), Vector2(40, 40));

  const UiDrawList& ui = Draw().ui;
  ASSERT_EQ(ui.items.size(), 3u);
  EXPECT_EQ(ui.items[0].rect, Vector4(10, 20, 100, 50));
  EXPECT_FLOAT_EQ(ui.items[0].color.a, 0.5f);
  EXPECT_EQ(ui.items[1].rect, Vector4(15, 25, 20, 10)) << "placed inside its parent";
  // Both groups apply, 0.5 times 0.5, and then the image's own alpha: 0.8 times 0.25 is 0.2.
  EXPECT_FLOAT_EQ(ui.items[1].color.a, 0.8f * 0.25f);
  EXPECT_EQ(ui.items[2].rect, Vector4(300, 700, 40, 40));
  (void)last;
}

TEST_F(FrameBuilderTest, TextIsLaidOutInsideItsRectByAlignment) {
  // The lookup gives null where the font can't be loaded. Without glyphs there is nothing to
  // measure, so the test is skipped, not failed.
  if (!FontCache::Shared().Get(32.0f)) GTEST_SKIP() << "the interface font is not installed";
  struct Case {
    const char* alignment;
    float left, right;  // ink bounds expected within the 400 px wide rect at x = 0
  };
  // The label is expected to be less than 200 px wide, so each alignment has its own 200 px
  // window, and the left and right windows do not overlap.
  for (const Case& c : {Case{"left", 0, 200}, Case{"center", 100, 300}, Case{"right", 200, 400}}) {
    SCOPED_TRACE(c.alignment);
    World w;
    auto* rs = w.AddSystem(std::make_unique<RenderSystem>());
    GameObject* go = w.CreateGameObject("Label");
    auto* rt = go->AddComponent<RectTransform>();
    // The anchors span the screen's whole width and sizeDelta.x adds nothing, so the rect is 400
    // px wide. Both anchors are at the bottom in y, so the height is the 100 of sizeDelta and the
    // middle lies at y = 50.
    rt->anchorMin = Vector2(0, 0);
    rt->anchorMax = Vector2(1, 0);
    rt->pivot = Vector2(0, 0);
    rt->sizeDelta = Vector2(0, 100);
    auto* text = go->AddComponent<Text>();
    text->text = "Level 12";
    text->fontSize = 32;
    text->alignment = c.alignment;
    w.Frame(1.0f / 60.0f);
    const UiDrawList& ui = rs->lastFrame().ui;
    ASSERT_EQ(ui.items.size(), 1u);
    ASSERT_EQ(ui.items[0].glyphCount, 7u) << "one quad per visible glyph, none for the space";
    // The bounds start inside out, so the first glyph replaces all four. A glyph's rect holds x,
    // y, width and height, which is why the far edges are sums.
    float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
    for (uint32_t i = 0; i < ui.items[0].glyphCount; ++i) {
      const Vector4& r = ui.glyphs[ui.items[0].firstGlyph + i].rect;
      lo = std::min(lo, r.x);
      hi = std::max(hi, r.x + r.z);
      bottom = std::min(bottom, r.y);
      top = std::max(top, r.y + r.w);
    }
    EXPECT_GE(lo, c.left - 1.0f);
    EXPECT_LE(hi, c.right + 1.0f);
    // The window checks alone would also pass if all glyphs were piled on one spot, so the line of
    // text must have some width as well.
    EXPECT_GT(hi - lo, 100.0f);
    EXPECT_NEAR(0.5f * (bottom + top), 50.0f, 6.0f) << "centred vertically";
  }
}

TEST_F(FrameBuilderTest, ATextShadowIsTheSameGlyphsMovedAndDrawnFirst) {
  if (!FontCache::Shared().Get(24.0f)) GTEST_SKIP() << "the interface font is not installed";
  GameObject* go = world.CreateGameObject("Label");
  go->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* text = go->AddComponent<Text>();
  text->text = "57";
  text->fontSize = 24;
  text->color = Vector4(1, 1, 1, 1);
  text->shadowColor = Vector4(0, 0, 0, 0.6f);
  text->shadowOffset = Vector2(3, -3);
  const UiDrawList& ui = Draw().ui;
  ASSERT_EQ(ui.items.size(), 2u);
  const UiDrawItem &shadow = ui.items[0], &label = ui.items[1];
  // Both items point at the same range of glyphs and differ only in offset and colour. That is why
  // two texts are counted below while the list holds just the two glyphs of "57".
  EXPECT_EQ(shadow.firstGlyph, label.firstGlyph);
  EXPECT_EQ(shadow.glyphCount, 2u);
  EXPECT_EQ(shadow.offset, Vector2(3, -3));
  EXPECT_EQ(label.offset, Vector2(0, 0));
  // The group fades the shadow as it does the label: 0.6 times 0.5.
  EXPECT_FLOAT_EQ(shadow.color.a, 0.3f);
  EXPECT_EQ(ui.glyphs.size(), 2u) << "the shadow adds no glyphs";
  EXPECT_EQ(render->backend().stats().uiTexts, 2);
}

TEST_F(FrameBuilderTest, WithoutACameraOnlyTheScreenLayerIsDrawn) {
  camera->gameObject()->SetActive(false);
  // This box would be in view if the camera were active. The single draw item counted below is the
  // image, so without a view the ground and sky are left out too.
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, 5), Vector3(1), grey);
  AddImage(Vector2(0, 0), Vector2(10, 10));
  const FrameDrawList& f = Draw();
  EXPECT_FALSE(f.hasView);
  EXPECT_TRUE(f.opaque.empty());
  EXPECT_EQ(render->backend().stats().drawItems(), 1);
  // The screen layer is placed in pixels, so the screen size must be filled in even when there is
  // no view.
  EXPECT_EQ(f.view.screenSize, Vector2(400, 800));
}

TEST_F(FrameBuilderTest, ATaggedObjectWithoutACameraStillGivesAView) {
  // Only the component is switched off here, and the object with the tag has no camera at all, so
  // the view must come from the tagged object's transform. Unrotated at z = -10, it sees the box
  // at depth 10 and has the other one behind it.
  camera->enabled = false;
  GameObject* eye = world.CreateGameObject("Eye");
  eye->tag = "MainCamera";
  eye->transform()->SetPosition(Vector3(0, 0, -10));
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, 0), Vector3(1), grey);
  AddMesh(world, PrimitiveShape::Box, Vector3(0, 0, -20), Vector3(1), grey);
  const FrameDrawList& f = Draw();
  EXPECT_TRUE(f.hasView);
  ASSERT_EQ(f.opaque.size(), 1u) << "looking along +z";
  EXPECT_NEAR(f.opaque[0].depth, 10.0f, 1e-4f);
}

TEST_F(FrameBuilderTest, LinesBecomeRibbonsFacingTheEye) {
  GameObject* go = world.CreateGameObject("Trail");
  auto* line = go->AddComponent<LineRenderer>();
  line->positions = {Vector3(-2, 0, 0), Vector3(0, 0, 0), Vector3(2, 0, 0)};
  line->startWidth = 0.2f;
  line->endWidth = 0.6f;
  line->startColor = Vector4(1, 0, 0, 1);
  line->endColor = Vector4(0, 0, 1, 1);
  // A line needs two points to have a direction, so a single point must give no ribbon at all.
  auto* single = world.CreateGameObject("Dot")->AddComponent<LineRenderer>();
  single->positions = {Vector3(0)};
  const FrameDrawList& f = Draw();
  ASSERT_EQ(f.ribbons.size(), 1u);
  // Each point gives two vertices, one on either side of the line, so three points make six, and
  // v[2] and v[3] belong to the middle one.
  ASSERT_EQ(f.ribbons[0].count, 6u);
  const auto& v = f.ribbonVertices;
  // The eye looks along +z, so the ribbon spreads along y, by half the width each side.
  EXPECT_NEAR(std::abs(v[0].position.y - v[1].position.y), 0.2f, 1e-5f);
  // The points are evenly spaced, so the middle one is halfway along: its width is the mean of 0.2
  // and 0.6, and its colour below is the mean of red and blue.
  EXPECT_NEAR(std::abs(v[2].position.y - v[3].position.y), 0.4f, 1e-5f);
  EXPECT_NEAR(std::abs(v[4].position.y - v[5].position.y), 0.6f, 1e-5f);
  EXPECT_NEAR(v[2].position.z, 0.0f, 1e-5f);
  EXPECT_EQ(v[2].color, Vector4(0.5f, 0, 0.5f, 1));
}

}  // namespace
}  // namespace sk::testing
