/*
 * Validates level templates against what the level flow relies on and reports the first breach as
 * one message. CheckLevelRules gathers files from the scenes' GameManager lists and then from the
 * levels folder, runs CheckLevelTemplate on each file once, and finally compares each list with
 * the boss rhythm through CheckBossSlots. A template is judged by a LevelCheck, which builds it
 * into its own World, pairs each built object with its place in the JSON, and runs checks of which
 * later ones rely on earlier ones. A failure sets the error string and travels up as false.
 */
#include "level/LevelRules.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <set>

#include "enemies/Enemy.h"
#include "level/EnemyManager.h"
#include "level/LostWall.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Vector.h"
#include "platform/path/PathCreator.h"
#include "platform/physics/Collider.h"

namespace sk {

namespace {

using json = nlohmann::json;

constexpr int kLostWallLayer = 2;
// How far a route's ends may lie from the platforms it joins: the player rig
// rests where a route ends and the next route must pick it up there.
constexpr float kRouteEndSlack = 1.5f;
const std::set<std::string> kLevelTags = {"Untagged", "Wall", "Brick", "Barrel", "Link"};

/// A built object with where it came from in the level file: the JSON path of
/// its node, or of the nearest node above it when it was built from another
/// template, and its names from the root down.
struct Located {
  GameObject* go = nullptr;
  std::string jsonPath;
  std::string names;
};

// Walks the built objects and the JSON side by side, parent before children. A null node means the
// object came from another template: it and everything below it keep the path of the nearest node
// in the file, while names go on growing. An empty jsonPath is passed down as it is and becomes /
// only in the stored entry, so child paths start with a single slash.
void Locate(GameObject* go, const json* node, const std::string& jsonPath, const std::string& names,
            std::vector<Located>& out) {
  out.push_back({go, jsonPath.empty() ? "/" : jsonPath, names});
  Transform* t = go->transform();
  const json* kids = node && node->contains("children") ? &(*node)["children"] : nullptr;
  const int inFile = kids && kids->is_array() ? static_cast<int>(kids->size()) : 0;
  // A node built from a template gets the template's children first.
  const int fromTemplate = t->childCount() - inFile;
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* child = t->GetChild(i)->gameObject();
    const std::string childNames = names.empty() ? child->name : names + "/" + child->name;
    // If a template supplies two children and the file adds one, childCount is 3 and fromTemplate
    // is 2, so indices 0 and 1 have no node and index 2 maps to /children/0.
    if (kids && i >= fromTemplate)
      Locate(child, &(*kids)[static_cast<size_t>(i - fromTemplate)],
             jsonPath + "/children/" + std::to_string(i - fromTemplate), childNames, out);
    else
      Locate(child, nullptr, jsonPath, childNames, out);
  }
}

std::string Text(const Vector3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

void CollectTags(GameObject* go, std::set<std::string>& tags) {
  tags.insert(go->tag);
  for (int i = 0; i < go->transform()->childCount(); ++i)
    CollectTags(go->transform()->GetChild(i)->gameObject(), tags);
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// One run over one template. The constructor arguments are held by reference, so they must outlive
// the object.
class LevelCheck {
 public:
  LevelCheck(ContentLibrary& library, const std::string& file, const json& doc,
             const ObjectTemplate& level, std::string& error)
      : library_(library), file_(file), doc_(doc), level_(level), error_(error) {}

  bool Run() {
    root_ = level_.Build(world_, nullptr);
    if (!root_) return Fail(nullptr, "a level template that builds");
    Locate(root_, &doc_, "", "", located_);
    // The order matters: && stops at the first failure, and EnemyPlatforms and Routes use each
    // child's Platform without a null test because Platforms has already proved there is exactly
    // one.
    return Platforms() && Enemies() && EnemyPlatforms() && Routes() && Tags();
  }

 private:
  const Located* Where(GameObject* go) const {
    for (const Located& l : located_)
      if (l.go == go) return &l;
    return nullptr;
  }

  // Writes the message and returns false, so a check can end with return Fail. A listed object
  // gives, for example, /children/1 "Stage/Wall" after the file name; the root has empty names and
  // shows the template's name instead, and a null or unlisted object leaves just the path /.
  bool Fail(GameObject* go, const std::string& what) {
    const Located* l = go ? Where(go) : nullptr;
    error_ = file_ + ": " + (l ? l->jsonPath : std::string("/"));
    if (l) error_ += " \"" + (l->names.empty() ? level_.name() : l->names) + "\"";
    error_ += ": expected " + what;
    return false;
  }

  GameObject* Child(int i) const { return root_->transform()->GetChild(i)->gameObject(); }
  int Count() const { return root_->transform()->childCount(); }

  bool Platforms() {
    if (!root_->GetComponent<PlatformManager>())
      return Fail(root_, "a PlatformManager on the level root");
    if (Count() == 0) return Fail(root_, "at least one platform among the root's children");
    for (int i = 0; i < Count(); ++i) {
      GameObject* child = Child(i);
      std::vector<Platform*> own;
      child->GetComponents<Platform>(own);
      if (own.size() != 1)
        return Fail(child,
                    "one platform component (EnemyManager or BossPlatform) on each of the "
                    "root's children, which are the platforms in playing order (found " +
                        std::to_string(own.size()) + ")");
      // PlatformManager::Start collects active platforms only: with three children and the second
      // switched off, index 1 would mean the third.
      if (!child->activeSelf())
        return Fail(child,
                    "an active platform: inactive ones are skipped when the level "
                    "collects its platforms, and the numbering slips");
      if (i + 1 == Count()) break;
      // Inactive objects are searched too. PlatformManager collects depth-first, so a nested
      // platform would take the index right after its parent and shift the children that follow.
      // Nothing follows the last child, which is why the loop breaks before searching it.
      for (Platform* p : child->GetComponentsInChildren<Platform>(true))
        if (p->gameObject() != child)
          return Fail(p->gameObject(),
                      "no platform below a platform other than the last one (only the final "
                      "platform may hold a relay); the root's last child is the final platform");
    }
    return true;
  }

  bool Enemies() {
    // Only the direct parent counts, so an enemy grouped under an object in between fails even if
    // an EnemyManager sits higher up.
    for (Enemy* e : root_->GetComponentsInChildren<Enemy>(true)) {
      Transform* parent = e->transform()->parent();
      if (!parent || !parent->gameObject()->GetComponent<EnemyManager>())
        return Fail(e->gameObject(),
                    "the enemy root to be a child of its platform (the object with the "
                    "EnemyManager that judges it)");
    }
    return true;
  }

  bool Wall(GameObject* platform, const char* field, Transform* wall) {
    if (!wall) return Fail(platform, std::string("its \"") + field + "\" set to a wall");
    if (wall->gameObject()->tag != "Wall")
      return Fail(wall->gameObject(), std::string("the \"") + field + "\" of " + platform->name +
                                          " to be tagged \"Wall\" (tagged \"" +
                                          wall->gameObject()->tag + "\")");
    if (!wall->gameObject()->GetComponent<Collider>())
      return Fail(wall->gameObject(),
                  std::string("a collider on the \"") + field + "\" of " + platform->name);
    return true;
  }

  bool EnemyPlatforms() {
    for (int i = 0; i < Count(); ++i) {
      GameObject* child = Child(i);
      Platform* p = child->GetComponent<Platform>();
      if (!p->GetForward()) return Fail(child, "its \"forward\" set to the camera's marker");
      if (auto* em = dynamic_cast<EnemyManager*>(p)) {
        if (!Wall(child, "wall", em->wall.Get()) || !Wall(child, "wall2", em->wall2.Get()))
          return false;
      }
      Transform* lost = p->GetLostWall();
      if (!lost) return Fail(child, "its \"lostWall\" set to the lost wall");
      GameObject* lw = lost->gameObject();
      if (!lw->GetComponent<LostWall>())
        return Fail(lw, "a LostWall on the lost wall of " + child->name);
      const Collider* c = lw->GetComponent<Collider>();
      // LostWall acts in OnTriggerEnter, so without a trigger collider it would miss the event
      // that loses the level.
      if (!c || !c->isTrigger)
        return Fail(lw,
                    "a trigger collider (\"isTrigger\": true) on the lost wall of " + child->name);
      if (lw->layer != kLostWallLayer)
        return Fail(lw, "the lost wall of " + child->name +
                            " on layer 2, which the aiming ray passes through (on layer " +
                            std::to_string(lw->layer) + ")");
    }
    return true;
  }

  bool Routes() {
    for (int i = 0; i + 1 < Count(); ++i) {
      GameObject* from = Child(i);
      GameObject* to = Child(i + 1);
      PathCreator* route = from->GetComponent<Platform>()->GetRouteCurve();
      const std::string between = "a route from " + from->name + " to " + to->name;
      if (!route) return Fail(from, between + " in its \"routeCurve\"");
      const VertexPath& path = route->path();
      // Coinciding points give a length of 0 and are refused here, and the count guards the front
      // and back reads that follow.
      if (path.NumPoints() < 2 || path.length() <= 0.0f)
        return Fail(route->gameObject(), between + " with at least two distinct points");
      const Vector3 start = path.vertices().front();
      const Vector3 end = path.vertices().back();
      const Vector3 here = from->transform()->position();
      const Vector3 there = to->transform()->position();
      // The limit itself passes: a start 1.5 units from the platform is accepted, one 1.6 units
      // away is not. The end is measured the same way.
      if (Distance(start, here) > kRouteEndSlack)
        return Fail(route->gameObject(), between + " that starts where " + from->name + " stands " +
                                             Text(here) + " (it starts at " + Text(start) + ")");
      if (Distance(end, there) > kRouteEndSlack)
        return Fail(route->gameObject(), between + " that ends where " + to->name + " stands " +
                                             Text(there) + " (it ends at " + Text(end) + ")");
    }
    return true;
  }

  // The tags the enemy templates built in this file carry.
  void EnemyTags(const json& node, std::set<std::string>& tags) {
    if (node.is_object()) {
      if (auto it = node.find("template"); it != node.end() && it->is_string()) {
        std::string error;
        if (TemplateRef t = library_.LoadTemplate(*it, error)) {
          // A World of its own keeps the trial object out of world_, and the tags are copied out
          // as strings. Only a template whose root carries an Enemy counts, and then the tags of
          // its whole tree are allowed.
          World scratch;
          if (GameObject* built = t->Build(scratch, nullptr); built && built->GetComponent<Enemy>())
            CollectTags(built, tags);
        }
      }
      // Follows the children written in this file; references nested inside another template's
      // file are not visited.
      if (auto it = node.find("children"); it != node.end())
        for (const json& child : *it) EnemyTags(child, tags);
    }
  }

  bool Tags() {
    std::set<std::string> allowed = kLevelTags;
    EnemyTags(doc_, allowed);
    for (const Located& l : located_)
      if (!allowed.count(l.go->tag)) {
        std::string list;
        for (const std::string& t : allowed) list += (list.empty() ? "\"" : ", \"") + t + "\"";
        return Fail(l.go, "a tag among " + list + " (tagged \"" + l.go->tag + "\")");
      }
    return true;
  }

  ContentLibrary& library_;
  const std::string& file_;
  const json& doc_;
  const ObjectTemplate& level_;
  std::string& error_;
  World world_;
  GameObject* root_ = nullptr;
  std::vector<Located> located_;
};

// Every GameManager "levels" list of a scene document, with its JSON path.
void FindLevelLists(const json& node, const std::string& path,
                    std::vector<std::pair<std::string, const json*>>& out) {
  if (!node.is_object()) return;
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
    for (size_t i = 0; i < comps->size(); ++i) {
      const json& c = (*comps)[i];
      if (c.is_object() && c.value("type", "") == "GameManager" && c.contains("levels"))
        out.emplace_back(path + "/components/" + std::to_string(i) + "/levels", &c["levels"]);
    }
  if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
    for (size_t i = 0; i < kids->size(); ++i)
      FindLevelLists((*kids)[i], path + "/children/" + std::to_string(i), out);
}

}  // namespace

bool CheckLevelTemplate(ContentLibrary& library, const std::string& file, const json& doc,
                        const ObjectTemplate& level, std::string& error) {
  return LevelCheck(library, file, doc, level, error).Run();
}

bool CheckBossSlots(const std::vector<TemplateRef>& levels, const std::string& where,
                    std::string& error) {
  const int n = static_cast<int>(levels.size());
  if (n == 0) return true;
  // Level number L plays template L % n and the strip calls it "BOSS" when L % 5 == 4:
  // over one common period every pairing of the two has come up.
  const int period = std::lcm(n, 5);
  // With 10 templates the period is 10, so ten levels settle the list. With 7 it is 35: level 9
  // wants a boss at template 2, but level 2 wants an ordinary one there, so a length that is not a
  // multiple of 5 fails whatever the names.
  for (int level = 0; level < period; ++level) {
    const int k = level % n;
    const bool stripBoss = level % 5 == 4;
    // A null entry counts as ordinary, so at a boss slot it fails and appears as ? in the message.
    // The match is case-sensitive and may fall anywhere in the name.
    const bool templateBoss = levels[k] && Contains(levels[k]->name(), "Boss");
    if (stripBoss == templateBoss) continue;
    const std::string name = levels[k] ? levels[k]->name() : std::string("?");
    error = where + "/" + std::to_string(k) + ": expected " +
            (stripBoss ? "a boss template (\"Boss\" in its name)"
                       : "an ordinary template (no \"Boss\" in its name)") +
            " at template " + std::to_string(k) + ": level number " + std::to_string(level) +
            " plays it, and the progress strip shows that level as " +
            (stripBoss ? "\"BOSS\"" : "an ordinary one") + " (\"" + name +
            "\"); the list needs a multiple of 5 templates with bosses at 4, 9, ...";
    return false;
  }
  return true;
}

bool CheckLevelRules(ContentLibrary& library, std::string& error) {
  std::vector<std::string> files;
  // The lists' boss slots are judged once every level in them has passed.
  std::vector<std::pair<std::string, std::vector<TemplateRef>>> lists;
  for (const std::string& scene : library.scenes()) {
    json doc;
    if (!library.LoadJson(scene, doc, error)) return false;
    // These pointers reach into doc, which ends with this pass of the loop; lists keeps only the
    // loaded templates and the path text.
    std::vector<std::pair<std::string, const json*>> found;
    if (doc.contains("objects") && doc["objects"].is_array())
      for (size_t i = 0; i < doc["objects"].size(); ++i)
        FindLevelLists(doc["objects"][i], "/objects/" + std::to_string(i), found);
    for (const auto& [path, list] : found) {
      std::vector<TemplateRef> levels;
      for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
        const json& entry = (*list)[i];
        const std::string where = scene + ": " + path + "/" + std::to_string(i);
        if (!entry.is_string()) {
          error = where + ": expected a level template path";
          return false;
        }
        std::string why;
        TemplateRef t = library.LoadTemplate(entry.get<std::string>(), why);
        if (!t) {
          error = where + ": expected a level template that loads: " + why;
          return false;
        }
        levels.push_back(t);
        std::string normal;
        // Normalized paths let a template named twice, in one list or in several scenes, be
        // checked once. The list itself keeps both entries because boss slots go by position.
        ContentLibrary::NormalizePath(entry.get<std::string>(), normal);
        if (std::find(files.begin(), files.end(), normal) == files.end()) files.push_back(normal);
      }
      lists.emplace_back(scene + ": " + path, std::move(levels));
    }
  }
  // Levels not (yet) in a list keep the rules too: the developer plays them
  // with --level-template.
  std::vector<std::string> loose;
  std::error_code ec;
  // The error_code forms make a missing folder end the loop with nothing found instead of
  // throwing. Only .json files directly in the folder are taken.
  for (std::filesystem::directory_iterator it(library.FullPath("templates/levels"), ec), end;
       !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json")
      loose.push_back("templates/levels/" + it->path().filename().string());
  // Directory order is unspecified, so sorting keeps the first reported problem the same from run
  // to run.
  std::sort(loose.begin(), loose.end());
  for (const std::string& f : loose)
    if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);

  // Listed levels come first, in list order, then the loose ones by name. The JSON is loaded
  // beside the template because LevelCheck needs its node paths and template references.
  for (const std::string& file : files) {
    json doc;
    if (!library.LoadJson(file, doc, error)) return false;
    TemplateRef level = library.LoadTemplate(file, error);
    if (!level) return false;
    if (!CheckLevelTemplate(library, file, doc, *level, error)) return false;
  }
  for (const auto& [where, levels] : lists)
    if (!CheckBossSlots(levels, where, error)) return false;
  return true;
}

}  // namespace sk
