// Content that breaks a boss level's rules: --check-content names the file
// and the field; a run loads it anyway with one warning.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/ContentSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A copy of the shipped content folder with one file edited.
struct ContentCopy {
  // Copies the whole folder, because the rules tie files together: the quiver's template in the
  // scene, for one, is judged against the level list.
  ContentCopy(const std::string& file, const std::function<void(json&)>& edit) {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer that outlives
    // the call.
    std::string tmpl = (fs::temp_directory_path() / "skewer-rules-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    fs::copy(sk::ContentLibrary::FindRoot(), root, fs::copy_options::recursive);
    json doc = json::parse(std::ifstream(root + "/" + file));
    edit(doc);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a library reads it.
    std::ofstream(root + "/" + file) << doc.dump(1);
  }
  ~ContentCopy() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    fs::remove_all(root, ec);
  }
  // Each call builds a new library, so the run in the test starts without anything that CheckAll
  // left behind.
  std::unique_ptr<sk::ContentLibrary> Library() const {
    auto lib = std::make_unique<sk::ContentLibrary>(root);
    sk::RegisterAllContent(*lib);
    return lib;
  }
  std::string root;
};

const char* const kBoss = "templates/levels/level_5_boss.json";

// Returns a reference into the document, so an edit made through it changes the file that gets
// written. When the name is missing the test is marked failed and the node itself comes back,
// which gives the caller something valid to refer to.
json& Child(json& node, const std::string& name) {
  for (json& c : node["children"])
    if (c.value("name", "") == name) return c;
  ADD_FAILURE() << "no child " << name;
  return node;
}

// Where the player (and with it the quiver) sits in the shipped scene's object list.
int PlayerIndex() {
  const json scene =
      json::parse(std::ifstream(sk::ContentLibrary::FindRoot() + "/scenes/game.json"));
  const json& objects = scene.at("objects");
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].value("name", "") == "Player") return static_cast<int>(i);
  ADD_FAILURE() << "the scene has no Player";
  return 0;
}

// The quiver is found by its place, second in the Player's component list. The expected messages
// name the same place as /components/1, so reordering the components means changing both.
json& Quiver(json& scene) {
  return scene["objects"][static_cast<size_t>(PlayerIndex())]["components"][1];
}

// The expected text is the complete message: it must equal the error from CheckAll and also turn
// up inside one captured log line.
struct RuleCase {
  const char* what;
  const char* file;
  std::function<void(json&)> edit;
  std::string expected;
};

TEST(BossContentRules, CheckContentNamesFileAndFieldAndARunWarnsOnce) {
  const std::string quiver = "scenes/game.json: /objects/" + std::to_string(PlayerIndex()) +
                             "/components/1/explosiveArrowPrefab: expected ";
  // The boss cases find their nodes by name, but their expected paths hold fixed positions:
  // BossPlatform is child 1 of the level and Rear Spawner child 17 of that. Inserting a child
  // ahead of either one changes the expected text.
  const RuleCase cases[] = {
      {"boss platform with BEI but no BEIBehind", kBoss,
       [](json& d) { Child(d, "BossPlatform")["components"][0].erase("BEIBehind"); },
       std::string(kBoss) + ": /children/1/components/0/BEIBehind: expected a rear spawner (a "
                            "BossEnemyInstantiator) whenever BEI is set"},
      {"producing spawner with no template", kBoss,
       [](json& d) {
         Child(Child(d, "BossPlatform"), "Rear Spawner")["components"][0].erase("enemyPrefab");
       },
       std::string(kBoss) +
           ": /children/1/children/17/components/0/enemyPrefab: expected an enemy template, since "
           "this spawner produces enemies"},
      {"producing spawner with a template that is no enemy", kBoss,
       [](json& d) {
         Child(Child(d, "BossPlatform"), "Rear Spawner")["components"][0]["enemyPrefab"] =
             "templates/props/brick.json";
       },
       std::string(kBoss) +
           ": /children/1/children/17/components/0/enemyPrefab: expected a template whose root "
           "carries Enemy and EnemyMove (\"Brick\" does not)"},
      {"boss level with no explosive arrow template", "scenes/game.json",
       [](json& d) { Quiver(d).erase("explosiveArrowPrefab"); },
       quiver + "an explosive arrow template: the level list holds the boss level \"Boss "
                "Fortress\""},
      {"explosive arrow template that holds the impaling arrow", "scenes/game.json",
       [](json& d) { Quiver(d)["explosiveArrowPrefab"] = "templates/arrows/impale_arrow.json"; },
       quiver + "a template whose root carries ExplosiveArrow (\"ImpaleArrow\" does not)"},
  };
  sk::Log::SetQuiet(true);
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    ContentCopy copy(c.file, c.edit);
    std::string error;
    EXPECT_FALSE(copy.Library()->CheckAll(error));
    EXPECT_EQ(error, c.expected);

    // A run: the scene loads (and with it every level template), one warning.
    sk::Log::StartCapture();
    auto lib = copy.Library();
    {
      // The world sits in an inner scope so that it is gone before the warnings are counted and
      // before its library is destroyed.
      sk::World world;
      EXPECT_TRUE(lib->LoadScene(world, 0, error)) << error;
      // Loading again through the same library must not repeat the warning; the count below is
      // still 1 after both loads.
      EXPECT_TRUE(lib->LoadScene(world, 0, error)) << "a reload";
    }
    EXPECT_EQ(sk::Log::CountContaining(c.expected), 1);
    sk::Log::StopCapture();
    sk::Log::ClearCaptured();
  }
  sk::Log::SetQuiet(false);
}

TEST(BossContentRules, TheShippedContentKeepsThem) {
  auto lib = std::make_unique<sk::ContentLibrary>(sk::ContentLibrary::FindRoot());
  sk::RegisterAllContent(*lib);
  std::string error;
  EXPECT_TRUE(lib->CheckAll(error)) << error;
  EXPECT_TRUE(lib->problems().empty());
}

}  // namespace
