#pragma once
// Keeps its object at a fixed offset from a followed object (rotation unchanged).
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"

namespace sk {

class GameObject;

class CameraFollow : public Component {
 public:
  Ref<GameObject> player;
  /// World units.
  Vector3 offset{0.0f};

  void Update() override;
};

}  // namespace sk
