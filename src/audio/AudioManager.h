#pragma once
// Plays the game's short sounds by name. One instance lives for the whole run:
// the first one wakes, survives scene reloads and gives every entry its own
// audio source; the copy each reload brings along removes its own object.
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sk {

class AudioManager : public Component {
 public:
  /// The table, in content order.
  std::vector<Sound> sounds;
  /// Source of the entry named "Theme", set and started (with its loop flag
  /// and volume) when the instance wakes.
  Ref<AudioSource> themeSource;
  /// The one live instance; reads null once it is destroyed.
  static inline Ref<AudioManager> instance;

  void Awake() override;
  /// Restarts the first entry called name; "Theme" is ignored; an unknown
  /// name logs "Sound: <name> not found!".
  void Play(const std::string& name);
  /// Stops the first entry called name ("Theme" included); unknown names log as Play.
  void Stop(const std::string& name);

 private:
  Sound* Find(const std::string& name);
};

}  // namespace sk
