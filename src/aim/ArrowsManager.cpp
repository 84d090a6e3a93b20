#include "aim/ArrowsManager.h"

#include "aim/Arrow.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {

void ArrowsManager::ControledStart() {
  if (explosive) {
    arrowPrefab = explosiveArrowPrefab;
  } else {
    Log::Info("NON EXPLOSIVE");
    arrowPrefab = impaleArrowPrefab;
  }
  arrows.clear();
  InstantiateArrows();
}

bool ArrowsManager::MakeArrow(const Vector3& offset) {
  const ObjectTemplate* tmpl = arrowPrefab.get();
  if (!tmpl) return false;  // a scene without arrows (tools, tests of the level flow)
  GameObject* obj = world().Instantiate(*tmpl, transform()->position() + offset,
                                        Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  Arrow* arrow = obj ? obj->GetComponent<Arrow>() : nullptr;
  if (!arrow) {
    Log::Warning("ArrowsManager: template '" + tmpl->name() + "' carries no arrow component");
    if (obj) world().Destroy(obj);
    return false;
  }
  arrow->particleSystemBody = particleSystemBody;
  arrow->particleSystemHead = particleSystemHead;
  arrow->BAM = BAM;
  arrows.push_back(arrow);
  return true;
}

void ArrowsManager::InstantiateArrows() {
  for (const Vector3& o : arrowsPositions)
    if (!MakeArrow(o)) return;
}

void ArrowsManager::ReinstantiateArrows() {
  for (size_t i = 1; i < arrowsPositions.size(); ++i)
    if (!MakeArrow(arrowsPositions[i])) return;
}

Arrow* ArrowsManager::TakeFront() {
  while (!arrows.empty()) {
    Arrow* a = arrows.front().Get();
    arrows.pop_front();
    if (a) return a;
  }
  return nullptr;
}

void ArrowsManager::Shoot(const std::vector<Ref<Transform>>& enemiesTransforms) {
  if (enemiesTransforms.empty()) return;
  Arrow* a = TakeFront();
  if (!a) return;
  a->Shoot(enemiesTransforms);
  ArrangeArrows();
}

void ArrowsManager::Shoot(const Vector3& explosivePosition) {
  Arrow* a = TakeFront();
  if (!a) return;
  a->Shoot(explosivePosition);
  ArrangeArrows();
}

void ArrowsManager::ArrangeArrows() {
  // With a single offset the row empties at every shot: build it afresh.
  if (arrows.empty()) {
    InstantiateArrows();
    return;
  }
  if (Arrow* front = arrows.front().Get())
    front->MovePosition(arrowsPositions.empty() ? transform()->position()
                                                : arrowsPositions[0] + transform()->position());
  if (arrows.size() == 1) ReinstantiateArrows();
}

void ArrowsManager::ClearCurrentArrows() {
  while (!arrows.empty()) {
    if (Arrow* a = arrows.front().Get()) world().Destroy(a->gameObject());
    arrows.pop_front();
  }
  arrows.clear();
}

void ArrowsManager::KillAndReinstantiate() { InstantiateArrows(); }

}  // namespace sk
