/*
 * Sets up the whole game headless and plays it through a scripted pointer. Load builds the world
 * and fetches the pointer that the gesture methods drive, so it has to come before them. The
 * gestures turn a body part's collider into a screen point, move the pointer so that the crosshair
 * lands there, and run frames for the game to react. They share the stored press point, from which
 * drags are measured.
 */
#include "game_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "app/GameSetup.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "level/Player.h"
#include "platform/camera/Camera.h"
#include "platform/content/JsonTemplate.h"
#include "platform/core/Log.h"
#include "platform/files/DataFolder.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "progress/SaveData.h"
#include "progress/UIManager.h"

using namespace sk;

namespace aimtest {

// The world must exist before its input backend can be fetched, and the scene builder must be
// installed before the scene loads. Level number and levels are set after loading but before the
// first frame, so the game starts with them. The fixed seed keeps runs repeatable.
void GameTest::Load(std::vector<TemplateRef> levels, int currentLevel) {
  Options options;
  options.headless = true;
  options.seed = 3;
  BuildWorld(world, options, dir);
  input = world.GetSystem<Input>()->backend<ScriptedInput>();
  AimTest::Content().InstallSceneBuilder(world);
  world.LoadSceneNow(0);
  SaveData::data.currentLevel = currentLevel;
  if (!levels.empty()) gm()->levels = std::move(levels);
}

TemplateRef GameTest::Trimmed(const std::string& path, int keep) {
  std::string error;
  nlohmann::json doc;
  EXPECT_TRUE(AimTest::Content().LoadJson(path, doc, error)) << error;
  for (auto& platform : doc["children"]) {
    auto& kids = platform["children"];
    int seen = 0;
    // Only children with a template key count towards keep; others stay. With keep 1, the children
    // {plain, A, B} become {plain, A}. Erasing returns the next element, so the iterator advances
    // only when nothing was removed.
    for (auto it = kids.begin(); it != kids.end();)
      if (it->contains("template") && seen++ >= keep)
        it = kids.erase(it);
      else
        ++it;
  }
  auto t = std::make_shared<JsonTemplate>();
  EXPECT_TRUE(t->Compile(AimTest::Content(), path, doc, error)) << error;
  return t;
}

void GameTest::Frames(int n) {
  for (int i = 0; i < n; ++i) world.Frame(kFrame);
}

// Returns the simulated seconds until pred held, or -1 on timeout. A frame runs before each check,
// so success is above zero and callers can test for that.
double GameTest::RunUntil(const std::function<bool()>& pred, double limit) {
  const double start = world.time().timeDouble();
  while (world.time().timeDouble() - start < limit + 1e-6) {
    world.Frame(kFrame);
    if (pred()) return world.time().timeDouble() - start;
  }
  return -1.0;
}

GameManager* GameTest::gm() const { return world.FindObjectOfType<GameManager>(); }
UIManager* GameTest::ui() const { return world.FindObjectOfType<UIManager>(); }
Player* GameTest::player() const { return world.FindObjectOfType<Player>(); }
PlatformManager* GameTest::pm() const { return world.FindObjectOfType<PlatformManager>(); }
ArrowsManager* GameTest::quiver() const { return world.FindObjectOfType<ArrowsManager>(); }
CrosshairMovement2* GameTest::crosshair() const {
  return world.FindObjectOfType<CrosshairMovement2>();
}

std::vector<Enemy*> GameTest::Enemies() const {
  std::vector<Enemy*> out;
  PlatformManager* p = pm();
  Platform* current = p ? p->CurrentPlatform() : nullptr;
  if (!current) return out;
  for (Enemy* e : current->gameObject()->GetComponentsInChildren<Enemy>())
    if (e->active) out.push_back(e);
  return out;
}

// Matches the name of the part's object; the result is null when no part has it.
Bodypart* GameTest::Part(Enemy* e, const std::string& bone) {
  for (Bodypart* bp : e->gameObject()->GetComponentsInChildren<Bodypart>())
    if (bp->gameObject()->name == bone) return bp;
  return nullptr;
}

Vector3 GameTest::ScreenOf(Bodypart* part) {
  const Collider* c = part->GetComponent<Collider>();
  return Camera::main(world)->WorldToScreenPoint(c->transform()->TransformPoint(c->center));
}

void GameTest::PressAndHoldOn(Bodypart* part, const Vector3& pressAt, float holdSeconds) {
  pressPoint = pressAt;
  input->Press(pressAt);
  Frames(1);
  HoldOn(part, holdSeconds);
}

// Inverts the drag rule to find the pointer: with press x 360, target x 440 and ratio 2 it goes to
// 360 + 80 / 2 = 400. The press point must already be set. Adding one frame after rounding down
// gives at least one, even for a hold of zero.
void GameTest::HoldOn(Bodypart* part, float holdSeconds) {
  const float ratio = crosshair()->speedRatio;
  const int frames = static_cast<int>(holdSeconds / kFrame) + 1;
  for (int i = 0; i < frames; ++i) {
    const Vector3 s = ScreenOf(part);  // the enemy walks: follow it
    input->MoveTo(pressPoint + (Vector3(s.x, s.y, 0) - pressPoint) / ratio);
    Frames(1);
  }
}

void GameTest::Release() {
  input->Release();
  Frames(1);
}

}  // namespace aimtest
