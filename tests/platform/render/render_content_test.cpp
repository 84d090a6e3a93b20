// Materials and render components read from content files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/content/ContentLibrary.h"
#include "platform/core/World.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContent.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sk {
namespace {

namespace fs = std::filesystem;

// Every value here is given explicitly except the alpha of the colour: three numbers are accepted
// and the fourth becomes 1.
TEST(MaterialTest, ReadsEveryKey) {
  std::string error;
  auto m = Material::FromJson(R"({"name": "Locked", "color": [1, 0.1, 0.1], "emission": [0.2, 0, 0],
      "smoothness": 0.8, "metallic": 0.5, "transparent": true, "unlit": true,
      "pattern": "planks", "patternScale": 0.5, "patternStrength": 0.3})",
                              "locked.json", error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->name, "Locked");
  EXPECT_EQ(m->color, Vector4(1, 0.1f, 0.1f, 1));
  EXPECT_EQ(m->emission, Vector3(0.2f, 0, 0));
  EXPECT_FLOAT_EQ(m->smoothness, 0.8f);
  EXPECT_FLOAT_EQ(m->metallic, 0.5f);
  EXPECT_TRUE(m->transparent);
  EXPECT_TRUE(m->unlit);
  EXPECT_EQ(m->pattern, SurfacePattern::Planks);
  EXPECT_FLOAT_EQ(m->patternScale, 0.5f);
  EXPECT_FLOAT_EQ(m->patternStrength, 0.3f);
}

// The text is passed in directly, so "m.json" serves only as the name in the message. A message is
// built from that name, the path of the offending key and what was expected there.
TEST(MaterialTest, BadFilesAreRefusedWithThePlaceAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Together the rows fix the rules of the format. The colour is required and takes 3 or 4
  // numbers, while emission takes exactly 3. A number does not pass for a bool, patternScale must
  // be above 0, and an unknown key is an error, so a misspelt "colour" is reported instead of
  // ignored.
  const Case cases[] = {
      {"{", "m.json: /: expected valid JSON"},
      {"[1, 2]", "m.json: /: expected an object with a \"color\""},
      {"{}", "m.json: /color: expected a \"color\" [r, g, b, a]"},
      {R"({"color": [1, 0]})", "m.json: /color: expected an array of 3 or 4 numbers [r, g, b, a]"},
      {R"({"color": [1, 0, "0"]})",
       "m.json: /color: expected an array of 3 or 4 numbers [r, g, b, a]"},
      {R"({"color": [1, 0, 0], "emission": [1, 1, 1, 1]})",
       "m.json: /emission: expected an array of 3 numbers [r, g, b]"},
      {R"({"color": [1, 0, 0], "smoothness": 2})",
       "m.json: /smoothness: expected a number from 0 to 1"},
      {R"({"color": [1, 0, 0], "transparent": 1})",
       "m.json: /transparent: expected a bool (true or false)"},
      {R"({"color": [1, 0, 0], "pattern": "wood"})",
       "m.json: /pattern: expected one of \"none\", \"noise\", \"planks\", \"bricks\""},
      {R"({"color": [1, 0, 0], "patternScale": 0})",
       "m.json: /patternScale: expected a number of world units above 0"},
      {R"({"color": [1, 0, 0], "patternStrength": -0.1})",
       "m.json: /patternStrength: expected a number from 0 to 1"},
      {R"({"color": [1, 0, 0], "colour": [1, 0, 0]})",
       "m.json: /colour: expected one of the keys name, color, emission, smoothness, metallic, "
       "transparent, unlit, pattern, patternScale, patternStrength"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Material::FromJson(c.text, "m.json", error), nullptr) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  // A file that cannot be read has no key to point at, so the message holds only the file name and
  // the reason.
  EXPECT_EQ(LoadMaterial("/nonexistent/m.json", error), nullptr);
  EXPECT_EQ(error, "/nonexistent/m.json: cannot read the file");
}

// A content folder with the render types registered.
class RenderContentTest : public ::testing::Test {
 protected:
  RenderContentTest() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders. Tests within one process share the path, so the folder is emptied first and
    // also removed afterwards.
    root_ = (fs::temp_directory_path() / ("skewer_render_" + std::to_string(getpid()))).string();
    fs::remove_all(root_);
    Write("project.json", R"({"scenes": []})");
    Write("materials/red.json", R"({"color": [1, 0, 0]})");
    Write("materials/blue.json", R"({"color": [0, 0, 1, 0.5], "transparent": true})");
    // The library is built on the folder once the project file and both materials are in it.
    // Templates are written later by the tests, before they load them.
    lib_ = std::make_unique<ContentLibrary>(root_);
    RegisterRenderContent(*lib_);
  }
  ~RenderContentTest() override {
    // With an error code, a failed removal is ignored and does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& path, const std::string& text) {
    const fs::path full = fs::path(root_) / path;
    fs::create_directories(full.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded straight away. Writing to the same path again replaces the old text.
    std::ofstream(full) << text;
  }
  TemplateRef Load(const std::string& path, std::string& error) {
    return lib_->LoadTemplate(path, error);
  }

  std::string root_;
  std::unique_ptr<ContentLibrary> lib_;
  // Declared last and therefore destroyed first, so objects made from a template go before the
  // library that loaded it.
  World world;
};

// One template covers the render components together, because references between objects and
// shared materials only show up in a whole tree. The children are later found by position: Chest
// 0, Barrel 1, Flash 2, Trail 3.
TEST_F(RenderContentTest, ComponentsTakeTheirFieldsAndShareMaterials) {
  Write("templates/figure.json", R"({
    "name": "Figure",
    "components": [
      {"type": "SkinnedMeshRenderer", "materials": ["materials/red.json", null, "materials/red.json"],
       "segments": [
         {"bone": {"ref": "chest"}, "shape": "Capsule", "size": [0.5, 0.9, 0.5], "offset": [0, 0.1, 0], "slot": 2},
         {"bone": {"ref": "head"}, "shape": "Sphere", "size": [0.4, 0.4, 0.4], "rotation": [0, 90, 0]}
       ], "castShadows": false},
      {"type": "RenderSettings", "groundColor": [0.1, 0.2, 0.3], "drawGround": false}
    ],
    "children": [
      {"name": "Chest", "id": "chest", "children": [{"name": "Head", "id": "head"}]},
      {"name": "Barrel", "components": [
        {"type": "MeshRenderer", "shape": "Cylinder", "size": [0.8, 1.2, 0.8], "center": [0, 0.6, 0],
         "materials": ["materials/blue.json"], "enabled": false}]},
      {"name": "Flash", "components": [
        {"type": "Light", "lightType": "Point"},
        {"type": "ParticleSystem", "burstCount": 12, "startLifetime": [0.2, 0.5], "shape": "Sphere",
         "playOnAwake": false, "additive": true}]},
      {"name": "Trail", "components": [
        {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 1, 2]], "endWidth": 0.3, "useWorldSpace": false}]}
    ]})");
  std::string error;
  TemplateRef t = Load("templates/figure.json", error);
  ASSERT_TRUE(t) << error;
  GameObject* root = world.Instantiate(*t);
  auto* smr = root->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(smr);
  ASSERT_EQ(smr->segments.size(), 2u);
  Transform* chest = root->transform()->GetChild(0);
  // The segments name "chest" and "head" before the file reaches the children with those ids, so
  // references must resolve against the whole tree, not just the part already read.
  EXPECT_EQ(smr->segments[0].bone.Get(), chest);
  EXPECT_EQ(smr->segments[1].bone.Get(), chest->GetChild(0));
  EXPECT_EQ(smr->segments[0].mesh, (PrimitiveMesh{PrimitiveShape::Capsule, {0.5f, 0.9f, 0.5f}}));
  EXPECT_EQ(smr->segments[0].materialSlot, 2);
  // The second segment gives no slot and falls back to 0.
  EXPECT_EQ(smr->segments[1].materialSlot, 0);
  // A turn of 90 degrees about y takes +z to +x. Comparing the turned direction avoids comparing
  // quaternions, where q and -q mean the same rotation.
  EXPECT_NEAR(glm::dot(smr->segments[1].rotation * Vector3(0, 0, 1), Vector3(1, 0, 0)), 1.0f,
              1e-5f);
  EXPECT_FALSE(smr->castShadows);
  const auto mats = smr->GetMaterials();
  // The null entry keeps its place in the list. If it were dropped, the third material would move
  // to index 1 and the segment using slot 2 would miss it.
  ASSERT_EQ(mats.size(), 3u);
  EXPECT_EQ(mats[0], mats[2]) << "one file, one material";
  EXPECT_EQ(mats[1], nullptr);
  EXPECT_EQ(mats[0]->color, Vector4(1, 0, 0, 1));
  // An empty slot is drawn with the default material, so callers of MaterialAt get a usable
  // reference even where the list holds null.
  EXPECT_EQ(&smr->MaterialAt(1), DefaultMaterial().get());

  auto* settings = root->GetComponent<RenderSettings>();
  // Three numbers are enough for this colour as well, with alpha filled in as 1.
  EXPECT_EQ(settings->environment.groundColor, Vector4(0.1f, 0.2f, 0.3f, 1));
  EXPECT_FALSE(settings->environment.drawGround);

  auto* barrel = root->transform()->GetChild(1)->gameObject()->GetComponent<MeshRenderer>();
  EXPECT_EQ(barrel->mesh.shape, PrimitiveShape::Cylinder);
  EXPECT_EQ(barrel->center, Vector3(0, 0.6f, 0));
  EXPECT_FALSE(barrel->enabled);
  EXPECT_TRUE(barrel->MaterialAt(0).transparent);

  GameObject* flash = root->transform()->GetChild(2)->gameObject();
  // In the file "type" already names the component, so the kind of light is read from "lightType"
  // although the field is called type.
  EXPECT_EQ(flash->GetComponent<Light>()->type, LightType::Point);
  auto* ps = flash->GetComponent<ParticleSystem>();
  EXPECT_EQ(ps->burstCount, 12);
  EXPECT_EQ(ps->startLifetime, Vector2(0.2f, 0.5f));
  // The same word "Sphere" means a primitive in a mesh segment and an emission shape here. The
  // component decides which list of names applies.
  EXPECT_EQ(ps->shape, ParticleShape::Sphere);
  EXPECT_TRUE(ps->additive);
  EXPECT_FALSE(ps->isPlaying()) << "playOnAwake false";

  auto* line = root->transform()->GetChild(3)->gameObject()->GetComponent<LineRenderer>();
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_FLOAT_EQ(line->endWidth, 0.3f);
  EXPECT_FALSE(line->useWorldSpace);
}

// Messages are searched for fragments, not compared whole, because they begin with the temporary
// folder, whose name changes with the process. Each message must hold both the template's path and
// the fragment of its case.
TEST_F(RenderContentTest, BadValuesNameTheFileAndPath) {
  struct Case {
    const char* component;
    const char* error;  // after "<root>/templates/bad.json: "
  };
  // Some rows expect only a name, such as the missing material file or the unknown id "nobody".
  // The others also fix the path, down to the index of the segment.
  const Case cases[] = {
      {R"({"type": "MeshRenderer", "shape": "Cone"})",
       "/components/0/shape: expected one of \"Box\" \"Sphere\" \"Capsule\" \"Cylinder\" \"Plane\" "
       "\"Quad\""},
      {R"({"type": "MeshRenderer", "materials": ["materials/none.json"]})", "materials/none.json"},
      {R"({"type": "Light", "lightType": "Spot"})", "expected one of \"Directional\" \"Point\""},
      {R"({"type": "SkinnedMeshRenderer", "segments": [{"shape": "Box"}]})",
       "/components/0/segments/0: expected a segment with a \"bone\" reference"},
      {R"({"type": "SkinnedMeshRenderer", "segments": [{"bone": {"ref": "self"}, "slot": -1}]})",
       "/components/0/segments/0/slot: expected a material slot index of 0 or more"},
      {R"({"type": "SkinnedMeshRenderer", "segments": [{"bone": {"ref": "self"}, "bones": 1}]})",
       "/components/0/segments/0/bones: expected one of the segment keys"},
      {R"({"type": "SkinnedMeshRenderer", "segments": [{"bone": {"ref": "nobody"}}]})", "nobody"},
      {R"({"type": "ParticleSystem", "startSpeed": 3})",
       "/components/0/startSpeed: expected an array of 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // A fresh library per case: a template that failed once stays failed.
    lib_ = std::make_unique<ContentLibrary>(root_);
    // The replacement library needs the render types registered again, just as in the constructor.
    RegisterRenderContent(*lib_);
    // The wrapper gives the root the id "self", so rows that refer to it have a valid bone and
    // fail on the key they are meant to test.
    Write("templates/bad.json",
          std::string(R"({"name": "Bad", "id": "self", "components": [)") + c.component + "]}");
    std::string error;
    EXPECT_EQ(Load("templates/bad.json", error), nullptr);
    EXPECT_NE(error.find("templates/bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sk
