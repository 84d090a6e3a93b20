/*
 * Builds the whole game headless in a temporary data folder and steps it frame by frame, so level
 * tests can drive the real scene with levels of their own. The constructor loads the scene, then
 * sets the save values and level list, which must happen before the first frame because the level
 * starts there. Levels come either from the shipped JSON with its enemy parts removed or from
 * code, and in both cases MakeTestPlatform puts a TestPlatform on the platforms. A test then
 * clears a platform, and the platform's delayed check reports to the GameManager. Frames and
 * RunUntil move time on; the static save data and data folder are reset when the scene ends.
 */
#include "game_scene.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "app/ContentSetup.h"
#include "app/GameSetup.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "level/Player.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/clients/Clients.h"
#include "platform/content/JsonTemplate.h"
#include "platform/core/Log.h"
#include "platform/files/DataFolder.h"
#include "platform/path/PathCreator.h"
#include "progress/SaveData.h"
#include "progress/UIManager.h"

namespace fs = std::filesystem;
using namespace sk;

namespace leveltest {

// A request made during a ride or with an id that is not accepted is counted and dropped at once.
// Otherwise each request starts its own Check, so several can be waiting together.
void TestPlatform::DelayedCheckWin(float platformInstanceID) {
  if (switchingPlatform || !AcceptsIdentity(platformInstanceID)) {
    ++checksIgnored;
    return;
  }
  StartCoroutine(Check());
}

Routine TestPlatform::Check() {
  co_await WaitForSeconds(1.0f);
  // A ride may have begun during the wait, so the flag is tested a second time. cleared is also
  // read only now: a platform cleared after the request but within the second still passes.
  if (switchingPlatform) {
    ++checksDropped;
    co_return;
  }
  if (!cleared) co_return;
  ++checksPassed;
  if (auto* gm = world().FindObjectOfType<GameManager>()) gm->CheckWin();
}

// The children are looked up once, here, so they must exist before this call. A Route is optional,
// and without one routeCurve is left as it was.
TestPlatform* MakeTestPlatform(GameObject* obj) {
  auto* p = static_cast<TestPlatform*>(obj->AttachComponentQuiet(std::make_unique<TestPlatform>()));
  Transform* t = obj->transform();
  p->forward = t->Find("Forward");
  p->lostWall = t->Find("LostWall");
  p->wall = t->Find("Wall");
  p->wall2 = t->Find("Wall2");
  if (Transform* route = t->Find("Route"))
    p->routeCurve = route->gameObject()->GetComponent<PathCreator>();
  return p;
}

ContentLibrary& Content() {
  // The library is loaded on the first call and shared by all later tests in the process. A failed
  // load is reported in whichever test came first, and the library is returned all the same.
  static std::unique_ptr<ContentLibrary> library = [] {
    auto lib = std::make_unique<ContentLibrary>(ContentLibrary::FindRoot());
    RegisterAllContent(*lib);
    std::string error;
    if (!lib->LoadProject(error)) ADD_FAILURE() << error;
    return lib;
  }();
  return *library;
}

namespace {

// The shipped level, renamed, each direct child of its root made a TestPlatform.
class WithTestPlatforms : public ObjectTemplate {
 public:
  WithTestPlatforms(TemplateRef inner, std::string name)
      : inner_(std::move(inner)), name_(name.empty() ? inner_->name() : std::move(name)) {}
  const std::string& name() const override { return name_; }
  GameObject* Build(World& world, Transform* parent) const override {
    GameObject* root = inner_->Build(world, parent);
    Transform* t = root->transform();
    // MakeTestPlatform adds a component and no child, so childCount stays steady during the loop.
    // Deeper descendants are left alone.
    for (int i = 0; i < t->childCount(); ++i) MakeTestPlatform(t->GetChild(i)->gameObject());
    return root;
  }

 private:
  // inner_ must stay declared before name_: members are initialised in this order, and an empty
  // name is replaced by reading inner_, the parameter having been moved from.
  TemplateRef inner_;
  std::string name_;
};

}  // namespace

TemplateRef GameScene::TestLevel(const std::string& name) {
  // The shipped platforms are enemy platforms: take their EnemyManager and
  // their enemies away, so that TestPlatform is the only platform on each.
  const std::string file = "templates/levels/test_level.json";
  std::string error;
  nlohmann::json doc;
  EXPECT_TRUE(Content().LoadJson(file, doc, error)) << error;
  auto dropWhere = [](nlohmann::json& list, auto pred) {
    // A value that is not an array is left untouched.
    if (list.is_array()) list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
  };
  for (auto& platform : doc["children"]) {
    if (platform.contains("components"))
      dropWhere(platform["components"],
                [](const nlohmann::json& c) { return c.value("type", "") == "EnemyManager"; });
    if (platform.contains("children"))
      dropWhere(platform["children"],
                [](const nlohmann::json& k) { return k.contains("template"); });
  }
  auto inner = std::make_shared<JsonTemplate>();
  EXPECT_TRUE(inner->Compile(Content(), file, doc, error)) << error;
  return std::make_shared<WithTestPlatforms>(inner, name);
}

TemplateRef CodeLevel(const std::string& name, const std::vector<std::string>& platforms) {
  // platforms is captured by copy because the template may be built long after the caller's list
  // is gone.
  return std::make_shared<CodeTemplate>(name, [platforms](World& w, Transform* parent) {
    GameObject* root = w.CreateGameObject(platforms.empty() ? "Empty" : "Level", parent);
    root->AttachComponentQuiet(std::make_unique<PlatformManager>());
    for (size_t i = 0; i < platforms.size(); ++i) {
      const std::string& spec = platforms[i];
      // "A/B" makes a platform A with a second test platform B nested below it. Without a slash,
      // find gives npos and substr takes the whole text as the name.
      const size_t slash = spec.find('/');
      GameObject* go = w.CreateGameObject(spec.substr(0, slash), root->transform());
      go->transform()->SetLocalPosition(Vector3(0, 0, 6.0f * static_cast<float>(i)));
      w.CreateGameObject("Forward", go->transform())
          ->transform()
          ->SetLocalPosition(Vector3(0, 1, 4));
      w.CreateGameObject("LostWall", go->transform());
      if (i + 1 < platforms.size()) {
        GameObject* route = w.CreateGameObject("Route", go->transform());
        auto* path =
            static_cast<PathCreator*>(route->AttachComponentQuiet(std::make_unique<PathCreator>()));
        // The 6 units match the spacing between platforms above, so change both together. The last
        // platform gets no route.
        path->SetPoints({Vector3(0, 0, 0), Vector3(0, 0, 6)});
      }
      MakeTestPlatform(go);
      if (slash != std::string::npos)
        MakeTestPlatform(w.CreateGameObject(spec.substr(slash + 1), go->transform()));
    }
    return root;
  });
}

GameScene::TempDir::TempDir() {
  // mkdtemp overwrites the X characters in place, so it needs a writable string and not a literal.
  std::string tmpl = (fs::temp_directory_path() / "skewer-level-XXXXXX").string();
  path = mkdtemp(tmpl.data());
}

GameScene::TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path, ec);
}

GameScene::GameScene(std::vector<TemplateRef> levels, int currentLevel, int coins) {
  // The folder must be set and the old save state cleared before the world is built and loaded, or
  // the scene would start from the previous test's data.
  DataFolder::SetPath(dir_.path);
  SaveData::ResetClassStateForTest();
  Options options;
  options.headless = true;
  options.seed = 7;
  BuildWorld(world, options, dir_.path);
  Content().InstallSceneBuilder(world);
  world.LoadSceneNow(0);
  // The keeper has loaded (a fresh record); the level starts at the first frame.
  SaveData::data.currentLevel = currentLevel;
  SaveData::data.coins = coins;
  // An empty list keeps the scene's own levels.
  if (!levels.empty()) gm()->levels = std::move(levels);
}

GameScene::~GameScene() {
  // This body runs before the members are destroyed, so the static state is reset while the world
  // still exists.
  SaveData::ResetClassStateForTest();
  DataFolder::Reset();
}

void GameScene::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.Frame(dt);
}

double GameScene::RunUntil(const std::function<bool()>& pred, double limit) {
  const double start = world.time().timeDouble();
  // A frame is run before the condition is looked at, so success gives a time above 0 even if the
  // condition already held; -1 means it never did. The small margin keeps rounding from cutting
  // off the last frame.
  while (world.time().timeDouble() - start < limit + 1e-6) {
    world.Frame(kFrame);
    if (pred()) return world.time().timeDouble() - start;
  }
  return -1.0;
}

// These accessors search the world on every call, so they still find the right object after a
// scene reload, when a kept pointer would not.
GameManager* GameScene::gm() const { return world.FindObjectOfType<GameManager>(); }
UIManager* GameScene::ui() const { return world.FindObjectOfType<UIManager>(); }
Player* GameScene::player() const { return world.FindObjectOfType<Player>(); }
CrosshairMovement2* GameScene::crosshair() const {
  return world.FindObjectOfType<CrosshairMovement2>();
}
CrosshairRaycast* GameScene::raycast() const { return world.FindObjectOfType<CrosshairRaycast>(); }
ArrowsManager* GameScene::arrows() const { return world.FindObjectOfType<ArrowsManager>(); }
VirtualCamera* GameScene::vcam() const { return world.FindObjectOfType<VirtualCamera>(); }
PlatformManager* GameScene::pm() const { return world.FindObjectOfType<PlatformManager>(); }

TestPlatform* GameScene::platform(int index) const {
  const auto& all = pm()->Platforms();
  // The cast is unchecked: use this and current() only with levels from TestLevel or CodeLevel,
  // never with real enemy platforms.
  return static_cast<TestPlatform*>(all.at(static_cast<size_t>(index)).Get());
}

TestPlatform* GameScene::current() const {
  return static_cast<TestPlatform*>(pm()->CurrentPlatform());
}

void GameScene::ClearCurrent() {
  TestPlatform* p = current();
  // cleared is set before the request, but the outcome comes a second later, so the caller still
  // has to run frames.
  p->cleared = true;
  p->DelayedCheckWin(0.0f);
}

GameObject* GameScene::MakeEnemy(const Vector3& bonePos) {
  GameObject* root = world.CreateGameObject("Enemy");
  root->tag = "Enemy";
  world.CreateGameObject("Enemy Script", root->transform());
  GameObject* ragdoll = world.CreateGameObject("Ragdoll", root->transform());
  GameObject* hips = world.CreateGameObject("Hips", ragdoll->transform());
  hips->tag = "Hips";
  // Only this bone is placed at bonePos; the root and hips get no position, so a camera aimed at
  // them instead would show up in a test.
  world.CreateGameObject("Spine", hips->transform())->transform()->SetPosition(bonePos);
  return root;
}

std::vector<std::string> GameScene::Events() const {
  std::vector<std::string> out;
  // If nothing has been written yet the file cannot be opened, the loop does not run, and the list
  // is empty.
  std::ifstream in(dir_.path + "/analytics.jsonl");
  for (std::string line; std::getline(in, line);)
    out.push_back(nlohmann::json::parse(line).at("event").get<std::string>());
  return out;
}

}  // namespace leveltest
