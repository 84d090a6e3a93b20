#pragma once
// A component that plays one clip through the world's AudioSystem. Sounds are
// not positioned: every source plays at the listener, unattenuated.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace sk {

class AudioSystem;

class AudioSource : public Component {
 public:
  /// The clip played by Play(); a new clip takes effect at the next Play().
  std::shared_ptr<const AudioClip> clip;
  /// Gain, 0 (silent) to 1; values outside are clamped. Applied each frame.
  float volume = 1.0f;
  /// Playback rate (2 plays an octave up in half the time); at least 0. Applied each frame.
  float pitch = 1.0f;
  /// Start again at the end of the clip. Applied each frame.
  bool loop = false;
  /// Play as soon as the component wakes (set by content before it wakes).
  bool playOnAwake = false;

  /// Plays the clip from its start, restarting it when already playing.
  /// Does nothing without a clip; refused (warning) while the source is
  /// disabled or its object inactive.
  void Play();
  /// Stops and rewinds; nothing happens when it is not playing.
  void Stop();
  /// True from Play() until Stop() or the end of a non-looping clip, as the
  /// mix reaches it (in game time when the world mixes into loopback).
  bool isPlaying() const;
  /// Seconds into the clip of the sample being mixed, or 0 when stopped.
  float time() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  AudioSystem* Bind();
  /// Pushes changed settings to OpenAL; stops a source that went inactive.
  void Sync();
  void Apply();

  AudioSystem* system_ = nullptr;
  unsigned id_ = 0;                             // OpenAL source, made on first Play
  std::shared_ptr<const AudioClip> boundClip_;  // keeps the attached buffer alive
  float appliedVolume_ = -1.0f;
  float appliedPitch_ = -1.0f;
  bool appliedLoop_ = false;
};

}  // namespace sk
