// The level content as shipped, and content the loader must refuse.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/ContentSetup.h"
#include "game_scene.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Ui.h"
#include "progress/UIManager.h"

namespace fs = std::filesystem;
using namespace sk;
using namespace leveltest;

namespace {

// Runs the shipped scene for three seconds and expects a started level and a log without warnings,
// then feeds the loader malformed components and expects each to be refused. The first test starts
// the log capture before the scene is built and reads it after the scene is gone, so loading and
// teardown are covered too. The second works in a temporary content folder of its own and goes
// through the library alone, with no scene.
TEST(LevelContent, TheShippedSceneRunsItsLevelWithoutWarnings) {
  Log::SetQuiet(true);
  Log::StartCapture();
  {
    GameScene s({});
    // The condition is never true, so the full three seconds are run.
    s.RunUntil([] { return false; }, 3.0);
    ASSERT_FALSE(s.gm()->levels.empty());
    EXPECT_TRUE(s.world.Find(s.gm()->levels[0]->name() + " (Clone)"));
    EXPECT_EQ(s.Events(), std::vector<std::string>{"LEVEL_START_0"});
    EXPECT_EQ(s.ui()->transitionImage->alpha, 0.0f);
    EXPECT_EQ(s.ui()->coinsOwned->text, "0");
    EXPECT_GE(s.gm()->PlatformManager->Platforms().size(), 1u);
  }
  // Searching backwards from position 0 can match at the start of the line only, so a line that
  // merely mentions the word further on does not count.
  for (const std::string& line : Log::Captured())
    EXPECT_EQ(line.rfind("[warning]", 0), std::string::npos) << line;
  Log::StopCapture();
  Log::SetQuiet(false);
}

TEST(LevelContent, MisshapenLevelComponentsAreRefusedWithWhereAndWhat) {
  struct Case {
    const char* component;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"type": "GameManager", "levels": []})",
       "/components/0/levels: expected a list of at least one level template"},
      {R"({"type": "GameManager", "levels": [null]})",
       "/components/0/levels/0: expected a level template path, not null"},
      {R"({"type": "GameManager", "levels": ["templates/none.json"]})", "templates/none.json"},
      {R"({"type": "Player", "speed": -1})",
       "/components/0/speed: expected a travel speed of 0 or more"},
      {R"({"type": "Player", "end": "Bounce"})", "/components/0/end: expected one of \"Loop\""},
      {R"({"type": "PlatformManager", "currentIndex": -2})",
       "/components/0/currentIndex: expected a platform index of 0 or more"},
  };
  std::string tmpl = (fs::temp_directory_path() / "skewer-levelcontent-XXXXXX").string();
  const std::string root = mkdtemp(tmpl.data());
  // The library gets a project with one layer and no scenes, so the template written below is all
  // there is to load.
  std::ofstream(root + "/project.json") << R"({"layers": {"8": "Enemy"}, "scenes": []})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // Every case rewrites the same template path, so a new library makes sure the file is read
    // afresh.
    ContentLibrary library(root);
    RegisterAllContent(library);
    fs::create_directories(root + "/templates");
    std::ofstream(root + "/templates/bad.json")
        << R"({"name": "Bad", "components": [)" << c.component << "]}";
    std::string error;
    EXPECT_FALSE(library.LoadTemplate("templates/bad.json", error));
    // The error has to name the referring template even when the fault lies in the path it points
    // to, as in the case of templates/none.json.
    EXPECT_NE(error.find("templates/bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  fs::remove_all(root);
}

}  // namespace
