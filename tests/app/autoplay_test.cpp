// The built-in player in the shipped game, run as `--headless --autoplay`
// runs it: the real scene and levels, the headless runner, the scripted pointer.
#include "app/Autoplay.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "app/ContentSetup.h"
#include "app/GameSetup.h"
#include "app/HeadlessRunner.h"
#include "level/GameManager.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonTemplate.h"
#include "platform/core/Log.h"
#include "platform/files/DataFolder.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiEventSystem.h"
#include "progress/SaveData.h"
#include "progress/SaveFile.h"
#include "support/game_data_sandbox.h"

namespace sk {
namespace {

ContentLibrary& Content() {
  static std::unique_ptr<ContentLibrary> lib = [] {
    auto l = std::make_unique<ContentLibrary>(ContentLibrary::FindRoot());
    RegisterAllContent(*l);
    std::string error;
    if (!l->LoadProject(error)) ADD_FAILURE() << error;
    return l;
  }();
  return *lib;
}

/// One headless autoplay run in a fresh data folder.
class AutoplayRun {
 public:
  struct Ending {
    Autoplay::LevelReport report;
    PlayerData saved;  // the save file as the report is made
  };

  explicit AutoplayRun(uint32_t seed, int levels, std::vector<TemplateRef> levelTemplates = {}) {
    Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = seed;
    BuildWorld(world, options, dir);
    // Every load of the scene, the first and each reload, plays these levels.
    world.SetSceneBuilder([levelTemplates](World& w, int buildIndex) {
      std::string error;
      EXPECT_TRUE(Content().LoadScene(w, buildIndex, error)) << error;
      if (!levelTemplates.empty()) w.FindObjectOfType<GameManager>()->levels = levelTemplates;
    });
    world.LoadSceneNow(0);
    HeadlessRunner runner(world, levels, std::nullopt);
    world.AddSystem(std::make_unique<Autoplay>([&](const Autoplay::LevelReport& r) {
      endings.push_back({r, ReadSave()});
      lines.push_back(Autoplay::ToJson(r));
      runner.NotifyLevelEnded();
    }));
    stop = runner.Run();
    clicks = world.GetSystem<UiEventSystem>()->clicks();
  }
  PlayerData ReadSave() const {
    std::ifstream in(dir + "/player.dat", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    PlayerData d;
    std::string error;
    EXPECT_TRUE(SaveFile::Decode(bytes, d, error)) << error;
    return d;
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    std::ifstream in(dir + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);)
      out.push_back(nlohmann::json::parse(line).at("event").get<std::string>());
    return out;
  }

  testsupport::GameDataSandbox sandbox{"skewer-auto"};  // before the world: it goes last
  const std::string dir = sandbox.path();
  World world;
  std::vector<Ending> endings;
  std::vector<std::string> lines;
  HeadlessRunner::StopReason stop{};
  long clicks = 0;
};

// The level templates of the shipped scene, in its order.
std::vector<std::string> SceneLevelNames() {
  Log::SetQuiet(true);
  World world;
  std::string error;
  EXPECT_TRUE(Content().LoadScene(world, 0, error)) << error;
  Log::SetQuiet(false);
  std::vector<std::string> names;
  if (const GameManager* gm = world.FindObjectOfType<GameManager>())
    for (const TemplateRef& t : gm->levels) names.push_back(t ? t->name() : "");
  return names;
}

TEST(Autoplay, PlaysTheScenesLevelsInOrderWinsMostAndAdvancesTheSave) {
  const std::vector<std::string> names = SceneLevelNames();
  ASSERT_GE(names.size(), 2u);
  const int count = static_cast<int>(names.size());
  AutoplayRun run(1, count);
  EXPECT_EQ(run.stop, HeadlessRunner::StopReason::Levels);
  ASSERT_EQ(run.endings.size(), names.size());
  std::vector<std::string> events;
  int wins = 0, coins = 0, level = 0;
  for (const auto& [r, saved] : run.endings) {
    SCOPED_TRACE(r.level);
    EXPECT_EQ(r.level, level);
    EXPECT_EQ(r.templateIndex, r.level % count);
    EXPECT_EQ(r.templateName, names[static_cast<size_t>(r.templateIndex)]);
    EXPECT_GE(r.shots, r.won ? 1 : 0);
    EXPECT_GT(r.simSeconds, 0.0);
    // A lost level is played again: its start is sent again after its loss.
    events.push_back("LEVEL_START_" + std::to_string(r.templateIndex));
    if (!r.won) events.push_back("LEVEL_LOST_" + std::to_string(r.templateIndex));
    if (r.won) {
      ++wins;
      ++level;
      coins += r.score;
      EXPECT_GT(r.score, 0);
    }
    EXPECT_EQ(r.coins, coins);
    EXPECT_EQ(saved.currentLevel, level) << "the save file moves on with each win";
    EXPECT_EQ(saved.coins, coins);
  }
  // The templates come in the scene's order; this seed wins at least eight in ten.
  EXPECT_GE(wins * 10, count * 8);
  EXPECT_EQ(run.Events(), events);
  // Every level but the last was left through its panel's button, pressed with
  // the pointer; the ad cards shown after wins were closed the same way.
  EXPECT_EQ(run.clicks, count - 1 + Log::CountContaining("HandleAdClosed"));
  EXPECT_EQ(Log::CountContaining("HandleAdClosed"), Log::CountContaining("HandleAdOpened"));
  EXPECT_EQ(Log::CountContaining("[warning]"), 0);
}

TEST(Autoplay, ARunWithTheSameSeedRepeatsExactlyAndAnotherSeedPlaysOtherwise) {
  auto hashes = [](const AutoplayRun& run) {
    std::vector<uint64_t> out;
    for (const auto& e : run.endings) out.push_back(e.report.stateHash);
    return out;
  };
  AutoplayRun first(5, 2), second(5, 2), other(6, 2);
  ASSERT_EQ(first.lines.size(), 2u);
  ASSERT_EQ(other.lines.size(), 2u);
  EXPECT_EQ(first.lines, second.lines);  // the state hash of each level included
  EXPECT_EQ(hashes(first), hashes(second));
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(first.endings[i].report.stateHash, 0u);
    EXPECT_NE(hashes(first)[i], hashes(other)[i]) << "level " << i;
  }
}

TEST(Autoplay, StateHashFollowsEveryBodyToTheMillimetre) {
  World world;
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = world.CreateGameObject("Body " + std::to_string(i));
    go->transform()->SetPosition(Vector3(0.25f * i, 1.0f, 2.0f));
    bodies.push_back(go->AddComponent<Rigidbody>());
  }
  const uint64_t start = Autoplay::StateHash(world);
  EXPECT_EQ(Autoplay::StateHash(world), start);
  bodies[2]->transform()->SetPosition(Vector3(0.5f, 1.0f, 2.002f));
  const uint64_t moved = Autoplay::StateHash(world);
  EXPECT_NE(moved, start);
  bodies[2]->transform()->SetPosition(Vector3(0.5f, 1.0f, 2.0f));
  EXPECT_EQ(Autoplay::StateHash(world), start);
  // Which body stands where counts, not only the set of positions.
  bodies[0]->transform()->SetPosition(Vector3(0.25f, 1.0f, 2.0f));
  bodies[1]->transform()->SetPosition(Vector3(0.0f, 1.0f, 2.0f));
  EXPECT_NE(Autoplay::StateHash(world), start);
}

TEST(Autoplay, AimsAtEveryKindOfTargetAndCutsLimbsAsWellAsHeads) {
  const size_t count = SceneLevelNames().size();
  AutoplayRun run(3, static_cast<int>(count));
  ASSERT_EQ(run.endings.size(), count);
  std::array<int, 7> kinds{};
  int heads = 0, parts = 0, lost = 0;
  for (const auto& e : run.endings) {
    for (size_t k = 0; k < kinds.size(); ++k) kinds[k] += e.report.shotsByKind[k];
    heads += e.report.headsCut;
    parts += e.report.partsCut;
    lost += e.report.won ? 0 : 1;
    EXPECT_LE(e.report.headsCut, e.report.partsCut);
  }
  using K = Autoplay::ShotKind;
  for (K k : {K::Head, K::Limb, K::LegPair, K::PartsOfOneEnemy, K::PartsOfSeveralEnemies, K::Prop,
              K::Miss})
    EXPECT_GT(kinds[static_cast<size_t>(k)], 0) << "shot kind " << static_cast<int>(k);
  EXPECT_GT(heads, 0);
  EXPECT_GT(parts - heads, 2) << "limbs and chests were cut too";
  EXPECT_LT(lost, static_cast<int>(count) / 2) << "most levels are won";

  // A level without a link or barrel: no shot is drawn at a prop.
  std::string error;
  TemplateRef plain = Content().LoadTemplate("templates/levels/level_1.json", error);
  ASSERT_TRUE(plain) << error;
  AutoplayRun bare(3, 1, {plain});
  ASSERT_EQ(bare.endings.size(), 1u);
  EXPECT_GT(bare.endings[0].report.shotsByKind[static_cast<size_t>(K::Head)], 0);
  EXPECT_EQ(bare.endings[0].report.shotsByKind[static_cast<size_t>(K::Prop)], 0);
}

TEST(Autoplay, FiresOnTheTestLevel) {
  std::string error;
  TemplateRef testLevel = Content().LoadTemplate("templates/levels/test_level.json", error);
  ASSERT_TRUE(testLevel) << error;
  AutoplayRun run(1, 1, {testLevel});
  ASSERT_EQ(run.endings.size(), 1u);
  EXPECT_GE(run.endings[0].report.shots, 1);
  EXPECT_GE(run.endings[0].report.partsCut, 1);
}

TEST(Autoplay, ALostLevelIsReportedAndRetriedFromItsLostPanel) {
  // A veil over the platform that the enemies walk in but the aiming ray
  // cannot pass: the player gets no shot, and they walk into the lost wall.
  nlohmann::json doc;
  std::string error;
  ASSERT_TRUE(Content().LoadJson("templates/levels/level_1.json", doc, error)) << error;
  doc["children"][0]["children"].push_back(
      {{"name", "Veil"},
       {"position", {0, 2, 10}},
       {"scale", {14, 4, 20.6}},
       {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}}}});
  auto doomed = std::make_shared<JsonTemplate>();
  ASSERT_TRUE(doomed->Compile(Content(), "templates/levels/level_1.json", doc, error)) << error;

  AutoplayRun run(2, 2, {doomed});
  ASSERT_EQ(run.endings.size(), 2u);
  for (const auto& [r, saved] : run.endings) {
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(saved.currentLevel, 0);
  }
  EXPECT_EQ(run.lines[0].find("\"result\":\"lost\""), run.lines[0].find("\"result\""));
  EXPECT_EQ(run.clicks, 1) << "the lost panel's button restarted the level";
}

TEST(Autoplay, TheReportLineHasTheKeysInTheirOrder) {
  Autoplay::LevelReport r;
  r.level = 3;
  r.templateIndex = 3;
  r.templateName = "Frozen Camp";
  r.won = true;
  r.score = 57;
  r.coins = 177;
  r.shots = 4;
  r.headsCut = 2;
  r.partsCut = 5;
  r.simSeconds = 21.4049;
  r.stateHash = 0x00c0ffee12345678ull;
  EXPECT_EQ(Autoplay::ToJson(r),
            "{\"level\":3,\"template\":3,\"templateName\":\"Frozen Camp\",\"result\":\"won\","
            "\"score\":57,\"coins\":177,\"shots\":4,\"headsCut\":2,\"partsCut\":5,"
            "\"simSeconds\":21.4,\"stateHash\":\"00c0ffee12345678\"}");
  r.won = false;
  r.templateName = "a \"quoted\" name";
  const auto j = nlohmann::json::parse(Autoplay::ToJson(r));
  EXPECT_EQ(j.at("result"), "lost");
  EXPECT_EQ(j.at("templateName"), "a \"quoted\" name");
}

}  // namespace
}  // namespace sk
