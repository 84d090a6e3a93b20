#pragma once
// The explosion effect object: a short light flash, one of its sounds picked
// at random, and its own removal after despawnTime.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/render/Light.h"

namespace sk {

class ExplosionScript : public Component {
 public:
  /// Life of the effect object, seconds.
  float despawnTime = 10.0f;
  /// How long the flash stays on, seconds.
  float lightDuration = 0.02f;
  Ref<Light> lightFlash;
  /// One is played, chosen at random; none plays nothing.
  std::vector<std::shared_ptr<const AudioClip>> explosionSounds;
  Ref<AudioSource> audioSource;

  void Start() override;

 private:
  Routine DestroyTimer();
  Routine LightFlash();
};

}  // namespace sk
