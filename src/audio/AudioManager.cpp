#include "audio/AudioManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {

void AudioManager::Awake() {
  if (!instance) {
    instance = this;
  } else if (instance.Get() != this) {
    // The copy that a scene reload brings along.
    world().Destroy(gameObject());
    return;
  }
  world().DontDestroyOnLoad(gameObject());
  for (Sound& s : sounds) {
    AudioSource* source = gameObject()->AddComponent<AudioSource>();
    s.source = source;
    source->clip = s.clip;
    if (s.name == "Theme") themeSource = source;
    source->volume = s.volume;
    source->pitch = s.pitch;
    source->loop = s.loop;
  }
  // The music runs from the first scene for the whole run; Play ignores its
  // name, so this is the one place that starts it.
  if (AudioSource* theme = themeSource.Get()) theme->Play();
}

Sound* AudioManager::Find(const std::string& name) {
  for (Sound& s : sounds)
    if (s.name == name) return &s;
  Log::Warning("Sound: " + name + " not found!");
  return nullptr;
}

void AudioManager::Play(const std::string& name) {
  if (name == "Theme") return;
  if (Sound* s = Find(name))
    if (AudioSource* source = s->source.Get()) source->Play();
}

void AudioManager::Stop(const std::string& name) {
  if (Sound* s = Find(name))
    if (AudioSource* source = s->source.Get()) source->Stop();
}

}  // namespace sk
