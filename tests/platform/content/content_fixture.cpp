/*
 * Creates, fills and deletes the folder that content tests load from, and ties the fields of the
 * test components to their JSON names. A ContentDir starts out with a valid project file and one
 * empty scene; tests add or overwrite files with Write, and Library() then builds a new library
 * over the folder. Waker and the note loader leave traces in process-wide statics that nothing
 * here resets, so a test must do that before it counts.
 */
#include "content_fixture.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/FieldCodec.h"

namespace sk {

// These names are what JSON must spell, and the unknown-enum message lists them in this order.
template <>
struct EnumTraits<contenttest::Mood> {
  static const std::array<std::pair<const char*, contenttest::Mood>, 2>& Values() {
    static const std::array<std::pair<const char*, contenttest::Mood>, 2> v = {
        {{"Calm", contenttest::Mood::Calm}, {"Angry", contenttest::Mood::Angry}}};
    return v;
  }
};

}  // namespace sk

namespace contenttest {

namespace fs = std::filesystem;

const char* const kProject = R"({"layers": {"8": "Enemy"}, "scenes": ["scenes/game.json"]})";

// A label "a" with a peer named "b" logs "a->b"; without a peer it logs "a".
void Waker::Awake() { WakeLog().push_back(peer ? label + "->" + peer->name : label); }

std::vector<std::string>& WakeLog() {
  static std::vector<std::string> log;
  return log;
}

int& NoteLoads() {
  static int n = 0;
  return n;
}

ContentDir::ContentDir() {
  static int counter = 0;
  root_ = (fs::temp_directory_path() /
           ("skewer_content_" + std::to_string(getpid()) + "_" + std::to_string(counter++)))
              .string();
  fs::remove_all(root_);
  fs::create_directories(root_);
  Write("project.json", kProject);
  Write("scenes/game.json", R"({"objects": []})");
}

ContentDir::~ContentDir() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void ContentDir::Write(const std::string& path, const std::string& text) {
  fs::path full = fs::path(root_) / path;
  fs::create_directories(full.parent_path());
  // Binary mode keeps the bytes exactly as given, and the temporary stream closes here, so a
  // library can read the file at once.
  std::ofstream(full, std::ios::binary) << text;
}

void ContentDir::Remove(const std::string& path) { fs::remove(fs::path(root_) / path); }

std::unique_ptr<sk::ContentLibrary> ContentDir::Library() const {
  auto lib = std::make_unique<sk::ContentLibrary>(root_);
  auto& r = lib->components();
  r.Add<Target>("Target").Field("hits", &Target::hits);
  r.Add<Waker>("Waker").Field("label", &Waker::label).Field("peer", &Waker::peer);
  r.Add<Probe>("Probe")
      .Field("flag", &Probe::flag)
      .Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("weight", &Probe::weight)
      .Field("label", &Probe::label)
      .Field("v2", &Probe::v2)
      .Field("v3", &Probe::v3)
      .Field("colour", &Probe::colour)
      .Field("turn", &Probe::turn)
      .Field("mood", &Probe::mood)
      .Field("counts", &Probe::counts)
      .Field("points", &Probe::points)
      .Field("other", &Probe::other)
      .Field("anchor", &Probe::anchor)
      .Field("target", &Probe::target)
      .Field("prefab", &Probe::prefab)
      .Field("note", &Probe::note);
  lib->RegisterAssetLoader<Note>(
      [](const std::string& fullPath, std::string& error) -> std::shared_ptr<const Note> {
        // Counted before reading, so refused loads count too.
        ++NoteLoads();
        std::ifstream in(fullPath);
        auto note = std::make_shared<Note>();
        // Reads the first line only and drops its newline. A file that cannot be opened also
        // leaves the text empty and is refused below.
        std::getline(in, note->text);
        if (note->text.empty()) {
          error = "empty note";
          return nullptr;
        }
        return note;
      });
  return lib;
}

}  // namespace contenttest
