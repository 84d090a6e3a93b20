/*
 * Keeps the level's platforms as a list of Refs filled by Start and steps through it by
 * currentIndex. Activation and deletion skip an index that is out of range or a platform that is
 * gone, while loss and travel notices go through ForEach to each platform still alive. Until Start
 * has run the list is empty and these calls reach no platform.
 */
#include "level/PlatformManager.h"

#include "level/Platform.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace sk {

void PlatformManager::Start() {
  platforms.clear();
  for (Platform* p : gameObject()->GetComponentsInChildren<Platform>()) platforms.emplace_back(p);
  ActivateCurrent();
}

Platform* PlatformManager::CurrentPlatform() const {
  if (currentIndex < 0 || static_cast<size_t>(currentIndex) >= platforms.size()) return nullptr;
  return platforms[static_cast<size_t>(currentIndex)].Get();
}

void PlatformManager::ActivateCurrent() {
  if (Platform* p = CurrentPlatform()) p->Activate();
}

void PlatformManager::IncrementIndex() {
  // There is no upper limit here: stepping past the last platform makes CurrentPlatform null, so
  // nothing is activated.
  ++currentIndex;
  ActivateCurrent();
}

void PlatformManager::DeletePreviousPlatform() {
  // With currentIndex 2 this empties platform 1, so the index must have moved on before the call.
  const int previous = currentIndex - 1;
  if (previous < 0 || static_cast<size_t>(previous) >= platforms.size()) return;
  Platform* p = platforms[static_cast<size_t>(previous)].Get();
  GameObject* go = p ? p->GetGameObject() : nullptr;
  if (!go) return;
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) world().Destroy(t->GetChild(i)->gameObject());
}

template <class Fn>
void PlatformManager::ForEach(Fn fn) const {
  // A copy: a platform's reaction may not reshape the list under the loop.
  const std::vector<Ref<Platform>> all = platforms;
  for (const Ref<Platform>& r : all)
    if (Platform* p = r.Get()) fn(*p);
}

void PlatformManager::StartSwitchingPlatform() {
  ForEach([](Platform& p) { p.StartSwitchingPlatform(); });
}

void PlatformManager::StopSwitchingPlatform() {
  ForEach([](Platform& p) { p.StopSwitchingPlatform(); });
}

void PlatformManager::Lost(GameObject* enemy) {
  ForEach([enemy](Platform& p) { p.Lost(enemy); });
}

void PlatformManager::Lost() {
  ForEach([](Platform& p) { p.Lost(); });
}

}  // namespace sk
