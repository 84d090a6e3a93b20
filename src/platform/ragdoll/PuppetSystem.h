#pragma once
// The frame hooks of the world's puppets. PuppetSystem runs before the
// animation pass at frame begin (puts the targets back to their animated
// pose) and before the physics step (drives the muscles); PuppetPoseSystem
// runs late in every frame, after the steps and the per-frame work, and shows
// the simulated pose on the targets, so a frame without a step shows it too.
#include <vector>

#include "platform/core/WorldSystem.h"

namespace sk {

class Puppet;
class World;

class PuppetSystem : public WorldSystem {
 public:
  /// Below the animation system and the physics world (both 0).
  static constexpr int kOrder = -10;

  /// The world's puppet systems (this and its pose system), added on first use.
  static PuppetSystem& Of(World& world);

  void Add(Puppet* p) { puppets_.push_back(p); }
  void Remove(Puppet* p);
  const std::vector<Puppet*>& puppets() const { return puppets_; }

  int Order() const override { return kOrder; }
  void OnFrameBegin() override;
  /// Cost: per alive muscle two pose reads and two velocity writes; per
  /// frozen muscle two velocity reads until it sleeps; nothing once asleep.
  void OnFixedStep() override;

 private:
  friend class PuppetPoseSystem;
  std::vector<Puppet*> puppets_;
};

class PuppetPoseSystem : public WorldSystem {
 public:
  /// After the physics world and the camera rig.
  static constexpr int kOrder = 10;
  int Order() const override { return kOrder; }
  /// Cost: one world pose write per muscle still in a puppet.
  void OnLateUpdate() override;
};

}  // namespace sk
