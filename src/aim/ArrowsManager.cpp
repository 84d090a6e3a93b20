/*
 * Keeps a row of waiting arrows as a queue and fires them from the front. ControledStart chooses
 * the template for the kind of level and has to run first, since no arrow can be made until a
 * template is chosen. Each Shoot takes the front arrow, fires it, then moves the next one into the
 * first place and refills the row when one is left. The queue holds Refs, so an entry can turn
 * null when its arrow is destroyed elsewhere, and readers test for that.
 */
#include "aim/ArrowsManager.h"

#include <stdexcept>

#include "aim/Arrow.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {

void ArrowsManager::ControledStart() {
  if (explosive) {
    arrowPrefab = explosiveArrowPrefab;
    if (!arrowPrefab)
      Log::Warning(
          "ArrowsManager: a boss level needs 'explosiveArrowPrefab'; there is none, so "
          "no arrow is made and releases fire nothing");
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
    // Returning false also ends the caller's loop over the offsets. The same template would fail
    // at each of them, so this is logged once per row.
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
  // Starts at 1 because the arrow still waiting takes offset 0.
  for (size_t i = 1; i < arrowsPositions.size(); ++i)
    if (!MakeArrow(arrowsPositions[i])) return;
}

Arrow* ArrowsManager::TakeFront() {
  // Entries whose arrow no longer exists are dropped on the way, so null means that no live arrow
  // is left.
  while (!arrows.empty()) {
    Arrow* a = arrows.front().Get();
    arrows.pop_front();
    if (a) return a;
  }
  return nullptr;
}

void ArrowsManager::Shoot(const std::vector<Ref<Transform>>& enemiesTransforms) {
  // Tested before TakeFront, so a release without targets doesn't use up an arrow.
  if (enemiesTransforms.empty()) return;
  Arrow* a = TakeFront();
  if (!a) return;
  if (Fire(a, [&] { a->Shoot(enemiesTransforms); })) ArrangeArrows();
}

void ArrowsManager::Shoot(const Vector3& explosivePosition) {
  Arrow* a = TakeFront();
  if (!a) return;
  if (Fire(a, [&] { a->Shoot(explosivePosition); })) ArrangeArrows();
}

bool ArrowsManager::Fire(Arrow* a, const std::function<void()>& shot) {
  // Only std::logic_error is taken as the wrong kind of arrow; other exceptions pass through. The
  // arrow has already left the queue, so it is destroyed here, and the false result keeps the row
  // from being rearranged.
  try {
    shot();
    return true;
  } catch (const std::logic_error& e) {
    // The template holds the other kind of arrow: a content error, not a reason to stop the game.
    if (!wrongKindWarned_)
      Log::Warning("ArrowsManager: template '" + (arrowPrefab ? arrowPrefab->name() : "") +
                   "' holds the wrong kind of arrow for this level (" + e.what() +
                   "); its arrows fire nothing");
    wrongKindWarned_ = true;
    world().Destroy(a->gameObject());
    return false;
  }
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
  // With three offsets the row goes from 3 to 2 after one shot and to 1 after the next; that last
  // arrow glides to offset 0 while two new ones fill offsets 1 and 2.
  if (arrows.size() == 1) ReinstantiateArrows();
}

void ArrowsManager::ClearCurrentArrows() {
  while (!arrows.empty()) {
    // Destroys the objects as well as emptying the queue; dropping the Refs alone would leave the
    // arrows in the world.
    if (Arrow* a = arrows.front().Get()) world().Destroy(a->gameObject());
    arrows.pop_front();
  }
  arrows.clear();
}

void ArrowsManager::KillAndReinstantiate() { InstantiateArrows(); }

}  // namespace sk
