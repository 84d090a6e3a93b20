#pragma once
// A decoded sound: 16-bit PCM samples in memory, mono or stereo. Clips are
// shared, immutable assets; each audio device uploads its own copy on first use.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sk {

class AudioClip {
 public:
  /// Decodes a RIFF/WAVE file held in memory: PCM, 8 or 16 bits, mono or stereo.
  /// Anything else, or a malformed file, gives null and a one-line reason in error.
  static std::shared_ptr<const AudioClip> FromWav(std::span<const uint8_t> bytes,
                                                  const std::string& name, std::string& error);
  /// A clip from interleaved samples (channels 1 or 2, frequency 1..384000 Hz,
  /// at least one frame). Null when the arguments make no clip.
  static std::shared_ptr<const AudioClip> FromSamples(const std::string& name, int frequency,
                                                      int channels, std::vector<int16_t> samples);

  const std::string& name() const { return name_; }
  /// Sample frames per second, in Hz.
  int frequency() const { return frequency_; }
  /// 1 (mono) or 2 (stereo).
  int channels() const { return channels_; }
  /// Length in sample frames.
  int samples() const { return static_cast<int>(pcm_.size()) / channels_; }
  /// Length in seconds at pitch 1.
  float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
  /// Interleaved 16-bit samples, samples() * channels() of them.
  const std::vector<int16_t>& pcm() const { return pcm_; }

 private:
  AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> pcm)
      : name_(std::move(name)), frequency_(frequency), channels_(channels), pcm_(std::move(pcm)) {}
  std::string name_;
  int frequency_;
  int channels_;
  std::vector<int16_t> pcm_;
};

/// Reads and decodes a WAV file; the clip is named after the file (no folder,
/// no extension). On failure: null, and error says "<path>: <reason>".
std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& fullPath, std::string& error);

}  // namespace sk
