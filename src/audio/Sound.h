#pragma once
// One named entry of the sound table.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"

namespace sk {

struct Sound {
  /// Key of Play and Stop; compared exactly (case-sensitive).
  std::string name;
  std::shared_ptr<const AudioClip> clip;
  /// 0 to 1 (content refuses other values).
  float volume = 1.0f;
  /// 0.1 to 3 (content refuses other values).
  float pitch = 1.0f;
  /// Made by AudioManager when it wakes; never read from content.
  Ref<AudioSource> source;
  bool loop = false;
};

}  // namespace sk
