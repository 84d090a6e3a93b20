/*
 * Finds, reads, checks and caches the game's content: JSON documents, assets, templates, scenes
 * and the project file. Template and scene loads make sure the project has been read before
 * anything else. A new template or scene is then parsed, compiled and built once in a scratch
 * world, and it stays cached only if that works. LoadScene builds a checked tree again in the real
 * world and wakes its roots. The load functions return false or null on failure, with the reason
 * in an out parameter, while problems that do not stop a load are gathered by Report.
 */
#include "platform/content/ContentLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/content/ContentTree.h"
#include "platform/content/JsonTemplate.h"
#include "platform/content/LoadContext.h"
#include "platform/content/NumberRange.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace fs = std::filesystem;

namespace sk {

namespace {

constexpr const char* kProjectFile = "project.json";
constexpr int kFirstUserLayer = 8;  // 0..7 are the engine's own

/// "line 3, column 7" and the rest of a parser message, or the message whole.
std::pair<std::string, std::string> SplitParseError(const std::string& what) {
  const std::string marker = "parse error at ";
  auto at = what.find(marker);
  if (at == std::string::npos) return {"/", what};
  auto start = at + marker.size();
  auto colon = what.find(": ", start);
  if (colon == std::string::npos) return {what.substr(start), ""};
  return {what.substr(start, colon - start), what.substr(colon + 2)};
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  // compare stops at the end of s, so a string shorter than the prefix is just unequal.
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ContentLibrary::ContentLibrary(std::string root) : root_(std::move(root)) {}
ContentLibrary::~ContentLibrary() = default;

// ---- files -----------------------------------------------------------------

std::string ContentLibrary::FindRoot(const std::string& commandLineDir) {
  // The first source that gives an answer wins: the command line, the environment, the folder
  // beside the executable, then "content" under the working directory. Whether the folder exists
  // is not checked here.
  if (!commandLineDir.empty()) return commandLineDir;
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("SKEWER_CONTENT"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return (exe.parent_path() / "content").string();
  return "content";
}

// Works on the text alone, without touching the disk: "scenes/./old/../game.json" becomes
// "scenes/game.json". The output may already be written when the result is false, so callers must
// go by the return value.
bool ContentLibrary::NormalizePath(const std::string& path, std::string& normal) {
  if (path.empty() || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
    return false;
  fs::path p = fs::path(path).lexically_normal();
  if (p.is_absolute() || p.has_root_name() || p.empty()) return false;
  // Normalizing has folded the inner ".." parts away, so one that is left climbs out of the
  // folder: "a/../../b" becomes "../b" and is refused.
  for (const auto& part : p)
    if (part == "..") return false;
  normal = p.generic_string();
  // "." is the content folder itself and a trailing slash names a folder, so neither can be a file
  // path.
  return !normal.empty() && normal != "." && normal.back() != '/';
}

std::string ContentLibrary::FullPath(const std::string& path) const {
  // Joining with an absolute path would drop the root altogether; NormalizePath refuses such
  // paths.
  return (fs::path(root_) / path).string();
}

bool ContentLibrary::Exists(const std::string& path) const {
  std::error_code ec;
  // The error code form makes a missing or unreachable file plain false instead of an exception.
  return fs::is_regular_file(FullPath(path), ec);
}

bool ContentLibrary::LoadJson(const std::string& path, nlohmann::json& out,
                              std::string& error) const {
  std::ifstream in(FullPath(path), std::ios::binary);
  // Opening a folder as a stream can succeed on Linux, so Exists also insists on a regular file.
  if (!in || !Exists(path)) {
    error = path + ": /: expected an existing file in the content folder " + root_;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    out = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    auto [where, what] = SplitParseError(e.what());
    error = path + ": " + where + ": expected valid JSON (" + what + ")";
    return false;
  }
  std::string where, what;
  // By now out holds the parsed document, so a failure here leaves it filled; only a true result
  // makes it usable.
  if (!CheckContentNumbers(out, where, what)) {
    error = path + ": " + where + ": expected " + what;
    return false;
  }
  return true;
}

// ---- assets ----------------------------------------------------------------

std::shared_ptr<const void> ContentLibrary::LoadAssetChecked(std::type_index type,
                                                             const std::string& path,
                                                             std::string& error) {
  // The normal form is also the cache key, so "art/./a.png" and "art/a.png" share one asset.
  std::string normal;
  if (!NormalizePath(path, normal)) {
    error = path + ": /: expected an asset path inside the content folder";
    return nullptr;
  }
  if (!HasAssetLoader(type)) {
    error = normal + ": /: expected an asset of a type with a registered loader";
    return nullptr;
  }
  if (!Exists(normal)) {
    error = normal + ": /: expected an existing file in the content folder " + root_;
    return nullptr;
  }
  std::string why;
  auto asset = LoadAssetErased(type, normal, why);
  if (!asset) error = normal + ": /: expected a loadable asset (" + why + ")";
  return asset;
}

// A shortcut keyed by the path exactly as the content spells it, which spares normalizing and the
// file check on a repeat. Null only means that this spelling has not been remembered for this
// type.
std::shared_ptr<const void> ContentLibrary::AssetAsWritten(std::type_index type,
                                                           const std::string& written) const {
  auto byType = assetsAsWritten_.find(type);
  if (byType == assetsAsWritten_.end()) return nullptr;
  auto it = byType->second.find(written);
  return it == byType->second.end() ? nullptr : it->second;
}

void ContentLibrary::RememberAssetAsWritten(std::type_index type, const std::string& written,
                                            std::shared_ptr<const void> asset) {
  // Null is not stored, so a failed asset can be tried again. emplace keeps the first asset
  // remembered for a spelling.
  if (asset) assetsAsWritten_[type].emplace(written, std::move(asset));
}

std::shared_ptr<const void> ContentLibrary::LoadAssetErased(std::type_index type,
                                                            const std::string& path,
                                                            std::string& error) {
  // The type is part of the key because one file may be loaded as two asset types, each with its
  // own object.
  auto key = std::make_pair(type, path);
  if (auto it = assets_.find(key); it != assets_.end()) return it->second;
  auto loader = assetLoaders_.find(type);
  if (loader == assetLoaders_.end()) {
    error = "no loader for this asset type";
    return nullptr;
  }
  // Only a success reaches the cache below; after a failure the next request runs the loader
  // again.
  auto asset = loader->second(FullPath(path), error);
  if (!asset) {
    if (error.empty()) error = "its loader refused it";
    return nullptr;
  }
  assets_.emplace(key, asset);
  return asset;
}

// ---- project ---------------------------------------------------------------

bool ContentLibrary::LoadProject(std::string& error) {
  if (!projectRead_) {
    // Set before reading, so the file is read once even if it is bad. Later calls get the stored
    // error back, and an empty error stands for success.
    projectRead_ = true;
    ReadProject(projectError_);
  }
  if (projectError_.empty()) return true;
  error = projectError_;
  return false;
}

// Layers and scenes are collected in locals and applied only after the whole file has passed, so a
// bad project changes neither the layer names nor the scene list.
bool ContentLibrary::ReadProject(std::string& error) {
  nlohmann::json doc;
  if (!LoadJson(kProjectFile, doc, error)) return false;
  LoadContext ctx(*this, kProjectFile);
  // The context carries the JSON path of the value being checked through Push and Pop. Failing
  // paths skip their Pop, which is harmless because the context ends with this function.
  auto fail = [&](const std::string& expected) {
    ctx.Fail(expected);
    error = ctx.error();
    return false;
  };
  if (!doc.is_object())
    return fail("a project {\"layers\": {\"8\": \"<name>\", ...}, \"scenes\": [\"<path>\", ...]}");
  // Unknown keys are refused, so a misspelt "scene" is reported and not silently ignored.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "layers" && it.key() != "scenes") {
      ctx.Push(it.key());
      return fail("a project key (layers, scenes)");
    }

  std::map<int, std::string> layers;
  if (doc.contains("layers")) {
    ctx.Push("layers");
    const auto& j = doc["layers"];
    if (!j.is_object()) return fail("an object of layer numbers to names {\"8\": \"Enemy\"}");
    // Starts with the names of layers 0 to 7, so a user layer can clash neither with those nor
    // with another user layer.
    std::set<std::string> taken;
    for (int i = 0; i < kFirstUserLayer; ++i)
      if (!Layers::LayerToName(i).empty()) taken.insert(Layers::LayerToName(i));
    for (auto it = j.begin(); it != j.end(); ++it) {
      ctx.Push(it.key());
      const std::string& k = it.key();
      // Accepts "8" and "31" but not "08", "+8" or "031". Refusing a leading zero keeps two keys
      // from meaning one layer, and the two-character limit keeps stoi in range.
      bool digits = !k.empty() && k.size() <= 2 &&
                    std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                    (k.size() == 1 || k[0] != '0');
      // Anything that is not a plain number becomes -1 and fails the range test below, as 99 does.
      int n = digits ? std::stoi(k) : -1;
      if (n < kFirstUserLayer || n > 31) return fail("a layer number from 8 to 31 as the key");
      if (!it->is_string() || it->get_ref<const std::string&>().empty())
        return fail("a layer name (non-empty string)");
      if (!taken.insert(it->get<std::string>()).second)
        return fail("a layer name used once (\"" + it->get<std::string>() + "\" is taken)");
      layers[n] = it->get<std::string>();
      ctx.Pop();
    }
    ctx.Pop();
  }

  std::vector<std::string> scenes;
  if (doc.contains("scenes")) {
    ctx.Push("scenes");
    const auto& j = doc["scenes"];
    if (!j.is_array()) return fail("an array of scene paths [\"scenes/game.json\"]");
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.Push(i);
      std::string normal;
      if (!j[i].is_string() || !NormalizePath(j[i].get<std::string>(), normal))
        return fail("a scene path inside the content folder (string)");
      if (!Exists(normal)) return fail("an existing scene file (no file \"" + normal + "\")");
      // Order matters: the position in this list is the build index LoadScene takes. The normal
      // form is kept so that CheckEverything can match it against file names.
      scenes.push_back(normal);
      ctx.Pop();
    }
    ctx.Pop();
  }

  // The project owns the user layers outright: names from an earlier project go.
  for (int i = kFirstUserLayer; i < 32; ++i) {
    auto it = layers.find(i);
    Layers::SetName(i, it == layers.end() ? std::string() : it->second);
  }
  scenes_ = std::move(scenes);
  return true;
}

// ---- templates -------------------------------------------------------------

TemplateRef ContentLibrary::LoadTemplate(const std::string& path, std::string& error) {
  std::string normal;
  if (!NormalizePath(path, normal)) {
    error = path + ": /: expected a template path inside the content folder";
    return nullptr;
  }
  return LoadTemplateImpl(normal, error, nullptr);
}

std::shared_ptr<const JsonTemplate> ContentLibrary::LoadNestedTemplate(const std::string& path,
                                                                       std::string& error,
                                                                       std::string& cycle) {
  return LoadTemplateImpl(path, error, &cycle);
}

// Takes a template through Compiling, Validating and Ready. The cycle pointer is given only for
// nested templates; when it is null, a template still being compiled is returned like any other
// entry.
std::shared_ptr<const JsonTemplate> ContentLibrary::LoadTemplateImpl(const std::string& path,
                                                                     std::string& error,
                                                                     std::string* cycle) {
  // Layer names in nodes resolve against the project's.
  if (!LoadProject(error)) return nullptr;
  if (auto it = templates_.find(path); it != templates_.end()) {
    if (cycle && it->second.state == LoadState::Compiling) {
      // Built in place inside itself: there is no end to that tree.
      auto from = std::find(compiling_.begin(), compiling_.end(), path);
      // With a, b and c being compiled and c nesting b, this yields "b uses c uses b". The error
      // text is left alone, so the caller recognizes this case by the filled cycle.
      for (auto p = from; p != compiling_.end(); ++p) *cycle += *p + " uses ";
      *cycle += path;
      return nullptr;
    }
    // A template still validating may be named by a field (a template that
    // spawns itself); fields never build it during the load.
    return it->second.tmpl;
  }
  nlohmann::json doc;
  if (!LoadJson(path, doc, error)) return nullptr;

  auto tmpl = std::make_shared<JsonTemplate>();
  // Entered before Compile so that references met on the way find this entry. They share the
  // object that Compile is still filling.
  templates_[path] = {tmpl, LoadState::Compiling};
  // Only the outermost load clears the list; nested loads add to it. If a nests b, it ends up as
  // a, b.
  if (loadDepth_++ == 0) round_.clear();
  round_.push_back(path);
  compiling_.push_back(path);
  bool ok = tmpl->Compile(*this, path, doc, error);
  compiling_.pop_back();
  if (ok) {
    templates_[path].state = LoadState::Validating;
    World scratch;
    std::vector<std::string> problems;
    // A trial build in a throwaway world finds errors that compiling alone does not. Problems in
    // the list are reported without failing the load.
    ok = tmpl->BuildWith(scratch, nullptr, nullptr, error, &problems) != nullptr;
    if (ok) Report(problems);
  }
  // Lowered before the failure branch, so zero there means the outermost load. A failed nested
  // load removes only itself and leaves the rest to the outermost one.
  --loadDepth_;
  if (!ok) {
    // Whatever this load pulled in may point at the failed template: drop it all.
    if (loadDepth_ == 0)
      for (const auto& p : round_) templates_.erase(p);
    else
      templates_.erase(path);
    return nullptr;
  }
  templates_[path].state = LoadState::Ready;
  return tmpl;
}

// ---- scenes ----------------------------------------------------------------

std::shared_ptr<const ContentTree> ContentLibrary::LoadSceneTree(const std::string& path,
                                                                 std::string& error) {
  if (!LoadProject(error)) return nullptr;
  // Only trees that passed both steps below are cached, so a scene that failed is read afresh next
  // time.
  if (auto it = sceneTrees_.find(path); it != sceneTrees_.end()) return it->second;
  nlohmann::json doc;
  if (!LoadJson(path, doc, error)) return nullptr;
  auto tree = std::make_shared<ContentTree>();
  if (!tree->CompileScene(*this, path, doc, error)) return nullptr;
  {
    World scratch;
    std::vector<std::string> problems;
    if (!tree->Build(scratch, nullptr, nullptr, nullptr, error, &problems)) return nullptr;
    Report(problems);
  }
  sceneTrees_.emplace(path, tree);
  return tree;
}

bool ContentLibrary::LoadScene(World& world, int buildIndex, std::string& error) {
  if (!LoadProject(error)) return false;
  // The sign is tested before the cast, which would turn -1 into a huge index. With three scenes,
  // 0 to 2 are valid.
  if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= scenes_.size()) {
    error = std::string(kProjectFile) + ": /scenes: expected a scene with build index " +
            std::to_string(buildIndex) + " (there are " + std::to_string(scenes_.size()) + ")";
    return false;
  }
  auto tree = LoadSceneTree(scenes_[static_cast<size_t>(buildIndex)], error);
  if (!tree) return false;
  std::vector<GameObject*> built;
  // Builds every root before any is woken, so an Awake can find objects from the whole scene. No
  // problem list is passed, since LoadSceneTree reported those when it first built the tree.
  if (!tree->Build(world, nullptr, nullptr, &built, error)) return false;
  // An Awake may destroy other roots (a second copy of a singleton): hold refs.
  std::vector<Ref<GameObject>> roots(built.begin(), built.end());
  for (auto& r : roots)
    if (GameObject* go = r.Get(); go && !go->destroyRequested()) world.WakeTree(go);
  return true;
}

void ContentLibrary::InstallSceneBuilder(World& world) {
  // The builder captures this library, so the library must outlive the world's use of it. A failed
  // scene is logged and not passed on to the world.
  world.SetSceneBuilder([this](World& w, int buildIndex) {
    std::string error;
    if (!LoadScene(w, buildIndex, error)) Log::Error(error);
  });
}

// ---- checking everything ---------------------------------------------------

void ContentLibrary::Report(const std::vector<std::string>& problems) {
  // Problems are kept even while logging is off, because CheckAll reads them from the list
  // afterwards.
  for (const std::string& p : problems) {
    if (logProblems_) Log::Warning(p);
    problems_.push_back(p);
  }
}

bool ContentLibrary::CheckAll(std::string& error) {
  // Every problem found here is the answer; none goes to the log as well.
  logProblems_ = false;
  const bool ok = CheckEverything(error);
  logProblems_ = true;
  // The list is not emptied first, so problems from earlier loads count too; cached templates and
  // scenes are not built again to find them. A hard error from CheckEverything takes precedence.
  if (ok && !problems_.empty()) {
    error = problems_.front();
    return false;
  }
  return ok;
}

// Unlike CheckAll, this logs problems as warnings and still succeeds; only a failed load gives
// false.
bool ContentLibrary::CheckLoads(std::string& error) { return CheckEverything(error); }

bool ContentLibrary::CheckEverything(std::string& error) {
  if (!LoadProject(error)) return false;
  std::set<std::string> sceneFiles(scenes_.begin(), scenes_.end());
  for (const auto& s : scenes_)
    if (!LoadSceneTree(s, error)) return false;

  std::vector<std::string> files;
  std::error_code ec;
  // The error code forms keep the walk from throwing. A failed step ends the loop and leaves ec
  // set, which the test after it tells apart from a normal end.
  for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec so that trouble with one entry skips that entry and does not end the
    // walk.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || it->path().extension() != ".json") continue;
    files.push_back(fs::relative(it->path(), root_, fileEc).generic_string());
  }
  if (ec) {
    error = root_ + ": /: expected a readable content folder (" + ec.message() + ")";
    return false;
  }
  // Directory order is unspecified; sorting makes the first error the same on each run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    if (f == kProjectFile || sceneFiles.count(f)) continue;
    // The folder decides how deep the check goes: scenes and templates are compiled and built,
    // while other files need only parse and pass the number check.
    if (StartsWith(f, "scenes/")) {
      if (!LoadSceneTree(f, error)) return false;
    } else if (StartsWith(f, "templates/")) {
      if (!LoadTemplateImpl(f, error, nullptr)) return false;
    } else {
      nlohmann::json ignored;
      if (!LoadJson(f, ignored, error)) return false;
    }
  }
  return true;
}

}  // namespace sk
