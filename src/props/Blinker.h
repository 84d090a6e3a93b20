#pragma once
// Alternates one material slot of its object's renderer between an "on" and
// an "off" material at a fixed interval, for a limited total time, starting
// with "on" at once. The remaining time is read before every change.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"

namespace sk {

class Renderer;

class Blinker : public Component {
 public:
  /// The slot that blinks; must be a valid slot of the renderer.
  int indexOfToBeBlinkedMaterial = 0;
  /// Seconds between two changes; 0 changes every frame.
  float secondsBetweenBlinks = 1.0f;
  /// Remaining blinking time, seconds; lowered by the interval after each one.
  float blinkTime = 60.0f;
  MaterialRef materialOn;
  MaterialRef materialOff;

 private:
  bool onOff = false;
  Ref<Renderer> mr;

 public:
  void Start() override;
  void OnDestroy() override;
  /// Whether the last change was "on".
  bool isOn() const { return onOff; }

 private:
  Routine Blink();
};

}  // namespace sk
