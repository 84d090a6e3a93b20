#pragma once
// Shows one randomly chosen variant of a prop: child 0 (the placeholder) is
// hidden at once; at start one child of child 1 (the variants) is activated.
#include "platform/core/Component.h"

namespace sk {

class PropGenerator : public Component {
 public:
  void Awake() override;
  void Start() override;
};

}  // namespace sk
