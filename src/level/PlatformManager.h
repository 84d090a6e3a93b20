#pragma once
// The platform sequence of a level: sits on the level's root, collects its
// platforms in playing order, knows the current one and broadcasts loss and
// travel notices to all of them.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sk {

class GameObject;
class Platform;

class PlatformManager : public Component {
 public:
  /// Index into the collected platforms of the current one; 0 at level start.
  int currentIndex = 0;

  /// Collects the platforms (this object and all below it, depth-first in
  /// sibling order, active objects only), then activates the current one.
  void Start() override;

  /// The platform at currentIndex, or null past the end (or if it was destroyed).
  Platform* CurrentPlatform() const;
  /// Moves to the next platform and activates it.
  void IncrementIndex();
  /// Destroys every direct child of the platform before the current one; the
  /// platform object itself stays. Does nothing at index 0.
  void DeletePreviousPlatform();
  /// Broadcasts, in collection order.
  void StartSwitchingPlatform();
  void StopSwitchingPlatform();
  void Lost(GameObject* enemy);
  void Lost();

  /// The collected platforms (null entries once destroyed). O(1).
  const std::vector<Ref<Platform>>& Platforms() const { return platforms; }

 private:
  template <class Fn>
  void ForEach(Fn fn) const;
  void ActivateCurrent();

  std::vector<Ref<Platform>> platforms;
};

}  // namespace sk
