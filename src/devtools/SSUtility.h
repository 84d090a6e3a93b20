#pragma once
// Ten screenshots at a fixed interval from the start, named "test<random
// number from 0 to 100>.png", at a resolution multiplier.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace sk {

class SSUtility : public Component {
 public:
  // Scene content sets these; nothing else should.
  /// Seconds between captures.
  int captureEveryNSeconds = 3;
  /// Resolution multiplier of the capture; 0 and 1: the screen's own.
  int qualityMultiplier = 0;

  void Start() override;

 private:
  Routine Capture();
};

}  // namespace sk
