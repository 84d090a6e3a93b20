/*
 * Ties the names used in content to AudioSource's five public settings; the OpenAL id and the last
 * applied values stay private to the component.
 */
#include "platform/audio/AudioContent.h"

#include "platform/audio/AudioSource.h"
#include "platform/content/ComponentRegistry.h"

namespace sk {

void RegisterAudioSourceComponent(ComponentRegistry& registry) {
  registry.Add<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace sk
