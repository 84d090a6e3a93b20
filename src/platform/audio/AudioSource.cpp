/*
 * Plays a clip through one OpenAL source per component, created the first time it is needed.
 * Play() binds to the world's AudioSystem, obtains a source id and the clip's buffer from it,
 * pushes the settings and starts; from then on Sync() carries changed fields over. OpenAL ids
 * belong to a context, so the system's context is made current before they are used, and Apply()
 * leaves that to its callers.
 */
#include "platform/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {

namespace {
float Gain(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
float Rate(float p) { return std::isfinite(p) ? std::max(p, 0.0f) : 1.0f; }
}  // namespace

// Registers once, on the first call that finds a system; until then each call looks again.
AudioSystem* AudioSource::Bind() {
  if (!system_) {
    system_ = world().GetSystem<AudioSystem>();
    if (system_) system_->Register(this);
  }
  return system_;
}

void AudioSource::Awake() {
  Bind();
  if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
  if (!system_) return;
  // The source goes before boundClip_ is dropped, because OpenAL will not delete a buffer that is
  // still attached.
  system_->ReleaseSource(id_);
  system_->Unregister(this);
  id_ = 0;
  system_ = nullptr;
  boundClip_.reset();
}

void AudioSource::Apply() {
  // Raw values are remembered, not clamped ones: a volume of 3 is sent as 1 but stored as 3, so
  // Sync() sees no change next frame.
  appliedVolume_ = volume;
  appliedPitch_ = pitch;
  appliedLoop_ = loop;
  alSourcef(id_, AL_GAIN, Gain(volume));
  alSourcef(id_, AL_PITCH, Rate(pitch));
  alSourcei(id_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("Audio: cannot play a disabled audio source on \"" + gameObject()->name + "\"");
    return;
  }
  AudioSystem* sys = Bind();
  if (!sys) {
    Log::Warning("Audio: \"" + gameObject()->name + "\" plays into a world with no AudioSystem");
    return;
  }
  if (!id_) id_ = sys->CreateSource();
  if (!id_) return;
  sys->MakeCurrent();
  // OpenAL refuses a new AL_BUFFER on a playing or paused source.
  alSourceStop(id_);
  if (boundClip_ != clip) {
    ALuint buffer = sys->BufferFor(clip);
    alSourcei(id_, AL_BUFFER, static_cast<ALint>(buffer));
    // After a failed upload this stays null, so the next Play() tries again.
    boundClip_ = buffer ? clip : nullptr;
    if (!buffer) return;
  }
  Apply();
  alSourceRewind(id_);
  alSourcePlay(id_);
}

void AudioSource::Stop() {
  if (!id_ || !system_) return;
  system_->MakeCurrent();
  alSourceStop(id_);
}

bool AudioSource::isPlaying() const {
  if (!id_ || !system_) return false;
  system_->MakeCurrent();
  ALint state = AL_STOPPED;
  alGetSourcei(id_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

float AudioSource::time() const {
  if (!id_ || !system_) return 0.0f;
  system_->MakeCurrent();
  ALfloat seconds = 0.0f;
  alGetSourcef(id_, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void AudioSource::Sync() {
  if (!id_) return;
  if (!isActiveAndEnabled()) {
    if (isPlaying()) alSourceStop(id_);
    return;
  }
  if (volume != appliedVolume_ || pitch != appliedPitch_ || loop != appliedLoop_) {
    system_->MakeCurrent();
    Apply();
  }
}

}  // namespace sk
