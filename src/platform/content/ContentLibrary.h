#pragma once
// The content folder: project settings, templates, scenes and assets by
// content-relative path ("templates/enemy.json"), each read and checked once.
//
// Layout: project.json ({"layers": {"8": "Enemy"}, "scenes": ["scenes/game.json"]};
// a scene's build index is its place in "scenes"), templates below templates/,
// scenes below scenes/, assets anywhere (read by the loader registered for
// their type).
//
// A template file is one node; a scene file is {"objects": [nodes]}. A node:
//   "name" (required unless "template"), "id" (for {"ref": id} in the same
//   file), "tag" ("Untagged"), "layer" (name or 0..31; 0), "active" (true),
//   "position", "rotation" (Euler degrees), "scale" (local, [x, y, z]),
//   "components": [{"type": T, <field>: <value>...}], "children": [nodes],
//   "template": "templates/x.json" (built in place as this node; the keys
//   given here override its root's, components and children are appended,
//   and its ids stay its own).
//
// Every problem is one message "<file>: <json path>: expected <what>". A
// template is validated at load by building it once into a private world it
// never wakes, so component constructors must not reach outside their object.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/ObjectTemplate.h"

namespace sk {

class ContentTree;
class JsonTemplate;
class World;

class ContentLibrary {
 public:
  /// root: the content folder (see FindRoot). Nothing is read until asked for.
  explicit ContentLibrary(std::string root);
  ~ContentLibrary();
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  /// The content folder to use: commandLineDir (--content) when given, else
  /// $SKEWER_CONTENT when set, else "content" beside the executable.
  static std::string FindRoot(const std::string& commandLineDir = "");
  /// Lexically normalised content-relative path; false for an empty, absolute
  /// or escaping ("../x") path.
  static bool NormalizePath(const std::string& path, std::string& normal);

  const std::string& root() const { return root_; }
  /// Absolute or root-relative file name of a content path.
  std::string FullPath(const std::string& path) const;
  /// True when the content path names a regular file.
  bool Exists(const std::string& path) const;
  /// Parses one JSON file (uncached). Bad JSON reports its line and column.
  bool LoadJson(const std::string& path, nlohmann::json& out, std::string& error) const;

  /// Component types the loader can create; register before loading content.
  ComponentRegistry& components() { return components_; }

  /// Loader of assets of type A; fullPath is the file name to open.
  template <class A>
  void RegisterAssetLoader(
      std::function<std::shared_ptr<const A>(const std::string& fullPath, std::string& error)>
          loader) {
    assetLoaders_[std::type_index(typeid(A))] =
        [loader = std::move(loader)](const std::string& full,
                                     std::string& error) -> std::shared_ptr<const void> {
      return loader(full, error);
    };
  }
  /// An asset by content path, loaded once per type and path. Null with error set.
  template <class A>
  std::shared_ptr<const A> LoadAsset(const std::string& path, std::string& error) {
    return std::static_pointer_cast<const A>(
        LoadAssetChecked(std::type_index(typeid(A)), path, error));
  }
  bool HasAssetLoader(std::type_index type) const { return assetLoaders_.count(type) != 0; }
  /// As LoadAsset, for a normalised path of an existing file with a registered loader.
  std::shared_ptr<const void> LoadAssetErased(std::type_index type, const std::string& path,
                                              std::string& error);
  /// The asset a field loaded before under exactly this spelling of its path
  /// (as written, before normalising), or null. Assets stay loaded, so a field
  /// read again in a later build skips the path checks and the file system.
  std::shared_ptr<const void> AssetAsWritten(std::type_index type,
                                             const std::string& written) const;
  void RememberAssetAsWritten(std::type_index type, const std::string& written,
                              std::shared_ptr<const void> asset);

  /// Reads project.json once and names its layers (8..31) through Layers::SetName.
  bool LoadProject(std::string& error);
  /// Scene files by build index (after LoadProject).
  const std::vector<std::string>& scenes() const { return scenes_; }

  /// A template, compiled and validated on first use, then shared. Null with error set.
  TemplateRef LoadTemplate(const std::string& path, std::string& error);
  /// For templates built in place: also refuses a template still being compiled
  /// further up, with cycle set to "a.json uses b.json uses a.json".
  std::shared_ptr<const JsonTemplate> LoadNestedTemplate(const std::string& path,
                                                         std::string& error, std::string& cycle);

  /// Builds every root node of the scene, then wakes the roots in file order.
  bool LoadScene(World& world, int buildIndex, std::string& error);
  /// Makes LoadScene the world's scene builder (errors go to the log).
  /// The library must outlive the world.
  void InstallSceneBuilder(World& world);

  /// Validates project.json, every scene (listed or below scenes/), every
  /// template below templates/, and that every other .json file parses;
  /// a broken cross-field rule of a component fails it too.
  /// False with the first problem in error.
  bool CheckAll(std::string& error);
  /// The same validation for a run: false only for content a load refuses; a
  /// broken cross-field rule is logged once as a warning and the run plays on.
  bool CheckLoads(std::string& error);
  /// Broken cross-field rules found so far (ComponentTypeInfo::check), one
  /// message each. Outside CheckAll a load that finds one still succeeds and
  /// logs it as a warning: the game runs on with what the content gives.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  enum class LoadState { Compiling, Validating, Ready };
  struct TemplateEntry {
    std::shared_ptr<JsonTemplate> tmpl;
    LoadState state = LoadState::Compiling;
  };
  using ErasedLoader =
      std::function<std::shared_ptr<const void>(const std::string& fullPath, std::string& error)>;

  std::shared_ptr<const JsonTemplate> LoadTemplateImpl(const std::string& path, std::string& error,
                                                       std::string* cycle);
  std::shared_ptr<const ContentTree> LoadSceneTree(const std::string& path, std::string& error);
  std::shared_ptr<const void> LoadAssetChecked(std::type_index type, const std::string& path,
                                               std::string& error);
  bool ReadProject(std::string& error);
  bool CheckEverything(std::string& error);
  void Report(const std::vector<std::string>& problems);
  std::vector<std::string> problems_;
  bool logProblems_ = true;

  std::string root_;
  ComponentRegistry components_;
  std::unordered_map<std::type_index, ErasedLoader> assetLoaders_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assets_;
  std::unordered_map<std::type_index, std::unordered_map<std::string, std::shared_ptr<const void>>>
      assetsAsWritten_;

  bool projectRead_ = false;
  std::string projectError_;
  std::vector<std::string> scenes_;

  std::unordered_map<std::string, TemplateEntry> templates_;
  std::vector<std::string> compiling_;  // in-place nesting chain being compiled
  std::vector<std::string> round_;      // loaded since the outermost call, undone on failure
  int loadDepth_ = 0;
  std::unordered_map<std::string, std::shared_ptr<const ContentTree>> sceneTrees_;
};

}  // namespace sk
