#pragma once
// The world's sound output on OpenAL. With a sound device the mix runs in real
// time on the device. Without one (CI, headless runs) the same sources play
// into a silent loopback device that is mixed as game time advances, so sounds
// start, end and loop on the game clock everywhere.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/WorldSystem.h"

namespace sk {

class AudioClip;
class AudioSource;

class AudioSystem : public WorldSystem {
 public:
  enum class Mode {
    Device,    ///< the default sound device, or loopback when none opens
    Headless,  ///< loopback only; no device is tried
  };
  /// Opens the output and logs one line saying which. Never fails: with no
  /// output at all, sources stay silent and never play.
  explicit AudioSystem(Mode mode = Mode::Device);
  ~AudioSystem() override;

  /// True when sources mix into the loopback device, on game time.
  bool loopback() const;
  /// False only when neither a device nor the loopback device could be opened.
  bool available() const;
  /// Frames per second of the loopback mix (stereo, float).
  static constexpr int kMixRate = 44100;
  /// Interleaved stereo samples mixed by the latest update (loopback only).
  /// An update longer than 0.25 s is mixed in pieces; this is the last piece.
  std::span<const float> lastMix() const;
  /// Sample frames mixed into the loopback device since it opened.
  int64_t mixedFrames() const;
  /// Holds every sound where it is (the app is in the background) or lets
  /// them go on. A device stops mixing; the loopback mix already follows game
  /// time, which stops with the game.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  /// OpenAL sources currently held by audio sources of this world.
  size_t sourceCount() const;

  /// Applies source settings changed since the last frame, then mixes
  /// deltaTime of sound into the loopback device. No allocation.
  void OnUpdate() override;
  /// Frees device copies of clips that nothing uses any more.
  void OnSceneUnload() override;
  /// After tweens, so sounds started by this frame's callbacks are mixed with it.
  int Order() const override { return 100; }

 private:
  friend class AudioSource;
  struct Impl;
  void MakeCurrent() const;
  /// A new OpenAL source id, or 0 when none is left (logged once).
  unsigned CreateSource();
  void ReleaseSource(unsigned id);
  /// The device's buffer holding clip, uploaded on first use; 0 on failure.
  unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);

  std::unique_ptr<Impl> impl_;
  bool paused_ = false;
};

}  // namespace sk
