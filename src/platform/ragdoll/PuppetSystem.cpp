/*
 * Keeps one list of puppets and walks it at three points of a frame. The pose system holds no list
 * of its own: it reads the one in PuppetSystem and does nothing when that system is missing.
 * Disabled or inactive puppets stay in the list and are skipped on each walk.
 */
#include "platform/ragdoll/PuppetSystem.h"

#include <algorithm>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ragdoll/Puppet.h"

namespace sk {

PuppetSystem& PuppetSystem::Of(World& world) {
  if (auto* s = world.GetSystem<PuppetSystem>()) return *s;
  auto* s = world.AddSystem(std::make_unique<PuppetSystem>());
  // Both systems go in together, so finding the first one is enough to know that the pair exists.
  world.AddSystem(std::make_unique<PuppetPoseSystem>());
  return *s;
}

void PuppetSystem::Remove(Puppet* p) {
  auto it = std::find(puppets_.begin(), puppets_.end(), p);
  if (it != puppets_.end()) puppets_.erase(it);
}

void PuppetSystem::OnFrameBegin() {
  for (Puppet* p : puppets_)
    if (p->isActiveAndEnabled()) p->RestoreAnimatedPose();
}

void PuppetSystem::OnFixedStep() {
  const float dt = world_->time().fixedDeltaTime;
  // Looked up, not created: adding a system while the world walks its systems is not safe.
  const PhysicsWorld* physics = world_->GetSystem<PhysicsWorld>();
  const Vector3 gravity = physics ? physics->gravity() : Vector3(0.0f, -9.81f, 0.0f);
  for (size_t i = 0; i < puppets_.size(); ++i) {
    Puppet* p = puppets_[i];
    if (!p->isActiveAndEnabled()) continue;
    // When HoldParked returns false, a woken bone has unparked the puppet, which then falls
    // through to the switch and is handled in this same step.
    if (p->parked() && p->HoldParked()) continue;
    switch (p->state()) {
      case PuppetState::Alive:
        p->Drive(dt, gravity);
        p->RetryPark(dt);
        break;
      case PuppetState::Frozen:
        p->WatchRest(dt);
        break;
      case PuppetState::Dead:
        break;
    }
  }
}

void PuppetPoseSystem::OnLateUpdate() {
  auto* puppets = world_->GetSystem<PuppetSystem>();
  if (!puppets) return;
  for (Puppet* p : puppets->puppets_)
    if (p->isActiveAndEnabled()) p->ShowPhysicsPose();
}

}  // namespace sk
