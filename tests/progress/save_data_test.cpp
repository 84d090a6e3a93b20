/*
 * Runs the save component against a real player.dat in a temporary data folder and compares the
 * static SaveData::data, the bytes on disk and the captured log. A test puts its file in place
 * before it adds the keeper, because the keeper loads while it is being added. Operations on
 * SaveData::data then write the file again, with no frame needed. The data and the log outlive a
 * World, so the fixture and the tests that loop over cases reset them between runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/files/DataFolder.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "progress/SaveData.h"
#include "progress/SaveFile.h"
#include "save_stream_builder.h"

namespace fs = std::filesystem;
using namespace savetest;
using sk::Log;
using sk::SaveData;

namespace {

// Stands for any other component on the keeper's object, to show whether the object stays or goes
// as a whole.
struct Marker : sk::Component {};

// Replaces the file. The temporary stream closes at the end of the statement, so the bytes are
// written out before Put returns.
void Put(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// A file that cannot be opened reads as empty, which then fails a comparison with a 201-byte
// record.
Bytes Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Record(const Fields& f) {
  return Expected201(f.restartedInRow, f.currentLevel, f.coins, f.restarted, f.totalLevels);
}

class SaveDataTest : public ::testing::Test {
 protected:
  // The folder is set and the class state cleared before a keeper exists, so a load finds this
  // test's file and no data from an earlier test.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "skewer-save-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer.
    dir = mkdtemp(tmpl.data());
    file = dir + "/player.dat";
    sk::DataFolder::SetPath(dir);
    SaveData::ResetClassStateForTest();
    Log::SetQuiet(true);
    Log::StartCapture();
  }
  // Clears the rename hook here as well, so a test that stops early cannot block the saves of the
  // next one.
  void TearDown() override {
    Log::StopCapture();
    Log::SetQuiet(false);
    sk::SetAtomicWriteBeforeRenameHook({});
    SaveData::ResetClassStateForTest();
    sk::DataFolder::Reset();
    fs::remove_all(dir);
  }
  sk::GameObject* AddKeeper(sk::World& world) {
    sk::GameObject* go = world.CreateGameObject("SaveData");
    go->AddComponent<SaveData>();
    return go;
  }
  std::string dir, file;
};

}  // namespace

// The record is on disk as soon as the keeper is added, with no frame run and nothing changed.
TEST_F(SaveDataTest, FirstRunLogsTheMissingFileAndWritesANewRecord) {
  sk::World world;
  AddKeeper(world);
  EXPECT_EQ(SaveData::savePath, dir + "/player.dat");
  EXPECT_TRUE(Log::Contains("[info] Save file not found in " + file));
  EXPECT_EQ(FieldsOf(SaveData::data), Fields{});
  EXPECT_EQ(Get(file), Record({}));  // 201 bytes, every value byte zero
}

// A win makes two calls and each saves by itself: 120 + 57 gives 177 with the level still 3, then
// the level goes to 4.
TEST_F(SaveDataTest, LoadsTheFileAndAWinWritesBothChanges) {
  Put(file, Record({0, 3, 120, false, 0}));
  sk::World world;
  AddKeeper(world);
  EXPECT_EQ(Log::CountContaining("not found"), 0);
  EXPECT_EQ(FieldsOf(SaveData::data), (Fields{0, 3, 120, false, 0}));

  SaveData::data.AddCoins(57);
  EXPECT_EQ(Get(file), Record({0, 3, 177, false, 0}));
  SaveData::data.CompleteLevel();
  EXPECT_EQ(Get(file), Record({0, 4, 177, false, 0}));
}

// The steps build on one another, so their order matters. From 10 coins, +25 and -50 give -15;
// adding INT_MAX gives INT_MAX - 15; 20 more passes the top by 5 and lands on INT_MIN + 4; taking
// 5 then passes the bottom by 1 and lands on INT_MAX.
TEST_F(SaveDataTest, EveryChangingOperationSavesAtOnce) {
  Put(file, Record({2, 5, 10, true, 8}));
  sk::World world;
  AddKeeper(world);
  sk::PlayerData& d = SaveData::data;
  struct Step {
    const char* what;
    std::function<void()> op;
    Fields after;
  } steps[] = {
      {"Restarted", [&] { d.Restarted(); }, {3, 5, 10, true, 8}},
      {"GeneratedNewLevel", [&] { d.GeneratedNewLevel(); }, {0, 5, 10, true, 8}},
      {"CompleteLevel", [&] { d.CompleteLevel(); }, {0, 6, 10, true, 8}},
      {"AddCoins", [&] { d.AddCoins(25); }, {0, 6, 35, true, 8}},
      {"SpendCoins below zero", [&] { d.SpendCoins(50); }, {0, 6, -15, true, 8}},
      {"AddCoins up to the top", [&] { d.AddCoins(INT_MAX); }, {0, 6, INT_MAX - 15, true, 8}},
      {"AddCoins wraps past the top", [&] { d.AddCoins(20); }, {0, 6, INT_MIN + 4, true, 8}},
      {"SpendCoins wraps past the bottom", [&] { d.SpendCoins(5); }, {0, 6, INT_MAX, true, 8}},
      {"Reset", [&] { SaveData::Reset(); }, {0, 0, 0, false, 0}},
  };
  for (auto& s : steps) {
    s.op();
    EXPECT_EQ(FieldsOf(d), s.after) << s.what;
    EXPECT_EQ(d.GetCurrentLevel(), s.after.currentLevel) << s.what;
    EXPECT_EQ(d.GetTotalCoins(), s.after.coins) << s.what;
    EXPECT_EQ(Get(file), Record(s.after)) << s.what;
  }
}

TEST_F(SaveDataTest, ResetKeyWritesAFreshFileAndLogsDataReset) {
  Put(file, Record({1, 3, 50, true, 2}));
  sk::World world;
  auto* input = world.AddSystem(std::make_unique<sk::Input>());
  auto* keys = input->SetBackend(std::make_unique<sk::ScriptedInput>());
  AddKeeper(world);
  // Frame 1 runs without the key, and frames 3 and 4 follow the tap, so a single log line shows
  // that one tap resets once.
  for (int frame = 1; frame <= 4; ++frame) {
    if (frame == 2) keys->TapKey(sk::Key::R);  // down in one frame only
    world.Frame(1.0f / 60.0f);
  }
  EXPECT_TRUE(Log::Contains("[info] DATA RESET"));
  EXPECT_EQ(Log::CountContaining("DATA RESET"), 1);
  EXPECT_EQ(FieldsOf(SaveData::data), Fields{});
  EXPECT_EQ(Get(file), Record({}));
}

TEST_F(SaveDataTest, OneKeeperSurvivesReloadsAndTheFileIsReadOnce) {
  Put(file, Record({0, 3, 120, false, 0}));
  sk::ComponentRegistry registry;
  sk::RegisterProgressSaveComponents(registry);
  ASSERT_NE(registry.Find("SaveData"), nullptr);

  // The refs turn false when their object is destroyed, which lets the test ask about copies that
  // are gone.
  struct Built {
    sk::Ref<sk::GameObject> object, child;
    sk::Ref<sk::Component> keeper, marker;
  };
  std::vector<Built> built;
  sk::World world;
  // Runs on each scene load. The marker and child exist before the keeper is attached, so a second
  // keeper has a whole object to take down.
  world.SetSceneBuilder([&](sk::World& w, int) {
    sk::GameObject* go = w.CreateGameObject("Managers");
    sk::GameObject* child = w.CreateGameObject("Child", go->transform());
    Marker* marker = go->AddComponent<Marker>();
    sk::Component* keeper = go->AttachComponent(registry.Find("SaveData")->create());
    built.push_back({go, child, keeper, marker});
  });

  world.LoadSceneNow(0);
  world.Frame(1.0f / 60.0f);
  ASSERT_EQ(FieldsOf(SaveData::data), (Fields{0, 3, 120, false, 0}));
  // Another program changes the file during play: ignored until the next run.
  Put(file, Record({0, 9, 1, false, 0}));

  // Each reload builds another Managers object, whose keeper must give way to the first one by the
  // end of the frame.
  for (int reload = 1; reload <= 2; ++reload) {
    world.LoadSceneNow(0);
    world.Frame(1.0f / 60.0f);
    ASSERT_EQ(built.size(), size_t(reload + 1));
    Built& copy = built.back();
    EXPECT_FALSE(copy.object) << reload;  // the whole object went, with its other parts
    EXPECT_FALSE(copy.child) << reload;
    EXPECT_FALSE(copy.marker) << reload;
    EXPECT_FALSE(copy.keeper) << reload;
    EXPECT_TRUE(built[0].keeper) << reload;
    EXPECT_TRUE(built[0].marker) << reload;  // the survivor keeps its object whole
    EXPECT_EQ(world.FindObjectsOfType<SaveData>().size(), 1u) << reload;
    EXPECT_EQ(FieldsOf(SaveData::data), (Fields{0, 3, 120, false, 0})) << reload;
  }
  // The outside change is still on disk, so no reload wrote the file either.
  EXPECT_EQ(Get(file), Record({0, 9, 1, false, 0}));
  EXPECT_EQ(Log::CountContaining("Save file"), 0);
}

// An unreadable file gives default data, but its bytes are kept under the first free name: .bad,
// then .bad.1, then .bad.2. Later saves go to player.dat and leave the kept copies alone.
TEST_F(SaveDataTest, UnreadableFileIsKeptBeforeBeingReplaced) {
  Bytes truncated = Record({0, 7, 300, false, 0});
  truncated.resize(150);
  Bytes otherRoot = BuildStream({Int32Member("coins", 5)}, [] {
    StreamShape s;
    s.className = "EnemyData";
    return s;
  }());
  Bytes huge(70000, 0);

  struct Case {
    const char* what;
    Bytes content;
    std::vector<std::string> alreadyKept;
    std::string keptAs;
    const char* reason;
  } cases[] = {
      {"truncated", truncated, {}, ".bad", "past the end of the stream"},
      {"another root", otherRoot, {".bad"}, ".bad.1", "'EnemyData', not a PlayerData"},
      {"far too large", huge, {".bad", ".bad.1"}, ".bad.2", "70000 bytes, more than the 65536"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Start from an empty folder, or the .bad of the previous case would shift the expected name.
    for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    for (auto& suffix : c.alreadyKept) Put(file + suffix, Bytes{'o', 'l', 'd'});
    Put(file, c.content);
    SaveData::ResetClassStateForTest();
    Log::ClearCaptured();

    sk::World world;
    AddKeeper(world);
    EXPECT_EQ(FieldsOf(SaveData::data), Fields{});
    EXPECT_EQ(Log::CountContaining("Save file " + file + " cannot be read"), 1);
    EXPECT_EQ(Log::CountContaining(c.reason), 1);
    EXPECT_TRUE(Log::Contains("[info] The unreadable save file was kept as " + file + c.keptAs));
    EXPECT_EQ(Get(file + c.keptAs), c.content);
    for (auto& suffix : c.alreadyKept) EXPECT_EQ(Get(file + suffix), (Bytes{'o', 'l', 'd'}));

    SaveData::data.AddCoins(5);
    EXPECT_EQ(Get(file), Record({0, 0, 5, false, 0}));
    EXPECT_EQ(Get(file + c.keptAs), c.content);
  }
}

TEST_F(SaveDataTest, AFileOtherReadersAcceptIsReadNotSetAside) {
  struct Case {
    const char* what;
    Bytes content;
    Fields loaded;
    int warnings;
  };
  Bytes trailing = Record({0, 12, 300, false, 0});
  trailing.push_back(0x00);
  Bytes boolean = Record({0, 12, 300, true, 0});
  // Byte 195 holds restarted, after the four bytes of coins at 191 and before totalLevels at 196.
  // A 2 there counts as true and gives no warning.
  boolean[195] = 2;
  for (const Case& c : {Case{"a trailing byte", trailing, {0, 12, 300, false, 0}, 1},
                        Case{"a Boolean byte of 2", boolean, {0, 12, 300, true, 0}, 0}}) {
    SCOPED_TRACE(c.what);
    for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    Put(file, c.content);
    SaveData::ResetClassStateForTest();
    Log::ClearCaptured();
    sk::World world;
    AddKeeper(world);
    EXPECT_EQ(FieldsOf(SaveData::data), c.loaded);
    EXPECT_FALSE(fs::exists(file + ".bad"));
    EXPECT_EQ(Log::CountContaining("cannot be read"), 0);
    EXPECT_EQ(
        Log::CountContaining("[warning] Save file " + file + ": 1 byte after the message end"),
        c.warnings);
  }
}

TEST_F(SaveDataTest, InterruptedSaveLeavesTheOldFileIntact) {
  Put(file, Record({0, 2, 10, false, 0}));
  sk::World world;
  AddKeeper(world);
  // Returning false stops the write between the temporary file and the rename, so player.dat keeps
  // its old bytes.
  sk::SetAtomicWriteBeforeRenameHook([](const std::string&) { return false; });
  SaveData::data.AddCoins(10);
  EXPECT_EQ(Get(file), Record({0, 2, 10, false, 0}));
  EXPECT_EQ(Log::CountContaining("Progress not saved: write of " + file + " was interrupted"), 1);
  EXPECT_EQ(SaveData::data.coins, 20);  // memory keeps the change

  sk::SetAtomicWriteBeforeRenameHook({});
  // The next save writes the whole record, so it also brings the 10 coins the failed one left in
  // memory.
  SaveData::data.CompleteLevel();
  EXPECT_EQ(Get(file), Record({0, 3, 20, false, 0}));
  EXPECT_EQ(fs::directory_iterator(dir)->path(), file);  // no temporary file left
}

TEST_F(SaveDataTest, UnusableSaveLocationsAreReportedWithoutCrashing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* says;
  } cases[] = {
      {"data folder cannot be made",
       [&] {
         // A plain file where a parent folder should be makes the creation fail whatever the
         // user's permissions.
         Put(dir + "/plain", Bytes{1});
         sk::DataFolder::SetPath(dir + "/plain/below");
       },
       "cannot create data folder"},
      {"save file is a folder", [&] { fs::create_directory(file); }, "cannot replace"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveData::ResetClassStateForTest();
    // The first case moves the data folder, so it is put back before the next one arranges its own
    // obstacle.
    sk::DataFolder::SetPath(dir);
    Log::ClearCaptured();
    c.arrange();
    sk::World world;
    AddKeeper(world);
    SaveData::data.AddCoins(3);
    EXPECT_EQ(SaveData::data.coins, 3);
    EXPECT_GE(Log::CountContaining(c.says), 1);
    EXPECT_GE(Log::CountContaining("Progress not saved"), 1);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(world.FindObjectsOfType<SaveData>().size(), 1u);
    // A failed write takes its temporary file with it.
    for (auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
  EXPECT_TRUE(fs::is_directory(file));
}
