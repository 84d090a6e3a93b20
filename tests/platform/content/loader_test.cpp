/*
 * Exercises the content library end to end: JSON text goes in, and live objects, components and
 * references come out. Most tests write files into a ContentDir, load a template through one
 * ContentLibrary, instantiate it in a World and then compare the resulting tree with the JSON by
 * child index. Files have to be written before the library reads them, and project.json before the
 * library is created. Wake order is read from a log shared by the whole process, so the fixture
 * clears it before each test. The last tests need no fixture: they check how the content root is
 * chosen, how paths are normalised, and the content that ships with the program.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/quaternion.hpp>

#include "content_fixture.h"
#include "platform/content/JsonTemplate.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace contenttest;
using sk::GameObject;
using sk::Transform;
using sk::Vector3;

namespace {

// Sets one Probe field of each kind the tests compare: scalars, vectors, an enum, lists,
// references and asset paths. Anchor, Goal and Body become children 0, 1 and 2, and the tests rely
// on those positions.
constexpr const char* kProbeTemplate = R"({
  "name": "Rig", "id": "rig",
  "children": [
    {"name": "Anchor", "id": "anchor", "position": [1, 2, 3]},
    {"name": "Goal", "id": "goal", "components": [{"type": "Target", "hits": 4}]},
    {"name": "Body", "components": [{"type": "Probe",
      "flag": true, "count": -7, "speed": 2.5, "weight": 0.125, "label": "hi",
      "v2": [1, 2], "v3": [3, 4, 5], "colour": [0.25, 0.5, 0.75], "turn": [0, 90, 0],
      "mood": "Angry", "counts": [1, 2, 3],
      "points": [{"ref": "anchor"}, {"ref": "rig"}, null],
      "other": {"ref": "goal"}, "anchor": {"ref": "anchor"}, "target": {"ref": "goal"},
      "prefab": "templates/small.json", "note": "notes/hello.txt"}]}
  ]
})";

// Members are destroyed in reverse order, so the world and its objects go first, then the library,
// then the content folder. Keep that order when adding members.
class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    WakeLog().clear();
    dir.Write("templates/probe.json", kProbeTemplate);
    dir.Write("templates/small.json", R"({"name": "Small"})");
    dir.Write("notes/hello.txt", "hello there\n");
  }
  sk::TemplateRef Load(const std::string& path) {
    // The library is created on the first call, so a test can still add project.json or more
    // templates beforehand. Later calls reuse it, which is what lets a test observe sharing
    // between loads.
    if (!lib) lib = dir.Library();
    std::string error;
    sk::TemplateRef t = lib->LoadTemplate(path, error);
    // This has to be EXPECT, because the ASSERT macros return void and cannot be used in a
    // function with a result. Callers therefore check the returned reference themselves before
    // dereferencing it.
    EXPECT_TRUE(t) << error;
    return t;
  }
  // Searches downwards because the probe template puts its Probe on the Body child, not on the
  // root.
  static Probe* ProbeOf(GameObject* root) { return root->GetComponentInChildren<Probe>(); }

  ContentDir dir;
  std::unique_ptr<sk::ContentLibrary> lib;
  sk::World world;
};

TEST_F(Loader, FieldValuesLandInTheirMembers) {
  auto t = Load("templates/probe.json");
  ASSERT_TRUE(t);
  GameObject* root = world.Instantiate(*t);
  ASSERT_TRUE(root);
  Probe* p = ProbeOf(root);
  ASSERT_TRUE(p);
  Transform* anchor = root->transform()->GetChild(0);
  GameObject* goal = root->transform()->GetChild(1)->gameObject();

  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, -7);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_DOUBLE_EQ(p->weight, 0.125);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->v2, sk::Vector2(1, 2));
  EXPECT_EQ(p->v3, Vector3(3, 4, 5));
  EXPECT_EQ(p->colour, sk::Vector4(0.25f, 0.5f, 0.75f, 1.0f));  // alpha defaults to opaque
  sk::Quaternion yaw90 = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
  // A quaternion and its negation describe the same rotation, so the absolute dot product is
  // compared with 1. Comparing components would fail if the loader produced the opposite sign.
  EXPECT_NEAR(std::abs(glm::dot(p->turn, yaw90)), 1.0f, 1e-5f);
  EXPECT_EQ(p->mood, Mood::Angry);
  EXPECT_THAT(p->counts, ::testing::ElementsAre(1, 2, 3));
  ASSERT_EQ(p->points.size(), 3u);
  // The member's type decides what an id resolves to. Here "anchor" gives a Transform, while
  // "goal" gives a GameObject for other and a Target component for target.
  EXPECT_EQ(p->points[0].Get(), anchor);
  EXPECT_EQ(p->points[1].Get(), root->transform());
  // A null entry keeps its slot as an empty reference, so the list still has three elements.
  EXPECT_FALSE(p->points[2]);
  EXPECT_EQ(p->other.Get(), goal);
  EXPECT_EQ(p->anchor.Get(), anchor);
  EXPECT_EQ(p->target.Get(), goal->GetComponent<Target>());
  EXPECT_EQ(goal->GetComponent<Target>()->hits, 4);
  ASSERT_TRUE(p->prefab);
  EXPECT_EQ(p->prefab->name(), "Small");
  ASSERT_TRUE(p->note);
  // The file on disk ends in a newline, which is not part of the loaded text.
  EXPECT_EQ(p->note->text, "hello there");
  EXPECT_EQ(anchor->localPosition(), Vector3(1, 2, 3));
}

TEST_F(Loader, EachInstantiationResolvesReferencesIntoItsOwnTree) {
  // The counter outlives a single test, so it is zeroed before the load that should raise it to
  // exactly 1.
  NoteLoads() = 0;
  auto t = Load("templates/probe.json");
  ASSERT_TRUE(t);
  GameObject* a = world.Instantiate(*t, Vector3(5, 0, 0), sk::Quaternion(1, 0, 0, 0));
  GameObject* b = world.Instantiate(*t, Vector3(-5, 0, 0), sk::Quaternion(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  ASSERT_NE(a, b);
  Probe* pa = ProbeOf(a);
  Probe* pb = ProbeOf(b);
  // Both trees come from the same template, so a reference resolved once and then reused would
  // make pb point into a's tree.
  EXPECT_EQ(pa->anchor.Get(), a->transform()->GetChild(0));
  EXPECT_EQ(pb->anchor.Get(), b->transform()->GetChild(0));
  EXPECT_EQ(pa->points[1].Get(), a->transform());
  EXPECT_EQ(pb->points[1].Get(), b->transform());
  EXPECT_EQ(pb->target.Get(), b->transform()->GetChild(1)->gameObject()->GetComponent<Target>());
  EXPECT_EQ(a->name, "Rig (Clone)");
  EXPECT_EQ(a->transform()->GetChild(0)->gameObject()->name, "Anchor");  // only the root
  EXPECT_EQ(b->transform()->position(), Vector3(-5, 0, 0));
  // Templates and assets are shared, loaded once.
  EXPECT_EQ(pa->prefab, pb->prefab);
  EXPECT_EQ(pa->note, pb->note);
  EXPECT_EQ(NoteLoads(), 1);
  std::string error;
  // The extra "./" normalises away, so this spelling reaches the template already loaded and
  // returns the same one instead of a second copy.
  EXPECT_EQ(lib->LoadTemplate("templates/./probe.json", error), t);
}

// Separates the three stages: loading and Build leave the wake log empty, and Instantiate fills
// it. The labels are chosen so that the log alone shows the order.
TEST_F(Loader, BuildIsQuietAndInstantiateWakesDepthFirstInSiblingOrder) {
  dir.Write("templates/wake.json", R"({
    "name": "Top", "components": [{"type": "Waker", "label": "top"}],
    "children": [
      {"name": "A", "components": [{"type": "Waker", "label": "a", "peer": {"ref": "b"}},
                                   {"type": "Waker", "label": "a2"}],
       "children": [{"name": "A1", "components": [{"type": "Waker", "label": "a1"}]}]},
      {"name": "Off", "active": false, "components": [{"type": "Waker", "label": "off"}]},
      {"name": "B", "id": "b", "components": [{"type": "Waker", "label": "b"}]}
    ]})");
  auto t = Load("templates/wake.json");
  ASSERT_TRUE(t);
  EXPECT_THAT(WakeLog(), ::testing::IsEmpty());  // validating at load wakes nothing

  // Build keeps the template's plain name; the "(Clone)" suffix appears only through Instantiate.
  // This first tree stays in the world, unwoken, while the second is made.
  GameObject* built = t->Build(world, nullptr);
  ASSERT_TRUE(built);
  EXPECT_EQ(built->name, "Top");
  EXPECT_THAT(WakeLog(), ::testing::IsEmpty());

  // The walk finishes a node's components, then its children, before the next sibling: top, a, a2,
  // a1, b. Off is skipped because it is inactive. The entry "a->B" shows that a could already read
  // its peer's name, although B comes later in the file.
  GameObject* root = world.Instantiate(*t);
  EXPECT_EQ(root->name, "Top (Clone)");
  // References are in place before anything wakes.
  EXPECT_THAT(WakeLog(), ::testing::ElementsAre("top", "a->B", "a2", "a1", "b"));
  GameObject* off = root->transform()->GetChild(1)->gameObject();
  EXPECT_FALSE(off->activeSelf());
  // The skipped component gets its wake here, during activation, without a frame having to run.
  off->SetActive(true);
  EXPECT_EQ(WakeLog().back(), "off");
}

// Covers three levels of nesting: level.json uses enemy.json directly and also through boss.json,
// which is itself an override of enemy.json. The id "hips" is used on purpose in both the enemy
// and the level, to prove that ids are scoped to their file.
TEST_F(Loader, NestedTemplatesBuildInPlaceWithOverridesAndTheirOwnIds) {
  dir.Write("templates/enemy.json", R"({
    "name": "Enemy", "tag": "Enemy", "position": [0, 0, 5], "scale": [1, 1, 1],
    "components": [{"type": "Probe", "anchor": {"ref": "hips"}}],
    "children": [{"name": "Hips", "id": "hips", "tag": "Hips"}]})");
  dir.Write("templates/boss.json",
            R"({"template": "templates/enemy.json", "name": "Boss", "scale": [2, 2, 2]})");
  dir.Write("templates/level.json", R"({
    "name": "Level",
    "children": [
      {"template": "templates/enemy.json", "id": "e1", "name": "Left", "position": [-1, 0, 0],
       "rotation": [0, 180, 0], "layer": "Enemy",
       "components": [{"type": "Target"}], "children": [{"name": "Hat", "id": "hips"}]},
      {"template": "templates/enemy.json", "active": false},
      {"template": "templates/boss.json", "position": [0, 1, 0], "tag": "Boss"},
      {"name": "Spawner", "components": [{"type": "Probe", "target": {"ref": "e1"},
                                          "anchor": {"ref": "hips"}}]}
    ]})");
  auto t = Load("templates/level.json");
  ASSERT_TRUE(t);
  GameObject* level = world.Instantiate(*t);
  ASSERT_TRUE(level);
  Transform* lt = level->transform();
  ASSERT_EQ(lt->childCount(), 4);

  GameObject* left = lt->GetChild(0)->gameObject();
  EXPECT_EQ(left->name, "Left");
  // The node gives no tag, so the template's value stays, while the name, position and layer it
  // does give replace the template's.
  EXPECT_EQ(left->tag, "Enemy");
  EXPECT_EQ(left->layer, 8);
  EXPECT_EQ(left->transform()->localPosition(), Vector3(-1, 0, 0));
  EXPECT_NEAR(left->transform()->localEulerAngles().y, 180.0f, 1e-3f);
  // The template's own parts first, then what the node appends.
  ASSERT_EQ(left->transform()->childCount(), 2);
  EXPECT_EQ(left->transform()->GetChild(0)->gameObject()->name, "Hips");
  EXPECT_EQ(left->transform()->GetChild(1)->gameObject()->name, "Hat");
  ASSERT_EQ(left->components().size(), 3u);  // Transform, Probe, Target
  EXPECT_TRUE(dynamic_cast<Probe*>(left->components()[1].get()));
  EXPECT_TRUE(dynamic_cast<Target*>(left->components()[2].get()));
  // "hips" inside enemy.json is that file's own; the outer "hips" is the Hat.
  EXPECT_EQ(left->GetComponent<Probe>()->anchor.Get(), left->transform()->GetChild(0));

  // This node overrides nothing but active, so name and position are those of enemy.json. Its
  // Probe finds its own Hips, not the one under Left.
  GameObject* second = lt->GetChild(1)->gameObject();
  EXPECT_EQ(second->name, "Enemy");
  EXPECT_EQ(second->transform()->localPosition(), Vector3(0, 0, 5));
  EXPECT_FALSE(second->activeSelf());
  EXPECT_EQ(second->GetComponent<Probe>()->anchor.Get(), second->transform()->GetChild(0));

  GameObject* boss = lt->GetChild(2)->gameObject();
  EXPECT_EQ(boss->name, "Boss");
  EXPECT_EQ(boss->tag, "Boss");
  // Scale and name come from boss.json, position and tag from the node in level.json, so overrides
  // apply in layers with the outermost winning.
  EXPECT_EQ(boss->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(boss->transform()->localPosition(), Vector3(0, 1, 0));

  Probe* spawner = lt->GetChild(3)->gameObject()->GetComponent<Probe>();
  // The id "e1" sits on the node that pulls in the template, and it leads to the Target which that
  // same node appended.
  EXPECT_EQ(spawner->target.Get(), left->GetComponent<Target>());
  // Seen from level.json, "hips" is the Hat at child 1; the Hips at child 0 is hidden inside the
  // nested template.
  EXPECT_EQ(spawner->anchor.Get(), left->transform()->GetChild(1));

  std::string error;
  EXPECT_EQ(lib->LoadTemplate("templates/boss.json", error)->name(), "Boss");
}

TEST_F(Loader, ATemplateMayNameItselfInAField) {
  dir.Write("templates/spawner.json", R"({
    "name": "Spawner", "components": [{"type": "Probe", "prefab": "templates/spawner.json"}]})");
  auto t = Load("templates/spawner.json");
  ASSERT_TRUE(t);
  GameObject* root = world.Instantiate(*t);
  // The field holds the very template that contains it, so loading has to end at the one already
  // in progress rather than load the file again without end.
  EXPECT_EQ(root->GetComponent<Probe>()->prefab, t);
}

TEST_F(Loader, ScenesBuildEveryRootThenWakeThemInFileOrder) {
  dir.Write("project.json", R"({"scenes": ["scenes/menu.json", "scenes/game.json"]})");
  dir.Write("scenes/menu.json", R"({"objects": []})");
  dir.Write("scenes/game.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Waker", "label": "a", "peer": {"ref": "b"}},
                                 {"type": "Probe", "other": {"ref": "b"}}],
     "children": [{"name": "A1", "components": [{"type": "Waker", "label": "a1"}]}]},
    {"name": "B", "id": "b", "components": [{"type": "Waker", "label": "b"}]},
    {"template": "templates/small.json"}
  ]})");
  // Created by hand because this test never calls Load. The scene builder must be installed before
  // the first LoadSceneNow, since that call is what runs it.
  lib = dir.Library();
  lib->InstallSceneBuilder(world);
  // Build indices count from 0 in the order of the "scenes" list, so 1 selects scenes/game.json.
  world.LoadSceneNow(1);
  // Awake already sees references to roots further down the file.
  EXPECT_THAT(WakeLog(), ::testing::ElementsAre("a->B", "a1", "b"));
  ASSERT_EQ(world.roots().size(), 3u);
  GameObject* a = world.roots()[0]->gameObject();
  GameObject* b = world.roots()[1]->gameObject();
  EXPECT_EQ(a->GetComponent<Probe>()->other.Get(), b);
  EXPECT_EQ(world.roots()[2]->gameObject()->name, "Small");  // scene objects keep plain names

  // A Ref rather than the raw pointer, because the reload destroys the object and only a Ref can
  // be asked about it afterwards.
  sk::Ref<GameObject> oldA(a);
  world.LoadSceneNow(1);
  EXPECT_FALSE(oldA);
  EXPECT_EQ(world.roots().size(), 3u);
  // Each load adds three entries and the log is not cleared in between: 3 + 3 = 6.
  EXPECT_EQ(WakeLog().size(), 6u);

  sk::Log::StartCapture();
  // An index past the end logs an error but still unloads the current scene, so the world ends up
  // with no roots.
  world.LoadSceneNow(7);
  sk::Log::StopCapture();
  EXPECT_TRUE(sk::Log::Contains(
      "[error] project.json: /scenes: expected a scene with build index 7 (there are 2)"))
      << (sk::Log::Captured().empty() ? "" : sk::Log::Captured().back());
  EXPECT_TRUE(world.roots().empty());
}

TEST_F(Loader, ProjectOwnsTheUserLayers) {
  dir.Write("project.json", R"({"layers": {"8": "Enemy", "9": "Arrow"}})");
  dir.Write("templates/arrow.json", R"({"name": "Arrow", "layer": "Arrow",
    "children": [{"name": "Shaft", "layer": 3}, {"name": "Plain"}]})");
  GameObject* arrow = world.Instantiate(*Load("templates/arrow.json"));
  EXPECT_EQ(arrow->layer, 9);
  EXPECT_EQ(arrow->transform()->GetChild(0)->gameObject()->layer, 3);
  // Plain names no layer and gets 0; the root's layer 9 is not handed down to children.
  EXPECT_EQ(arrow->transform()->GetChild(1)->gameObject()->layer, 0);
  EXPECT_EQ(sk::Layers::NameToLayer("Arrow"), 9);

  ContentDir other;
  other.Write("project.json", R"({"layers": {"10": "Wall"}})");
  std::string error;
  // The temporary library is gone after this statement, yet the names it set remain, because the
  // layer table is static. Loading the second project drops "Arrow" but leaves the built-in
  // "Ignore Raycast" at 2.
  ASSERT_TRUE(other.Library()->LoadProject(error)) << error;
  EXPECT_EQ(sk::Layers::NameToLayer("Wall"), 10);
  EXPECT_EQ(sk::Layers::NameToLayer("Arrow"), -1);
  EXPECT_EQ(sk::Layers::NameToLayer("Ignore Raycast"), 2);
}

TEST(ContentRoot, CommandLineBeatsEnvironmentBeatsExecutableFolder) {
  const char* saved = std::getenv("SKEWER_CONTENT");
  // Copied into a string because setenv and unsetenv may invalidate the pointer that getenv
  // returned.
  std::string keep = saved ? saved : "";
  setenv("SKEWER_CONTENT", "/from/env", 1);
  EXPECT_EQ(sk::ContentLibrary::FindRoot("/from/options"), "/from/options");
  EXPECT_EQ(sk::ContentLibrary::FindRoot(), "/from/env");
  unsetenv("SKEWER_CONTENT");
  // On Linux this link names the running binary, which gives the expected folder wherever the test
  // was built.
  std::string exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(sk::ContentLibrary::FindRoot(), exeDir + "/content");
  if (saved) setenv("SKEWER_CONTENT", keep.c_str(), 1);
}

TEST(ContentRoot, PathsStayInsideTheContentFolder) {
  struct Row {
    const char* in;
    const char* normal;  // null: refused
  };
  // In the second row the "." and the empty segment drop out and ".." cancels b, leaving
  // templates/a.json. A path that climbs above the root is refused, as are absolute paths and
  // those that name no file.
  const Row rows[] = {{"templates/a.json", "templates/a.json"},
                      {"./templates//b/../a.json", "templates/a.json"},
                      {"../a.json", nullptr},
                      {"templates/../../a.json", nullptr},
                      {"/etc/passwd", nullptr},
                      {"", nullptr},
                      {".", nullptr},
                      {"templates/", nullptr}};
  for (const Row& r : rows) {
    std::string out;
    bool ok = sk::ContentLibrary::NormalizePath(r.in, out);
    EXPECT_EQ(ok, r.normal != nullptr) << r.in;
    // Skips the text comparison when a row that should be refused was accepted; the check above
    // has already reported it, and a null pointer must not be compared with a string.
    if (ok && r.normal) {
      EXPECT_EQ(out, r.normal) << r.in;
    }
  }
}

TEST(ShippedContent, ProjectNamesItsScenesAndLayers) {
  // Uses the real root lookup, so the result depends on SKEWER_CONTENT or on a content folder
  // beside the test binary.
  sk::ContentLibrary lib(sk::ContentLibrary::FindRoot());
  std::string error;
  ASSERT_TRUE(lib.LoadProject(error)) << error;
  EXPECT_THAT(lib.scenes(), ::testing::Contains("scenes/game.json"));
  EXPECT_EQ(sk::Layers::NameToLayer("Enemy"), 8);
}

}  // namespace
