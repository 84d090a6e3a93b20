/*
 * Checks how the shipped game scene is installed in a headless world: which level it plays, that
 * LevelEndings reports an ending once, and that waiting enemies idle out of step. A test builds a
 * GameWorld, installs the scenes into its world, loads scene 0 and then steps frames by hand. The
 * order matters, as the installed builder is what fills the world on the first load and on a
 * reload. Content is loaded once and shared, while the world, data folder and save state are new
 * for each GameWorld.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/ContentSetup.h"
#include "app/GameScenes.h"
#include "app/GameSetup.h"
#include "app/LevelEndings.h"
#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "platform/animation/Animator.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/files/DataFolder.h"
#include "progress/SaveData.h"

namespace sk {
namespace {

namespace fs = std::filesystem;

// The static is filled on the first call and kept for the whole process, so the project is read
// once however many tests ask for it.
ContentLibrary& Content() {
  static std::unique_ptr<ContentLibrary> library = [] {
    auto lib = std::make_unique<ContentLibrary>(ContentLibrary::FindRoot());
    RegisterAllContent(*lib);
    std::string error;
    EXPECT_TRUE(lib->LoadProject(error)) << error;
    return lib;
  }();
  return *library;
}

// The shipped game scene in a headless world with its own data folder.
struct GameWorld {
  GameWorld() {
    std::string tmpl = (fs::temp_directory_path() / "skewer-app-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    // The data folder and the save's class state are set before the world is built, so nothing
    // from an earlier test or from the user's own folder is picked up.
    DataFolder::SetPath(dir);
    SaveData::ResetClassStateForTest();
    Options options;
    options.headless = true;
    options.seed = 5;
    world = std::make_unique<World>();
    BuildWorld(*world, options, dir);
    Log::SetQuiet(true);
  }
  ~GameWorld() {
    // The world goes first, while its data folder is still set and on disk; the folder is reset
    // and deleted only after that.
    world.reset();
    Log::SetQuiet(false);
    SaveData::ResetClassStateForTest();
    DataFolder::Reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The root of the level GameManager created.
  std::string PlayedLevel() const {
    // A level is known by the PlatformManager on its root object. With no such root the result is
    // an empty string, which matches none of the expected names.
    for (Transform* root : world->roots())
      if (root->gameObject()->GetComponent<PlatformManager>()) return root->gameObject()->name;
    return "";
  }

  std::string dir;
  std::unique_ptr<World> world;
};

TemplateRef Load(const std::string& path) {
  std::string error;
  TemplateRef t = Content().LoadTemplate(path, error);
  EXPECT_TRUE(t) << error;
  return t;
}

TEST(GameScenes, AGivenLevelTemplateIsPlayedInEverySceneLoad) {
  struct Case {
    const char* name;
    const char* levelTemplate;
    const char* played;
  };
  // A null levelTemplate installs the scenes without an override; the expected name is then taken
  // from the loaded GameManager's first level.
  const Case cases[] = {
      {"the scene's own levels (its first)", nullptr, nullptr},
      {"the developer's level", "templates/levels/window_test_level.json",
       "Window Test Level (Clone)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld g;
    World& world = *g.world;
    InstallGameScenes(world, Content(), c.levelTemplate ? Load(c.levelTemplate) : nullptr);
    world.LoadSceneNow(0);
    const std::string played =
        c.played ? c.played
                 : world.FindObjectOfType<GameManager>()->levels.at(0)->name() + " (Clone)";
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(g.PlayedLevel(), played);

    // A reload (the panel buttons) brings a fresh GameManager; it gets the same level.
    world.LoadScene(0);
    // LoadScene only asks for the load, unlike LoadSceneNow, so two frames are run to let the
    // scene be replaced and its level appear.
    world.Frame(1.0f / 60.0f);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(world.sceneLoadCount(), 2);
    EXPECT_EQ(g.PlayedLevel(), played);
  }
}

TEST(LevelEndings, EachLevelEndingIsReportedOnceInItsFrame) {
  GameWorld g;
  World& world = *g.world;
  std::vector<bool> endings;
  // The system is added before the scene is loaded and stays in the world through the reload
  // below, so one watcher counts both endings.
  auto* watch =
      world.AddSystem(std::make_unique<LevelEndings>([&](bool won) { endings.push_back(won); }));
  InstallGameScenes(world, Content());
  world.LoadSceneNow(0);
  world.Run(0.5f);
  EXPECT_TRUE(endings.empty()) << "a level in play has not ended";

  world.FindObjectOfType<GameManager>()->Win();
  world.Frame(1.0f / 60.0f);
  ASSERT_EQ(endings, std::vector<bool>{true}) << "reported in the frame of the win";
  // The win state lasts through these three seconds, about 180 frames, so a watcher that reported
  // the state and not the change would add many entries.
  world.Run(3.0f);
  EXPECT_EQ(endings.size(), 1u) << "a won level stays won: no second report";

  world.LoadScene(0);
  world.Run(0.5f);
  EXPECT_EQ(endings.size(), 1u) << "the reloaded level is in play";
  world.FindObjectOfType<GameManager>()->Lost(nullptr);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(endings, (std::vector<bool>{true, false}));
  EXPECT_EQ(watch->endings(), 2);
}

// Level number 1: its second platform's four enemies wait while the first one plays.
TEST(GameScenes, WaitingEnemiesOfLevelOneIdleOutOfStep) {
  GameWorld g;
  World& world = *g.world;
  InstallGameScenes(world, Content(), Load("templates/levels/level_2.json"));
  world.LoadSceneNow(0);
  // Sixty frames make one second of play, time for a start trigger to have taken effect.
  for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);
  std::vector<float> idleTimes;
  for (Enemy* e : world.FindObjectsOfType<Enemy>()) {
    Animator* a = e->anim.Get();
    ASSERT_NE(a, nullptr);
    // The whole part of normalizedTime counts finished loops, so only the fraction is the place
    // within the clip: 2.3 and 0.3 are the same pose.
    if (a->currentStateName() == "Idle") idleTimes.push_back(std::fmod(a->normalizedTime(), 1.0f));
  }
  ASSERT_GE(idleTimes.size(), 4u) << "four enemies wait on the second platform";
  // Each started at its own random point; the start's "idle" trigger must not
  // have put them all back to 0.
  for (size_t i = 0; i < idleTimes.size(); ++i)
    for (size_t j = i + 1; j < idleTimes.size(); ++j)
      EXPECT_GT(std::abs(idleTimes[i] - idleTimes[j]), 1e-3f) << i << " and " << j;
}

}  // namespace
}  // namespace sk
