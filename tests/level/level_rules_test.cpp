// `skewer --check-content` on a copy of the shipped content with one level
// broken the way a level author might break it: the run refuses it with
// status 1 and one line that names the file, the object and the rule.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// ctest runs the tests in the build folder, beside the program.
constexpr const char* kProgram = "./skewer";

// The status stays -1 unless the program ran and exited by itself, so a failed start or a death by
// signal cannot be mistaken for 0 (accepted) or 1 (refused).
struct Check {
  int status = -1;
  std::string err;
};

// Runs the program through the shell and collects what it writes to stderr. The path goes between
// single quotes, so spaces are fine, but it must not contain a single quote itself.
Check CheckContent(const std::string& content) {
  Check c;
  // The order of the redirections matters: stderr is first pointed at the pipe, then stdout alone
  // is dropped. The other way round, both would end in /dev/null and err would stay empty.
  FILE* p =
      popen((std::string(kProgram) + " --check-content --content '" + content + "' 2>&1 >/dev/null")
                .c_str(),
            "r");
  if (!p) return c;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) c.err.append(buf, n);
  // The pipe is read to its end before it is closed, so the program never writes into a closed
  // pipe. pclose then waits for the program and returns its wait status, which the next line has
  // to unpack.
  const int raw = pclose(p);
  c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return c;
}

// A missing or malformed file makes json::parse throw, which fails the calling test.
json Read(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// program reads it. Object keys come out sorted rather than in the file's order; arrays, whose
// indices the expected messages rely on, keep theirs.
void Write(const fs::path& file, const json& doc) { std::ofstream(file) << doc.dump(1); }

// The child of node named name.
json& Named(json& node, const std::string& name) {
  // Hands back a reference into the document, so callers edit the child in place. A node without
  // children gets a null entry here, and the loop then does nothing.
  for (json& child : node["children"])
    if (child.value("name", "") == name) return child;
  ADD_FAILURE() << "no child named " << name;
  // ADD_FAILURE does not end the function, so something that outlives the call must be returned;
  // the caller's edit lands in this dummy and the test still fails.
  static json none;
  return none;
}

// Ids and references below node prefixed, so a copy can sit in the same file.
void Renamed(json& node, const std::string& prefix) {
  // Ids and refs get the same prefix, so references inside the copy keep meeting each other: with
  // "inner." both "a" and a ref to "a" become "inner.a". A ref to something outside the node would
  // lose its target.
  if (node.is_object()) {
    for (auto& [key, value] : node.items())
      if ((key == "id" || key == "ref") && value.is_string())
        value = prefix + value.get<std::string>();
      else
        Renamed(value, prefix);
  } else if (node.is_array()) {
    for (json& item : node) Renamed(item, prefix);
  }
}

// Each test works in its own temporary folder, and each broken copy in a numbered folder below it,
// so the shipped content is only ever read.
class LevelRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping leaves SetUp before dir is set, yet TearDown still runs; that is why it tests for
    // an empty dir.
    if (!fs::exists(kProgram)) GTEST_SKIP() << "no " << kProgram << " here";
    // mkdtemp replaces the six X characters in place, hence a writable string instead of a
    // literal.
    std::string tmpl = (fs::temp_directory_path() / "skewer-rules-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  void TearDown() override {
    // With an error code remove_all reports failure without throwing, so a leftover folder does
    // not fail a test.
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  // A fresh copy of the shipped content with one file changed.
  std::string Broken(const std::string& file, const std::function<void(json&)>& breakIt) {
    // The counter gives every call a new target, since fs::copy refuses to overwrite files that
    // already exist.
    const fs::path copy = fs::path(dir) / ("content" + std::to_string(copies++));
    fs::copy(fs::path(SKEWER_SOURCE_DIR) / "content", copy, fs::copy_options::recursive);
    json doc = Read(copy / file);
    breakIt(doc);
    Write(copy / file, doc);
    return copy.string();
  }
  std::string dir;
  int copies = 0;
};

// The baseline for the next test: as the unbroken content passes, a refusal there comes from the
// one edit made.
TEST_F(LevelRules, TheShippedContentKeepsEveryRule) {
  const Check c = CheckContent((fs::path(SKEWER_SOURCE_DIR) / "content").string());
  EXPECT_EQ(c.status, 0) << c.err;
}

TEST_F(LevelRules, EachBrokenRuleIsRefusedNamingTheFileAndTheObject) {
  struct Case {
    const char* rule;
    const char* file;
    std::function<void(json&)> breakIt;
    // Searched for anywhere in the output, so a case may leave out the file or cut the path short
    // before an index.
    const char* where;  // "<file>: <json path> "<object>"" as the message starts
    const char* what;   // part of what was expected
  };
  const Case cases[] = {
      {"the root's children are the platforms", "templates/levels/level_3.json",
       [](json& d) {
         d["children"].push_back({{"name", "Scenery"}});
       },
       "templates/levels/level_3.json: /children/2 \"Scenery\": expected one platform component",
       "which are the platforms in playing order"},
      {"only the last platform may nest one", "templates/levels/level_3.json",
       [](json& d) {
         // Taken by value, because the original platform has to stay at index 1 while its renamed
         // copy goes below platform 0.
         json inner = d["children"][1];
         inner["name"] = "Inner";
         Renamed(inner, "inner.");
         d["children"][0]["children"].push_back(inner);
       },
       "templates/levels/level_3.json: /children/0/children/",
       "no platform below a platform other than the last one"},
      {"enemy roots are children of their platform", "templates/levels/level_2.json",
       [](json& d) {
         json& kids = d["children"][1]["children"];
         for (size_t i = 0; i < kids.size(); ++i)
           if (kids[i].contains("template")) {
             // The enemy is copied out first, as the next line overwrites its slot with a group
             // that holds it one level deeper. json::array makes sure that the single element
             // becomes a list.
             json enemy = kids[i];
             kids[i] = {{"name", "Squad"}, {"children", json::array({enemy})}};
             break;
           }
       },
       "\"Platform 1/Squad/Enemy 0\": expected the enemy root to be a child of its platform",
       "EnemyManager"},
      {"walls are tagged \"Wall\"", "templates/levels/level_1.json",
       [](json& d) { Named(d["children"][0], "Wall2").erase("tag"); },
       "templates/levels/level_1.json: /children/0/children/2 \"Platform 0/Wall2\": expected "
       "the \"wall2\" of Platform 0 to be tagged \"Wall\"",
       "(tagged \"Untagged\")"},
      {"every enemy platform has its walls", "templates/levels/level_6.json",
       [](json& d) { d["children"][2]["components"][0].erase("wall"); },
       "templates/levels/level_6.json: /children/2 \"Platform 2\": expected its \"wall\" set",
       "to a wall"},
      {"the lost wall sits on layer 2", "templates/levels/level_4.json",
       [](json& d) { Named(d["children"][1], "LostWall")["layer"] = 0; },
       "templates/levels/level_4.json: /children/1/children/4 \"Platform 1/LostWall\": expected "
       "the lost wall of Platform 1 on layer 2",
       "(on layer 0)"},
      {"the lost wall is a LostWall trigger", "templates/levels/level_7.json",
       [](json& d) { Named(d["children"][0], "LostWall")["components"][0]["isTrigger"] = false; },
       "\"Platform 0/LostWall\": expected a trigger collider", "on the lost wall of Platform 0"},
      {"a route leads from each platform to the next", "templates/levels/level_2.json",
       [](json& d) { d["children"][0]["components"][0].erase("routeCurve"); },
       "templates/levels/level_2.json: /children/0 \"Platform 0\": expected a route from "
       "Platform 0 to Platform 1",
       "\"routeCurve\""},
      {"the route ends where the next platform stands", "templates/levels/level_8.json",
       [](json& d) { d["children"][2]["position"][0] = 9; },
       "\"Platform 1/Route\": expected a route from Platform 1 to Platform 2 that ends where "
       "Platform 2 stands",
       "(it ends at"},
      {"tags are the level's and the enemy's", "templates/levels/level_9.json",
       [](json& d) { d["children"][3]["children"][0]["tag"] = "Player"; },
       "templates/levels/level_9.json: /children/3/children/0 \"Platform 3/Forward\": expected "
       "a tag among",
       "\"Barrel\", \"Brick\", \"Chest\""},
      {"every template reference resolves", "templates/levels/level_7.json",
       [](json& d) {
         for (json& kid : d["children"][1]["children"])
           if (kid.contains("template")) kid["template"] = "templates/enemy_typo.json";
       },
       "templates/levels/level_7.json: /children/1/children/", "templates/enemy_typo.json"},
      {"a level list names templates that exist", "scenes/game.json",
       [](json& d) {
         d["objects"][4]["components"][0]["levels"][2] = "templates/levels/nope.json";
       },
       "scenes/game.json: /objects/4/components/0/levels/2", "templates/levels/nope.json"},
      {"a boss template at each \"BOSS\" slot", "scenes/game.json",
       [](json& d) {
         // Swapping moves the boss template from index 4 to index 3, and the message is expected
         // to name index 3.
         json& list = d["objects"][4]["components"][0]["levels"];
         std::swap(list[3], list[4]);
       },
       "scenes/game.json: /objects/4/components/0/levels/3: expected an ordinary template",
       "level number 3 plays it"},
      {"a list whose length is no multiple of 5 puts bosses at ordinary slots", "scenes/game.json",
       [](json& d) { d["objects"][4]["components"][0]["levels"].erase(0); },
       "scenes/game.json: /objects/4/components/0/levels/", "the list needs a multiple of 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Every case starts from a fresh copy, so the breaks do not add up.
    const Check run = CheckContent(Broken(c.file, c.breakIt));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.what), std::string::npos) << run.err;
    // The first newline must also be the last character, which rules out a second line. Empty
    // output is caught by the two searches above.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

}  // namespace
