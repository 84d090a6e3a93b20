/*
 * Builds and drives a headless game world for the boss tests. Load sets up the world, loads the
 * first scene, wraps the test's arena in a level made in code and gives it to the game manager as
 * the only level. The arena callback then fills the platform through Box, Spawner and Spawn, and
 * Frames or RunUntil move time on. gm, ui and platform search the world at each call and keep
 * nothing, so they find their objects only after Load has brought them in. The content library is
 * shared by all tests of the process, while each test has its own world.
 */
#include "boss_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "app/ContentSetup.h"
#include "app/GameSetup.h"
#include "enemies/BossEnemyInstantiator.h"
#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "level/LostWall.h"
#include "level/PlatformManager.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/files/DataFolder.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "progress/SaveData.h"
#include "progress/UIManager.h"

using namespace sk;

namespace bosstest {

// Loaded at the first call and kept until the process ends. A failed load is reported to the test
// that made that call, and the library is returned all the same.
ContentLibrary& BossTest::Content() {
  static std::unique_ptr<ContentLibrary> library = [] {
    auto lib = std::make_unique<ContentLibrary>(ContentLibrary::FindRoot());
    RegisterAllContent(*lib);
    std::string error;
    if (!lib->LoadProject(error)) ADD_FAILURE() << error;
    return lib;
  }();
  return *library;
}

// A template that cannot be loaded fails the test without stopping it and comes back null, so
// callers have to cope with null as Spawn does.
TemplateRef BossTest::Template(const std::string& path) {
  std::string error;
  TemplateRef t = Content().LoadTemplate(path, error);
  EXPECT_TRUE(t) << error;
  return t;
}

GameObject* BossTest::Box(World& w, Transform* parent, const std::string& name,
                          const std::string& tag, const Vector3& pos, const Vector3& size) {
  GameObject* go = w.CreateGameObject(name, parent);
  go->tag = tag;
  go->transform()->SetPosition(pos);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

void BossTest::Load(const Arena& arena, const std::string& platformName, bool floor,
                    const std::string& levelName) {
  Options options;
  options.headless = true;
  // A fixed seed, so random draws start from the same state in every test.
  options.seed = 5;
  BuildWorld(world, options, dir);
  Content().InstallSceneBuilder(world);
  world.LoadSceneNow(0);
  // The level keeps this callback beyond the call that made it, so it holds copies of the arena
  // and the name instead of references to Load's parameters.
  auto level = std::make_shared<testsupport::CodeTemplate>(
      levelName, [arena, platformName, floor](World& w, Transform* parent) {
        GameObject* root = w.CreateGameObject("", parent);
        root->AddComponent<PlatformManager>();
        GameObject* p = w.CreateGameObject(platformName, root->transform());
        w.CreateGameObject("Forward", p->transform())->transform()->SetPosition(Vector3(0, 1, 12));
        GameObject* lost = Box(w, p->transform(), "LostWall", "Untagged", Vector3(0, 1.5f, -40),
                               Vector3(30, 3, 0.5f));
        lost->layer = Layers::kIgnoreRaycast;
        lost->GetComponent<BoxCollider>()->isTrigger = true;
        lost->AddComponent<LostWall>();
        // Centred at y -0.25 and 0.5 thick, the floor has its top at 0; it spans x -15 to 15 and z
        // -5 to 25.
        if (floor)
          Box(w, p->transform(), "Floor", "Untagged", Vector3(0, -0.25f, 10),
              Vector3(30, 0.5f, 30));
        // Runs last, so the arena finds the platform with its marker, wall and floor already in
        // place.
        arena(w, p);
        return root;
      });
  // Has to follow the scene load, since the game manager is looked up in the world.
  gm()->levels = {level};
  Frames(2);
}

Enemy* BossTest::EnemyOf(GameObject* root) { return root ? root->GetComponent<Enemy>() : nullptr; }

BossEnemyInstantiator* BossTest::Spawner(World& w, Transform* parent, const std::string& name,
                                         const Vector3& pos, bool producing, float interval) {
  GameObject* go = w.CreateGameObject(name, parent);
  go->transform()->SetPosition(pos);
  auto* s = go->AddComponent<BossEnemyInstantiator>();
  s->instantiator = producing;
  s->instantiateInterval = interval;
  if (producing) s->enemyPrefab = Template("templates/enemy.json");
  return s;
}

GameObject* BossTest::Spawn(const std::string& path, const Vector3& pos, Transform* parent,
                            const Vector3& euler) {
  TemplateRef t = Template(path);
  return t ? world.Instantiate(*t, pos, Euler(euler), parent) : nullptr;
}

void BossTest::Frames(int n) {
  for (int i = 0; i < n; ++i) world.Frame(kFrame);
}

double BossTest::RunUntil(const std::function<bool()>& pred, double limit) {
  const double start = world.time().timeDouble();
  // A frame runs before pred is first asked, so a state that already holds still costs one frame.
  // The small slack keeps rounding from cutting off the last step: with a limit of 1 s a frame may
  // still start at 1 s, and the result can exceed the limit by that frame.
  while (world.time().timeDouble() - start < limit + 1e-6) {
    world.Frame(kFrame);
    if (pred()) return world.time().timeDouble() - start;
  }
  return -1.0;
}

float BossTest::Now() const { return world.time().time(); }

GameManager* BossTest::gm() const { return world.FindObjectOfType<GameManager>(); }
UIManager* BossTest::ui() const { return world.FindObjectOfType<UIManager>(); }

GameObject* BossTest::platform() const {
  auto* pm = world.FindObjectOfType<PlatformManager>();
  return pm && pm->transform()->childCount() > 0 ? pm->transform()->GetChild(0)->gameObject()
                                                 : nullptr;
}

int BossTest::CountNamed(const std::string& prefix) const {
  int n = 0;
  // rfind from position 0 can match only at the start of a name: "Enemy" counts "Enemy 2" but not
  // "BossEnemy".
  for (const Transform* t : world.FindObjectsOfType<Transform>())
    if (t->gameObject()->name.rfind(prefix, 0) == 0) ++n;
  return n;
}

}  // namespace bosstest
