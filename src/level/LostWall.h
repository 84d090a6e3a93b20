#pragma once
// The trigger volume behind the player: a living enemy's arm, leg or chest
// that enters it loses the level. It acts once per scene.
#include "platform/core/Component.h"

namespace sk {

class LostWall : public Component {
 public:
  void OnTriggerEnter(Collider* col) override;
  bool IsDone() const { return done; }

 private:
  bool done = false;
};

}  // namespace sk
