#pragma once
// Makes sounds loadable from content: the WAV loader behind clip fields and the
// "AudioSource" component type.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace sk {

class ComponentRegistry;

/// Registers "AudioSource" with its fields clip (WAV path), volume, pitch, loop
/// and playOnAwake.
void RegisterAudioSourceComponent(ComponentRegistry& registry);

/// Registers the WAV loader for std::shared_ptr<const AudioClip> fields and the
/// AudioSource type on a content library (anything with RegisterAssetLoader<A>
/// and components()).
template <class Library>
void RegisterAudioAssets(Library& library) {
  library.template RegisterAssetLoader<AudioClip>(
      std::function<std::shared_ptr<const AudioClip>(const std::string&, std::string&)>(
          &LoadAudioClip));
  RegisterAudioSourceComponent(library.components());
}

}  // namespace sk
