#pragma once
// A level piece that is lethal to enemies: a ragdoll bone below the hips
// touching it knocks its enemy down and asks the current platform for a win
// check. How the piece moves (falls, swings) is up to physics and content.
#include <string>

#include "platform/core/Component.h"

namespace sk {

class FallingPlatform : public Component {
 public:
  void OnCollisionEnter(const Collision& collision) override;

 private:
  friend class FallingPlatformTestPeer;
  /// The nearest ancestor of t (t itself not examined) tagged s, or null.
  static Transform* GetParentWithTag(Transform* t, const std::string& s);
};

}  // namespace sk
