/*
 * Runs one level from its creation to its end. Start builds the level from a template and looks up
 * the objects it needs; from then on platforms call CheckWin, which either moves the player to the
 * next platform or ends the level, and Lost ends it the other way. The win and lost flags are
 * shared by these paths: once either is set, Update stops steering the camera and later calls to
 * CheckWin, Win and Lost return at once. Waits are coroutines, so callers get control back before
 * travel or the win screen begins.
 */
#include "level/GameManager.h"

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "level/EnemyManager.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "level/Player.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/clients/Clients.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/path/PathCreator.h"
#include "platform/tween/TweenSystem.h"
#include "progress/SaveData.h"
#include "progress/UIManager.h"

namespace sk {

// With 5 templates, level 7 gives 2; level -1 leaves a remainder of -1, which becomes 4.
int GameManager::TemplateIndexOf(int level, int count) {
  if (count <= 0) return 0;
  // A remainder keeps the sign of the level: a damaged save's -1 would index before the list.
  const int r = level % count;
  return r < 0 ? r + count : r;
}

int GameManager::TemplateIndex() const {
  return TemplateIndexOf(SaveData::data.currentLevel, static_cast<int>(levels.size()));
}

// Events carry the template index, not the level number: with 5 templates, level 7 logs
// LEVEL_START_2.
void GameManager::SendEvent(const std::string& prefix) {
  RecordStatus status =
      Clients::Of(world()).analytics.LogEvent(prefix + std::to_string(TemplateIndex()));
  Log::Info(ToString(status));
}

void GameManager::Start() {
  const int currentLevel = SaveData::data.currentLevel;
  if (UIManager* ui = uiManager.Get()) ui->AdjustProgressBar(currentLevel);
  if (levels.empty()) {
    Log::Warning("GameManager: 'levels' holds no level template; there is nothing to play");
    return;
  }
  const int i = TemplateIndex();
  SendEvent("LEVEL_START_");
  const ObjectTemplate* level = levels[static_cast<size_t>(i)].get();
  GameObject* created =
      level ? world().Instantiate(*level, Vector3(0.0f), Quaternion(1, 0, 0, 0)) : nullptr;
  if (!created) {
    Log::Warning("GameManager: level template " + std::to_string(i) + " could not be built");
    return;
  }
  // The mode is chosen by the created object's name: a case-sensitive "Boss" anywhere in it turns
  // on explosive aiming and arrows.
  if (created->name.find("Boss") != std::string::npos) {
    if (auto* raycast = world().FindObjectOfType<CrosshairRaycast>()) raycast->explosive = true;
    if (auto* arrows = world().FindObjectOfType<ArrowsManager>()) arrows->explosive = true;
  }
  // After the mode switch, so the quiver is built for the right kind of arrow.
  if (auto* arrows = world().FindObjectOfType<ArrowsManager>()) arrows->ControledStart();
  // Looked up only now because the platforms come with the level just created.
  PlatformManager = world().FindObjectOfType<sk::PlatformManager>();
  if (!cvc) cvc = world().FindObjectOfType<VirtualCamera>();
  cc = cvc ? &cvc->composer() : nullptr;
}

void GameManager::Update() {
  if (win || lost) return;
  sk::PlatformManager* pm = PlatformManager.Get();
  Platform* current = pm ? pm->CurrentPlatform() : nullptr;
  VirtualCamera* cam = cvc.Get();
  if (!current || !cam) return;
  // A live cam means cc is set: Start assigns both, and nothing else here changes cvc.
  cc->deadZoneWidth = 0.0f;
  cc->deadZoneHeight = 0.0f;
  cam->LookAt = current->GetForward();
}

void GameManager::CheckWin() {
  if (win || lost) return;
  sk::PlatformManager* pm = PlatformManager.Get();
  if (!pm) return;
  const int n = pm->transform()->childCount();
  // currentIndex counts from 0: with 4 platforms, index 3 is the last and wins, while index 2
  // travels on.
  if (n == pm->currentIndex + 1) {
    Win();
    return;
  }
  active = false;
  StartCoroutine(DelayNextPlatform());
}

Routine GameManager::DelayNextPlatform() {
  co_await WaitForSeconds(0.1f);
  sk::PlatformManager* pm = PlatformManager.Get();
  if (!pm) co_return;
  Player* rider = player.Get();
  // The route must be read before IncrementIndex, while the cleared platform is still the current
  // one.
  if (rider)
    if (Platform* cleared = pm->CurrentPlatform()) rider->routeCurve = cleared->GetRouteCurve();
  pm->IncrementIndex();
  if (rider) rider->Activate();
}

void GameManager::Win() {
  if (win || lost) return;
  win = true;
  if (GameObject* fx = ps_winL.Get()) fx->SetActive(true);
  if (GameObject* fx = ps_winR.Get()) fx->SetActive(true);
  if (auto* crosshair = world().FindObjectOfType<CrosshairMovement2>()) crosshair->active = false;
  StartCoroutine(DelayedWin());
}

Routine GameManager::DelayedWin() {
  co_await WaitForSeconds(1.0f);
  if (UIManager* ui = uiManager.Get()) ui->Win();
}

void GameManager::Lost(GameObject* enemy) {
  if (win || lost) return;
  // Set before the calls below so that none of them can bring on a win or a second loss.
  lost = true;
  if (UIManager* ui = uiManager.Get()) ui->Lost();
  SendEvent("LEVEL_LOST_");
  if (auto* crosshair = world().FindObjectOfType<CrosshairMovement2>()) crosshair->active = false;
  if (sk::PlatformManager* pm = PlatformManager.Get()) pm->Lost(enemy);
  StartCoroutine(LostCamera(enemy));
}

namespace {

// The first bone below the hips: enemy root, child 1 (ragdoll), child 0 (hips), child 0.
Transform* BoneBelowHips(GameObject* enemy) {
  Transform* t = enemy->transform();
  // Checks each level before stepping down, so a shorter hierarchy gives null instead of a bad
  // child index.
  for (int index : {1, 0, 0}) {
    if (t->childCount() <= index) return nullptr;
    t = t->GetChild(index);
  }
  return t;
}

}  // namespace

Routine GameManager::LostCamera(GameObject* enemy) {
  GameObject* target = world().CreateGameObject("LostCameraTarget");
  if (enemy) {
    Transform* bone = BoneBelowHips(enemy);
    if (!bone)
      Log::Warning("GameManager: enemy '" + enemy->name +
                   "' has no bone below its hips (child 1, 0, 0); the camera looks at its root");
    target->transform()->SetPosition(bone ? bone->position() : enemy->transform()->position());
  }
  if (VirtualCamera* cam = cvc.Get()) {
    // This stays in place because Update no longer sets LookAt once lost is true.
    cam->LookAt = target->transform();
    cc->trackedObjectOffset = Vector3(0.0f);
    cc->deadZoneWidth = 0.0f;
    cc->deadZoneHeight = 0.0f;
  }
  TweenSystem& tw = TweenSystem::Of(world());
  // The punch runs from 1.3 to 1.8 s and the move from 1.5 to 3.0 s, so they overlap for 0.3 s.
  tw.PunchPosition(target->transform(), Vector3(1, 2, 0), 0.5f, 10, 1.0f, false).SetDelay(1.3f);
  Vector3 away(0.0f);
  if (Camera* main = Camera::main(world())) away = main->transform()->position();
  // A camera at (0, 2, 0) gives (5, 7, -5); without one the point is (5, 5, -5).
  away += Vector3(1, 1, -1) * 5.0f;
  tw.Move(target->transform(), away, 1.5f).SetSnapping(false).SetDelay(1.5f);
  co_return;
}

void GameManager::ActivateCurrentEnemy() {
  if (sk::PlatformManager* pm = PlatformManager.Get())
    if (Platform* current = pm->CurrentPlatform()) current->Activate();
}

EnemyManager* GameManager::CurrentEnemyPlatform(const char* caller) {
  sk::PlatformManager* pm = PlatformManager.Get();
  Platform* current = pm ? pm->CurrentPlatform() : nullptr;
  // The cast gives null both for another kind of platform and for no platform, so one test covers
  // the two.
  auto* enemies = dynamic_cast<EnemyManager*>(current);
  if (!enemies)
    Log::Warning(std::string("GameManager::") + caller +
                 ": the current platform is not an enemy platform; it has no walls for arrows");
  return enemies;
}

Transform* GameManager::GetCurrentWall() {
  EnemyManager* p = CurrentEnemyPlatform("GetCurrentWall");
  return p ? p->GetWall() : nullptr;
}

Transform* GameManager::GetCurrentWall2() {
  EnemyManager* p = CurrentEnemyPlatform("GetCurrentWall2");
  return p ? p->GetWall2() : nullptr;
}

}  // namespace sk
