// `skewer --headless --autoplay` as a user runs it: the built program, its
// stdout lines and what it leaves in the data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "progress/PlayerData.h"
#include "progress/SaveFile.h"

namespace sk {
namespace {

// ctest runs the tests in the build folder, beside the program.
constexpr const char* kProgram = "./skewer";

// The status is the raw value from pclose, not an exit code, so the tests compare it with 0 alone:
// that means a normal exit with code 0. It stays -1 when the program could not be started through
// popen.
struct ProgramRun {
  std::vector<std::string> lines;
  int status = -1;
};

// The command goes through the shell, so args is split at blanks and its paths must hold none.
// Messages on stderr are dropped to keep them out of the lines, which the tests parse as JSON.
ProgramRun Skewer(const std::string& args) {
  ProgramRun r;
  FILE* p = popen((std::string(kProgram) + " " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::string out;
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // Closing comes after the read loop has met end of file; pclose then waits for the program to
  // end, so the files it leaves are complete when the tests open them.
  r.status = pclose(p);
  // Only text ended by a newline becomes a line: "a\nb\n" gives "a" and "b", while "a\nb" gives
  // just "a".
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    r.lines.push_back(out.substr(start, end - start));
  return r;
}

class AutoplayCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from here with dir still empty, which is why TearDown tests dir before it
    // removes anything.
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "no " << kProgram << " here";
    // mkdtemp overwrites the six X's in place, so it needs a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "skewer-cli-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

TEST_F(AutoplayCommandLine, FourLevelsPrintFourLinesAndEachWinIsSaved) {
  const ProgramRun run = Skewer("--headless --autoplay --levels 4 --seed 1 --data-dir " + dir);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 4u);
  std::set<int> templates;
  int wins = 0;
  for (const std::string& line : run.lines) {
    SCOPED_TRACE(line);
    const auto j = nlohmann::ordered_json::parse(line);
    // ordered_json keeps the keys as they were printed. The plain json type would sort them by
    // name and hide a change of order.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "template", "templateName", "result",
                                              "score", "coins", "shots", "headsCut", "partsCut",
                                              "simSeconds", "stateHash"}));
    templates.insert(j.at("template").get<int>());
    wins += j.at("result") == "won";
  }
  // A lost level is played again with the same template, so four different templates mean that the
  // first three levels were won. Only the fourth may be a loss, hence at least three wins below.
  EXPECT_EQ(templates.size(), 4u);
  EXPECT_GE(wins, 3);

  // The last line's level was saved before the run stopped.
  std::ifstream in(dir + "/player.dat", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  PlayerData saved;
  std::string error;
  ASSERT_TRUE(SaveFile::Decode(bytes, saved, error)) << error;
  // The fresh folder starts the save at level 0 and a win adds one, so the saved level equals the
  // number of wins.
  EXPECT_EQ(saved.currentLevel, wins);
  EXPECT_EQ(saved.coins, nlohmann::json::parse(run.lines.back()).at("coins").get<int>());

  // rfind with position 0 is a prefix test. Four starts for four lines also show that no fifth
  // level was begun.
  int starts = 0;
  std::ifstream events(dir + "/analytics.jsonl");
  for (std::string line; std::getline(events, line);)
    starts +=
        nlohmann::json::parse(line).at("event").get<std::string>().rfind("LEVEL_START_", 0) == 0;
  EXPECT_EQ(starts, 4);
}

TEST_F(AutoplayCommandLine, TheSameSeedPrintsTheSameLines) {
  // Separate folders keep the second run from going on with the progress that the first one saved.
  const ProgramRun a = Skewer("--headless --autoplay --levels 2 --seed 9 --data-dir " + dir + "/a");
  const ProgramRun b = Skewer("--headless --autoplay --levels 2 --seed 9 --data-dir " + dir + "/b");
  // Without this check two runs that printed nothing would compare as equal.
  ASSERT_EQ(a.lines.size(), 2u);
  EXPECT_EQ(a.lines, b.lines);
}

// A file that cannot be opened gives an empty vector, not a failure.
std::vector<uint8_t> Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(AutoplayCommandLine, APreviewPlaysItsLevelAndLeavesTheSaveFileAlone) {
  // Someone's progress: level 7, 321 coins.
  PlayerData progress;
  progress.currentLevel = 7;
  progress.coins = 321;
  const std::string save = dir + "/player.dat";
  {
    // The real encoder makes the file, so the program finds a save it could load, and the 321
    // coins would show up in its output if it did.
    const std::vector<uint8_t> bytes = SaveFile::Encode(progress);
    std::ofstream(save, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const std::vector<uint8_t> before = Bytes(save);
  // The time is kept beside the bytes because rewriting the same content would leave the bytes
  // equal.
  const auto stamp = std::filesystem::last_write_time(save);

  // Level 4 is the first boss level; two endings: it and the level after it.
  const ProgramRun run =
      Skewer("--headless --autoplay --levels 2 --level 4 --seed 1 --data-dir " + dir);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 2u);
  const auto first = nlohmann::json::parse(run.lines[0]);
  EXPECT_EQ(first.at("level"), 4);
  EXPECT_EQ(first.at("template"), 4);
  EXPECT_NE(first.at("templateName").get<std::string>().find("Boss"), std::string::npos);
  EXPECT_EQ(first.at("coins").get<int>(), first.at("score").get<int>())
      << "the preview starts from no coins, not from the saved 321";
  // A won preview plays on in memory; a lost one replays its level.
  const int next = first.at("result") == "won" ? 5 : 4;
  EXPECT_EQ(nlohmann::json::parse(run.lines[1]).at("level"), next);

  EXPECT_EQ(Bytes(save), before) << "the save file's bytes are unchanged";
  EXPECT_EQ(std::filesystem::last_write_time(save), stamp) << "and it was not rewritten";
  // Both sides must agree for each entry: "player.dat.tmp" gives true and false and fails,
  // "analytics.jsonl" gives false twice and passes.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().rfind("player.dat", 0) == 0,
              entry.path().filename() == "player.dat")
        << "no stray save files: " << entry.path();
}

TEST_F(AutoplayCommandLine, APreviewWithNoSaveFileMakesNone) {
  const ProgramRun run =
      Skewer("--headless --autoplay --levels 1 --level 2 --seed 3 --data-dir " + dir);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(run.lines[0]).at("level"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir + "/player.dat"));
}

}  // namespace
}  // namespace sk
