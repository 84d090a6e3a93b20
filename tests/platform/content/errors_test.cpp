// Malformed content: every case is refused with one message naming file, JSON path and
// what was expected, and nothing crashes.
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "platform/core/World.h"

using namespace contenttest;

namespace {

// One row of the table: files to write, an action to run on them and the message it must give. The
// name only labels a failure in the test output.
struct ErrorCase {
  const char* name;
  // Written over the defaults of ContentDir, so a row that gives "project.json" or
  // "scenes/game.json" replaces that file, while other rows keep the valid default.
  std::map<std::string, std::string> files;
  /// "templates/...": LoadTemplate; "scene N": LoadScene; "check": CheckAll.
  std::string action;
  // The whole message for kExact, otherwise just its start or its end.
  std::string expected;
  /// Parser messages and very long paths are pinned by their start or end only.
  enum Match { kExact, kPrefix, kSuffix } match = kExact;
};

// Runs one action on a new library, so nothing loaded by an earlier call can affect the result.
// Success goes out through ok and the message is returned. Text that is neither "check" nor starts
// with "scene " is taken as a template path.
std::string RunAction(const ContentDir& dir, const std::string& action, bool& ok) {
  auto lib = dir.Library();
  std::string error;
  if (action == "check") {
    ok = lib->CheckAll(error);
  } else if (action.rfind("scene ", 0) == 0) {
    sk::World world;
    // For "scene 0", substr(6) skips the word and the space and leaves "0", the index into the
    // scenes list of project.json; the default project has scenes/game.json there. Text that is
    // not a number would make stoi throw.
    ok = lib->LoadScene(world, std::stoi(action.substr(6)), error);
  } else {
    ok = lib->LoadTemplate(action, error) != nullptr;
  }
  return error;
}

// Nests a leaf under the given number of parents. Deep(1) gives a node "n" whose children array
// holds only the leaf. Each opening has its matching "]}", so the text is valid JSON and only its
// depth can be refused.
std::string Deep(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
  s += R"({"name": "leaf"})";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

// Serves as both the file to write and the action to run. The expected messages spell the same
// path out, so the two must change together.
const char* const kA = "templates/a.json";

// Builds the table. A message names the file that holds the fault, so a bad field in b.json is
// reported against b.json even when a.json was the one loaded. The two project layer rows load a
// template they never write and still expect the project's error, which pins that project.json is
// read first. The "check" rows on templates and scenes plant faults in files that nothing refers
// to, so they pass only if CheckAll goes through the folder itself.
std::vector<ErrorCase> Cases() {
  // Columns count from 1: in the third line of bad_json, two spaces, the quoted key, a colon, a
  // space and the bracket fill columns 1 to 15, so the stray comma is at 16. The depth rows go
  // well past their limits, 200 levels against 128 and 100000 brackets against 32. The first is
  // matched by its end because its path repeats /children/0 for each level.
  return {
      {"bad_json",
       {{kA, "{\n  \"name\": \"A\",\n  \"children\": [,]\n}"}},
       kA,
       "templates/a.json: line 3, column 16: expected valid JSON (syntax error while parsing value",
       ErrorCase::kPrefix},
      {"empty_file",
       {{kA, ""}},
       kA,
       "templates/a.json: line 1, column 1: expected valid JSON (",
       ErrorCase::kPrefix},
      {"unknown_component_type",
       {{kA, R"({"name": "A", "components": [{"type": "Nope"}]})"}},
       kA,
       R"(templates/a.json: /components/0/type: expected a registered component type (no type "Nope"))"},
      {"component_without_type",
       {{kA, R"({"name": "A", "components": [{"hits": 1}]})"}},
       kA,
       R"(templates/a.json: /components/0: expected a component {"type": "<registered type>", <field>: <value>, ...})"},
      {"unknown_field",
       {{kA, R"({"name": "A", "components": [{"type": "Target", "hitz": 1}]})"}},
       kA,
       "templates/a.json: /components/0/hitz: expected a field of Target (one of hits)"},
      {"wrong_field_type_deep",
       {{kA, R"({"name": "A", "children": [{"name": "x"}, {"name": "y", "components": [
                {"type": "Probe", "speed": "fast"}]}]})"}},
       kA,
       "templates/a.json: /children/1/components/0/speed: expected a number"},
      {"wrong_list_element",
       {{kA, R"({"name": "A", "components": [{"type": "Probe", "counts": [1, 2.5]}]})"}},
       kA,
       "templates/a.json: /components/0/counts/1: expected an integer"},
      {"unknown_enum_name",
       {{kA, R"({"name": "A", "components": [{"type": "Probe", "mood": "Sad"}]})"}},
       kA,
       R"(templates/a.json: /components/0/mood: expected one of "Calm" "Angry")"},
      {"dangling_reference",
       {{kA, R"({"name": "A", "children": [{"name": "B", "components": [
                {"type": "Probe", "points": [null, {"ref": "ghost"}]}]}]})"}},
       kA,
       R"(templates/a.json: /children/0/components/0/points/1: expected the id of an object in this file (no object has id "ghost"))"},
      {"reference_of_wrong_shape",
       {{kA, R"({"name": "A", "components": [{"type": "Probe", "other": {"ref": 3}}]})"}},
       kA,
       R"(templates/a.json: /components/0/other: expected a reference {"ref": "<object id>"} or null)"},
      {"referenced_object_lacks_component",
       {{kA,
         R"({"name": "A", "id": "a", "components": [{"type": "Probe", "target": {"ref": "a"}}]})"}},
       kA,
       "templates/a.json: /components/0/target: expected an object carrying the referenced "
       "component type"},
      {"ids_inside_a_nested_template_are_its_own",
       {{kA, R"({"name": "A", "children": [{"template": "templates/b.json"}],
                 "components": [{"type": "Probe", "anchor": {"ref": "inner"}}]})"},
        {"templates/b.json", R"({"name": "B", "children": [{"name": "I", "id": "inner"}]})"}},
       kA,
       R"(templates/a.json: /components/0/anchor: expected the id of an object in this file (no object has id "inner"))"},
      {"missing_template_in_place",
       {{kA, R"({"name": "A", "children": [{"template": "templates/missing.json"}]})"}},
       kA,
       R"(templates/a.json: /children/0/template: expected an existing template file (no file "templates/missing.json"))"},
      {"missing_template_in_field",
       {{kA,
         R"({"name": "A", "components": [{"type": "Probe", "prefab": "templates/missing.json"}]})"}},
       kA,
       R"(templates/a.json: /components/0/prefab: expected an existing template file (no file "templates/missing.json"))"},
      {"template_path_outside_content",
       {{kA, R"({"name": "A", "children": [{"template": "../a.json"}]})"}},
       kA,
       R"(templates/a.json: /children/0/template: expected a template path inside the content folder (not "../a.json"))"},
      {"problem_inside_a_nested_template_names_that_file",
       {{kA, R"({"name": "A", "children": [{"template": "templates/b.json"}]})"},
        {"templates/b.json", R"({"name": "B", "components": [{"type": "Probe", "speed": true}]})"}},
       kA,
       "templates/b.json: /components/0/speed: expected a number"},
      {"template_cycle",
       {{kA, R"({"name": "A", "children": [{"template": "templates/b.json"}]})"},
        {"templates/b.json", R"({"name": "B", "children": [{"template": "templates/a.json"}]})"}},
       kA,
       "templates/b.json: /children/0/template: expected no template cycle (templates/a.json uses "
       "templates/b.json uses templates/a.json)"},
      {"template_inside_itself",
       {{kA, R"({"template": "templates/a.json"})"}},
       kA,
       "templates/a.json: /template: expected no template cycle (templates/a.json uses "
       "templates/a.json)"},
      {"child_not_an_object",
       {{kA, R"({"name": "A", "children": [{"name": "B"}, 3]})"}},
       kA,
       R"(templates/a.json: /children/1: expected an object node {"name": ..., "components": [...], "children": [...]})"},
      {"children_not_an_array",
       {{kA, R"({"name": "A", "children": {"name": "B"}})"}},
       kA,
       "templates/a.json: /children: expected an array of object nodes"},
      {"document_not_a_node",
       {{kA, R"([{"name": "A"}])"}},
       kA,
       R"(templates/a.json: /: expected an object node {"name": ..., "components": [...], "children": [...]})"},
      {"node_without_name",
       {{kA, R"({"name": "A", "children": [{"tag": "Enemy"}]})"}},
       kA,
       R"(templates/a.json: /children/0: expected a "name" on every node that is not a "template")"},
      {"unknown_node_key",
       {{kA, R"({"name": "A", "colour": [1, 0, 0]})"}},
       kA,
       "templates/a.json: /colour: expected a node key (name, id, tag, layer, active, position, "
       "rotation, scale, components, children, template)"},
      {"position_of_wrong_arity",
       {{kA, R"({"name": "A", "position": [1, 2]})"}},
       kA,
       "templates/a.json: /position: expected an array of 3 numbers [x, y, z]"},
      {"active_not_bool",
       {{kA, R"({"name": "A", "active": 1})"}},
       kA,
       "templates/a.json: /active: expected a bool (true or false)"},
      {"unknown_layer_name",
       {{kA, R"({"name": "A", "layer": "Ghosts"})"}},
       kA,
       R"(templates/a.json: /layer: expected a layer name from project.json or a number 0..31 (no layer named "Ghosts"))"},
      {"layer_number_out_of_range",
       {{kA, R"({"name": "A", "layer": 32})"}},
       kA,
       "templates/a.json: /layer: expected a layer name from project.json or a number 0..31"},
      {"duplicate_id",
       {{kA, R"({"name": "A", "children": [{"name": "B", "id": "x"}, {"name": "C", "id": "x"}]})"}},
       kA,
       R"(templates/a.json: /children/1/id: expected an id used once in this file ("x" is also at /children/0/id))"},
      {"too_deep",
       {{kA, Deep(200)}},
       kA,
       "/children/0/children/0: expected at most 128 levels of children",
       ErrorCase::kSuffix},
      {"field_value_too_deep",
       {{kA, R"({"name": "A", "components": [{"type": "Probe", "counts": )" +
                 std::string(100000, '[') + std::string(100000, ']') + "}]}"}},
       kA,
       "templates/a.json: /components/0/counts: expected a value nested at most 32 deep"},
      {"missing_asset",
       {{kA, R"({"name": "A", "components": [{"type": "Probe", "note": "notes/none.txt"}]})"}},
       kA,
       R"(templates/a.json: /components/0/note: expected an existing asset file (no file "notes/none.txt"))"},
      {"asset_its_loader_refuses",
       {{kA, R"({"name": "A", "components": [{"type": "Probe", "note": "notes/empty.txt"}]})"},
        {"notes/empty.txt", ""}},
       kA,
       "templates/a.json: /components/0/note: expected a loadable asset (notes/empty.txt: empty "
       "note)"},
      {"project_user_layer_out_of_range",
       {{"project.json", R"({"layers": {"3": "Mine"}})"}},
       kA,
       "project.json: /layers/3: expected a layer number from 8 to 31 as the key"},
      {"project_layer_name_taken",
       {{"project.json", R"({"layers": {"8": "Enemy", "9": "Enemy"}})"}},
       kA,
       R"(project.json: /layers/9: expected a layer name used once ("Enemy" is taken))"},
      {"project_missing_scene",
       {{"project.json", R"({"scenes": ["scenes/gone.json"]})"}},
       "check",
       R"(project.json: /scenes/0: expected an existing scene file (no file "scenes/gone.json"))"},
      {"project_unknown_key",
       {{"project.json", R"({"scene": []})"}},
       "check",
       "project.json: /scene: expected a project key (layers, scenes)"},
      {"scene_objects_not_an_array",
       {{"scenes/game.json", R"({"objects": {}})"}},
       "scene 0",
       "scenes/game.json: /objects: expected an array of object nodes"},
      {"scene_unknown_key",
       {{"scenes/game.json", R"({"objects": [], "lights": []})"}},
       "scene 0",
       R"(scenes/game.json: /lights: expected only the key "objects" in a scene file)"},
      {"scene_field_problem",
       {{"scenes/game.json", R"({"objects": [{"name": "A", "components": [
                {"type": "Target", "hits": 1.5}]}]})"}},
       "scene 0",
       "scenes/game.json: /objects/0/components/0/hits: expected an integer"},
      {"check_finds_unreferenced_template",
       {{"templates/used.json", R"({"name": "Used"})"},
        {"templates/sub/unused.json", R"({"name": "U", "components": [{"type": "Nope"}]})"}},
       "check",
       R"(templates/sub/unused.json: /components/0/type: expected a registered component type (no type "Nope"))"},
      {"check_finds_unlisted_scene",
       {{"scenes/spare.json", R"({"objects": [{"tag": "x"}]})"}},
       "check",
       R"(scenes/spare.json: /objects/0: expected a "name" on every node that is not a "template")"},
      {"check_parses_other_json",
       {{"materials/wood.json", "{\"colour\": [1, 0, 0],}"}},
       "check",
       "materials/wood.json: line 1, column 22: expected valid JSON (",
       ErrorCase::kPrefix},
  };
}

TEST(ContentErrors, EachMalformedInputGetsOneClearMessage) {
  for (const ErrorCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so the files of one row cannot change the outcome of the next.
    ContentDir dir;
    for (const auto& [path, text] : c.files) dir.Write(path, text);
    // Starts as true, so an action that never reported its failure would be caught by the check
    // below.
    bool ok = true;
    std::string error = RunAction(dir, c.action, ok);
    EXPECT_FALSE(ok);
    // Length of the pinned part. For a prefix, substr simply stops at the end of a shorter
    // message. For a suffix, size() - n would wrap around on a shorter message and substr would
    // throw, so the size is compared first and a short message is compared whole.
    const size_t n = c.expected.size();
    if (c.match == ErrorCase::kPrefix)
      EXPECT_EQ(error.substr(0, n), c.expected) << error;
    else if (c.match == ErrorCase::kSuffix)
      EXPECT_EQ(error.size() >= n ? error.substr(error.size() - n) : error, c.expected);
    else
      EXPECT_EQ(error, c.expected);
    // Applies to the prefix and suffix rows as well, where the comparisons above leave part of the
    // message unchecked.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// The accepted range is -1000000 to 1000000, far narrower than what a float can hold. 1e39 is
// beyond a float's maximum of about 3.4e38, but 1e38 would fit and is refused all the same. For
// vectors the path ends in the element's index, so the second number of scale is reported as
// /scale/1.
TEST(ContentErrors, NumbersBeyondWhatAFieldCanUseAreRefused) {
  const ErrorCase cases[] = {
      {"speed_beyond_float",
       {{kA, R"({"name": "A", "children": [{"name": "x"}, {"name": "y", "components": [
                {"type": "Probe", "speed": 1e39}]}]})"}},
       kA,
       "templates/a.json: /children/1/components/0/speed: expected a finite number from -1000000 "
       "to 1000000 (got 1e+39)"},
      {"scale_too_large_to_use",
       {{kA, R"({"name": "A", "scale": [1, 1e38, 1]})"}},
       kA,
       "templates/a.json: /scale/1: expected a finite number from -1000000 to 1000000 (got 1e+38)"},
      {"position_far_out_in_a_scene",
       {{"scenes/game.json", R"({"objects": [{"name": "A", "position": [0, -2000000, 0]}]})"}},
       "scene 0",
       "scenes/game.json: /objects/0/position/1: expected a finite number from -1000000 to "
       "1000000 (got -2e+06)"},
  };
  // These rows leave match at kExact, so the messages are compared whole, including how the number
  // is printed: -2000000 comes back as -2e+06.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContentDir dir;
    for (const auto& [path, text] : c.files) dir.Write(path, text);
    bool ok = true;
    EXPECT_EQ(RunAction(dir, c.action, ok), c.expected);
    EXPECT_FALSE(ok);
  }
}

TEST(ContentErrors, MissingProjectIsRefusedBeforeAnyTemplate) {
  ContentDir dir;
  // The constructor has already written a valid project file, so it has to be taken away again.
  dir.Remove("project.json");
  // The template itself is valid, which leaves the absent project file as the only possible cause
  // of the error.
  dir.Write(kA, R"({"name": "A"})");
  bool ok = true;
  std::string error = RunAction(dir, kA, ok);
  EXPECT_FALSE(ok);
  // The message ends with the folder's path, which differs for each ContentDir, so this case is
  // built here and not as a fixed row in the table.
  EXPECT_EQ(error,
            "project.json: /: expected an existing file in the content folder " + dir.root());
}

TEST(ContentErrors, AFailedLoadIsNotRemembered) {
  ContentDir dir;
  // Here a.json holds b.json in place as a child and points to c.json through a field, and c.json
  // points back to a.json through a field. Such a loop through fields is allowed; only templates
  // placed inside each other count as a cycle.
  dir.Write(kA, R"({"name": "A", "children": [{"template": "templates/b.json"}],
                    "components": [{"type": "Probe", "prefab": "templates/c.json"}]})");
  // The default project names a single layer, "Enemy", so "Nowhere" makes this file fail and
  // a.json with it.
  dir.Write("templates/b.json", R"({"name": "B", "layer": "Nowhere"})");
  dir.Write("templates/c.json",
            R"({"name": "C", "components": [{"type": "Probe", "prefab": "templates/a.json"}]})");
  // One library serves both attempts. RunAction would make a new one each time, and then nothing
  // left over from the failed load could show up.
  auto lib = dir.Library();
  std::string error;
  EXPECT_FALSE(lib->LoadTemplate(kA, error));
  EXPECT_NE(error.find("templates/b.json: /layer:"), std::string::npos) << error;

  // c.json pointed back at the failed a.json; both must load afresh once b is fixed.
  dir.Write("templates/b.json", R"({"name": "B"})");
  // Emptied so that a message printed by the checks below comes from the second attempt and not
  // from the first.
  error.clear();
  auto a = lib->LoadTemplate(kA, error);
  ASSERT_TRUE(a) << error;
  auto c = lib->LoadTemplate("templates/c.json", error);
  // Stops the test here on failure, because the template is dereferenced two lines further on.
  ASSERT_TRUE(c) << error;
  sk::World world;
  auto* built = world.Instantiate(*c);
  // The reference inside c.json must equal the template that the second load of a.json returned,
  // so one left over from the failed attempt would be noticed here.
  EXPECT_EQ(built->GetComponent<Probe>()->prefab, a);
}

// The counterpart to the refusals above: it uses a named layer, a nested template, references
// through fields and an extra JSON file together, and expects no complaint.
TEST(ContentErrors, CheckAllPassesGoodContent) {
  ContentDir dir;
  // The enemy refers to the level through a field while the level contains the enemy as a child.
  // That loop has to pass, since only one of its two links places a template in place.
  dir.Write("templates/enemy.json", R"({"name": "Enemy", "layer": "Enemy",
      "components": [{"type": "Probe", "prefab": "templates/level.json"}]})");
  dir.Write("templates/level.json",
            R"({"name": "Level", "children": [{"template": "templates/enemy.json"}]})");
  // Replaces the empty default scene, so that the check also has an object with a component to go
  // through.
  dir.Write("scenes/game.json", R"({"objects": [{"name": "Manager", "components": [
      {"type": "Probe", "prefab": "templates/level.json"}]}]})");
  // This is not an object node and has no "name", yet it must pass: JSON outside the templates and
  // scenes only has to parse.
  dir.Write("materials/wood.json", R"({"colour": [1, 0, 0]})");
  std::string error;
  EXPECT_TRUE(dir.Library()->CheckAll(error)) << error;
}

}  // namespace

// A field's asset is remembered by the path as written once it loads; a path
// that failed is checked afresh next time, and other spellings share the asset.
TEST(ContentErrors, AFailedAssetIsNotRememberedAndSpellingsShareOne) {
  ContentDir dir;
  dir.Write("notes/hello.txt", "hello\n");
  // Left empty at first so that the note loader refuses it; the text is filled in further down.
  dir.Write("notes/late.txt", "");
  // Writes a template with a single Probe whose note is the given path, kept exactly as spelled.
  auto noteIn = [&](const char* file, const char* path) {
    dir.Write(file, std::string(R"({"name": "N", "components": [{"type": "Probe", "note": ")") +
                        path + R"("}]})");
  };
  noteIn("templates/a.json", "notes/hello.txt");
  // The added "./" leads to the same file as in a.json but is a different string, so sharing the
  // note takes more than comparing the paths as written.
  noteIn("templates/b.json", "notes/./hello.txt");
  noteIn("templates/c.json", "notes/late.txt");
  noteIn("templates/d.json", "notes/late.txt");
  auto lib = dir.Library();
  // The counter is shared by the whole process, so loads made by earlier tests would otherwise be
  // included.
  NoteLoads() = 0;
  std::string error;
  auto a = lib->LoadTemplate("templates/a.json", error);
  auto b = lib->LoadTemplate("templates/b.json", error);
  // Both templates are dereferenced below, so the test cannot go on without them.
  ASSERT_TRUE(a && b) << error;
  sk::World world;
  // The raw pointer is only compared, never read through: equal addresses show that instances
  // share one note and do not hold equal copies.
  const Note* fromA = world.Instantiate(*a)->GetComponent<Probe>()->note.get();
  EXPECT_EQ(world.Instantiate(*b)->GetComponent<Probe>()->note.get(), fromA);
  EXPECT_EQ(world.Instantiate(*a)->GetComponent<Probe>()->note.get(), fromA);
  // Two templates and three instances came from one run of the loader, so neither the second
  // spelling nor a further Instantiate reads the file again.
  EXPECT_EQ(NoteLoads(), 1);

  // The loader does run for this file but returns null with "empty note", and that text must reach
  // the message.
  EXPECT_FALSE(lib->LoadTemplate("templates/c.json", error));
  EXPECT_NE(error.find("expected a loadable asset (notes/late.txt: empty note)"), std::string::npos)
      << error;
  dir.Write("notes/late.txt", "late\n");
  error.clear();
  // Loads d.json, not c.json again, though both use the same path for the note. This template has
  // not been tried before, so only a remembered failure of the asset itself could make it fail.
  auto d = lib->LoadTemplate("templates/d.json", error);
  ASSERT_TRUE(d) << error;
  // The loader keeps the first line without its newline, so "late\n" is read back as "late".
  EXPECT_EQ(world.Instantiate(*d)->GetComponent<Probe>()->note->text, "late");
}
