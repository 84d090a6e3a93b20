#pragma once
// Health an enemy must lose before it can drop dead. Bosses carry one on
// their root; ordinary enemies have none and drop at the first fatal blow.
#include "platform/core/Component.h"

namespace sk {

class EnemyHealth : public Component {
 public:
  /// Takes one blow off. True when the enemy may now drop dead (health just
  /// ran out), false while health is left or once it has gone below zero.
  virtual bool DecreaseHealth() = 0;
};

}  // namespace sk
