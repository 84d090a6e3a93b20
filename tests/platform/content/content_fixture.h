#pragma once
// A throwaway content folder and a few component types that cover every field codec.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace contenttest {

enum class Mood { Calm, Angry };

struct Note {
  std::string text;
};

struct Target : sk::Component {
  int hits = 0;
};

struct Probe : sk::Component {
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  double weight = 0.0;
  std::string label;
  sk::Vector2 v2{0.0f};
  sk::Vector3 v3{0.0f};
  sk::Vector4 colour{0.0f};
  sk::Quaternion turn{1.0f, 0.0f, 0.0f, 0.0f};
  Mood mood = Mood::Calm;
  std::vector<int> counts;
  std::vector<sk::Ref<sk::Transform>> points;
  sk::Ref<sk::GameObject> other;
  sk::Ref<sk::Transform> anchor;
  sk::Ref<Target> target;
  sk::TemplateRef prefab;
  std::shared_ptr<const Note> note;
};

/// Writes its label (and its peer's name, if set) to WakeLog() when it wakes.
struct Waker : sk::Component {
  std::string label;
  sk::Ref<sk::GameObject> peer;
  void Awake() override;
};
std::vector<std::string>& WakeLog();

/// Times the note loader ran (assets must load once per path).
int& NoteLoads();

/// A content folder under the temp dir, removed with the fixture.
class ContentDir {
 public:
  ContentDir();
  ~ContentDir();
  /// Writes a file (content-relative path), creating folders.
  void Write(const std::string& path, const std::string& text);
  void Remove(const std::string& path);
  const std::string& root() const { return root_; }
  /// A library over this folder with the test components and the note loader.
  std::unique_ptr<sk::ContentLibrary> Library() const;

 private:
  std::string root_;
};

/// The project file most tests use: layer 8 "Enemy", one scene.
extern const char* const kProject;

}  // namespace contenttest
