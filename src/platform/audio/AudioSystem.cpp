/*
 * Owns one OpenAL device and context per system, tries a real device first unless headless, and
 * falls back to loopback. Audio sources register here and borrow source ids and shared clip
 * buffers; each update first syncs their settings and then, in loopback only, renders the frames
 * that game time has made due. A null context means there is no output, and the methods that need
 * one return early. Clip buffers are cached without keeping the clips alive, and expired ones are
 * freed when a scene unloads.
 */
#include "platform/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {

namespace {
// A quarter second, 11025 frames: the largest piece rendered at once, and the size the scratch
// buffer is given up front so that mixing never has to grow it.
constexpr int kChunkFrames = AudioSystem::kMixRate / 4;

// The sound libraries below OpenAL (ALSA, PulseAudio clients) print straight to
// stderr while a device is being opened. Only then, stderr goes to a scratch
// file and its lines come back as debug lines of our log.
class StderrToDebugLog {
 public:
  StderrToDebugLog() {
    // Text already buffered must reach the real stderr before the descriptor is switched.
    std::fflush(stderr);
    scratch_ = std::tmpfile();
    // When any step fails, saved_ stays or becomes -1, stderr keeps its target, and the destructor
    // only closes the scratch file.
    saved_ = scratch_ ? dup(STDERR_FILENO) : -1;
    if (saved_ >= 0 && dup2(fileno(scratch_), STDERR_FILENO) < 0) {
      close(saved_);
      saved_ = -1;
    }
  }
  ~StderrToDebugLog() {
    if (saved_ >= 0) {
      // Pushes buffered library output into the scratch file while stderr still points there. The
      // real stderr is restored before anything is logged, so log lines cannot land in the file
      // being read.
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      // The duplicated descriptor shares its file offset, which now sits after the last text
      // written.
      std::rewind(scratch_);
      char line[512];
      // Reads at most 511 characters at a time, so a longer line becomes several log entries.
      while (std::fgets(line, sizeof line, scratch_)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!text.empty()) Log::Debug("Audio library: " + text);
      }
    }
    if (scratch_) std::fclose(scratch_);
  }
  StderrToDebugLog(const StderrToDebugLog&) = delete;
  StderrToDebugLog& operator=(const StderrToDebugLog&) = delete;

 private:
  std::FILE* scratch_ = nullptr;
  int saved_ = -1;
};
}  // namespace

// The state behind the public class. A set context means sound output exists; a set renderSamples
// means that output is loopback. The open functions leave device and context null on failure, so
// another way of opening can be tried afterwards.
struct AudioSystem::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // set only for loopback
  std::vector<float> scratch;                      // kChunkFrames stereo frames
  size_t lastFrames = 0;
  double pendingFrames = 0.0;  // fractional frames carried to the next update
  int64_t mixedFrames = 0;
  std::vector<AudioSource*> sources;
  size_t alSources = 0;
  bool outOfSources = false;
  struct CachedBuffer {
    // Weak, so the cache does not keep a clip in memory; an expired pointer marks a buffer that
    // can go.
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };
  // Keyed by address, which a later clip may reuse, so a hit counts only if the weak pointer still
  // leads to the same clip.
  std::unordered_map<const AudioClip*, CachedBuffer> buffers;

  bool OpenLoopback() {
    // The null device asks about the library itself, since no device is open yet.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) return false;
    device = open(nullptr);
    if (!device) return false;
    if (!supported(device, kMixRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    // Pairs of attribute and value, ended by 0. They fix the layout that scratch and lastMix()
    // rely on: two floats per frame at kMixRate.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            kMixRate,
                            0};
    context = alcCreateContext(device, attrs);
    if (!context) {
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    // Set only once everything else has succeeded, because loopback() and OnUpdate() take it as
    // proof of a working loopback context.
    renderSamples = render;
    scratch.assign(static_cast<size_t>(kChunkFrames) * 2, 0.0f);
    return true;
  }

  bool OpenDevice() {
    device = alcOpenDevice(nullptr);
    if (!device) return false;
    context = alcCreateContext(device, nullptr);
    if (!context) {
      alcCloseDevice(device);
      device = nullptr;
      return false;
    }
    return true;
  }
};

AudioSystem::AudioSystem(Mode mode) : impl_(std::make_unique<Impl>()) {
  // OpenAL Soft reads its log level once, at its first call; the player is told
  // what matters in our own line below. A level set by the user is kept.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  bool opened = false;
  if (mode == Mode::Device) {
    // Lives only for this block, so stderr is back in place before the result is logged.
    StderrToDebugLog quiet;
    opened = impl_->OpenDevice();
  }
  if (opened) {
    const ALCchar* name = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Audio: playing on ") + (name ? name : "the default sound device"));
  } else if (impl_->OpenLoopback()) {
    Log::Info(mode == Mode::Headless
                  ? "Audio: headless, mixing into a silent loopback device"
                  : "Audio: no sound device, mixing into a silent loopback device");
  } else {
    Log::Warning("Audio: no sound device and no loopback mixing; sounds are off");
    return;
  }
  MakeCurrent();
  // Sounds are not positioned: no distance attenuation anywhere.
  alDistanceModel(AL_NONE);
}

AudioSystem::~AudioSystem() {
  if (!impl_->context) return;
  MakeCurrent();
  // The world frees its objects (and so every AudioSource) before its systems;
  // these are only the sources of components that outlived it.
  for (AudioSource* s : impl_->sources) {
    if (s->id_) alDeleteSources(1, &s->id_);
    // Clearing the id and the system pointer turns later calls on a surviving component, such as
    // Stop() or OnDestroy(), into no-ops.
    s->id_ = 0;
    s->system_ = nullptr;
  }
  // Buffers follow the sources, since an attached buffer cannot be deleted.
  for (auto& [key, entry] : impl_->buffers) alDeleteBuffers(1, &entry.buffer);
  // A context must not be current when it is destroyed, and its device can close only after it.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  alcCloseDevice(impl_->device);
}

bool AudioSystem::loopback() const { return impl_->renderSamples != nullptr; }
bool AudioSystem::available() const { return impl_->context != nullptr; }
int64_t AudioSystem::mixedFrames() const { return impl_->mixedFrames; }
size_t AudioSystem::sourceCount() const { return impl_->alSources; }

std::span<const float> AudioSystem::lastMix() const {
  // Two floats per frame. The view is empty when the latest update had no whole frame due, and the
  // next mix overwrites its contents.
  return {impl_->scratch.data(), impl_->lastFrames * 2};
}

void AudioSystem::MakeCurrent() const {
  // Several worlds (tests) may each hold a context; OpenAL has one current.
  if (impl_->context && alcGetCurrentContext() != impl_->context)
    alcMakeContextCurrent(impl_->context);
}

unsigned AudioSystem::CreateSource() {
  if (!impl_->context) return 0;
  MakeCurrent();
  // Clears any older error, so the check below reports on this call alone.
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR || id == 0) {
    if (!impl_->outOfSources) Log::Warning("Audio: out of sound sources; some sounds stay silent");
    // Keeps the warning from repeating until ReleaseSource() frees a source and resets the flag.
    impl_->outOfSources = true;
    return 0;
  }
  // Relative to the listener at offset zero, so the source stays at the listener wherever that is.
  alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
  ++impl_->alSources;
  return id;
}

void AudioSystem::ReleaseSource(unsigned id) {
  // Id 0 is accepted, which lets a component that never played be destroyed the same way.
  if (!id || !impl_->context) return;
  MakeCurrent();
  ALuint al = id;
  alSourceStop(al);
  alDeleteSources(1, &al);
  --impl_->alSources;
  impl_->outOfSources = false;
}

unsigned AudioSystem::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip || !impl_->context) return 0;
  auto it = impl_->buffers.find(clip.get());
  if (it != impl_->buffers.end()) {
    // An expired entry locks to null and so never equals the non-null clip.
    if (it->second.clip.lock() == clip) return it->second.buffer;
    // A freed clip's address came back; its buffer is attached to nothing.
    MakeCurrent();
    alDeleteBuffers(1, &it->second.buffer);
    impl_->buffers.erase(it);
  }
  MakeCurrent();
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // The size is in bytes: 1000 stereo frames are 2000 samples, or 4000 bytes.
  alBufferData(buffer, format, clip->pcm().data(),
               static_cast<ALsizei>(clip->pcm().size() * sizeof(int16_t)), clip->frequency());
  if (alGetError() != AL_NO_ERROR) {
    if (buffer) alDeleteBuffers(1, &buffer);
    Log::Warning("Audio: could not upload clip \"" + clip->name() + "\"");
    return 0;
  }
  impl_->buffers[clip.get()] = {clip, buffer};
  return buffer;
}

void AudioSystem::Register(AudioSource* source) { impl_->sources.push_back(source); }

void AudioSystem::Unregister(AudioSource* source) {
  // The last entry fills the gap, so removal does not keep the order of sources.
  auto& v = impl_->sources;
  auto it = std::find(v.begin(), v.end(), source);
  if (it != v.end()) {
    *it = v.back();
    v.pop_back();
  }
}

void AudioSystem::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // The flag is recorded even without a device; loopback needs nothing more, as it advances only
  // with deltaTime.
  if (!impl_->context || impl_->renderSamples) return;
  if (alcIsExtensionPresent(impl_->device, "ALC_SOFT_pause_device")) {
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
        alcGetProcAddress(impl_->device, "alcDevicePauseSOFT"));
    auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(
        alcGetProcAddress(impl_->device, "alcDeviceResumeSOFT"));
    if (pause && resume) {
      paused ? pause(impl_->device) : resume(impl_->device);
      return;
    }
  }
  // No device pause: the sources themselves, only those that were playing.
  MakeCurrent();
  for (AudioSource* s : impl_->sources) {
    if (!s->id_) continue;
    ALint state = 0;
    alGetSourcei(s->id_, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(s->id_);
    if (!paused && state == AL_PAUSED) alSourcePlay(s->id_);
  }
}

void AudioSystem::OnUpdate() {
  if (!impl_->context) return;
  // Settings go out before mixing, so a change made this frame is heard in this frame's sound.
  for (AudioSource* s : impl_->sources) s->Sync();
  if (!impl_->renderSamples) return;
  MakeCurrent();
  // Whole frames are mixed and the fraction is carried over. At 0.016 s per update, 705.6 frames
  // are due: 705 are mixed and 0.6 kept, then 706.2 gives 706 and keeps 0.2. Without the carry the
  // mix would slowly fall behind game time.
  impl_->pendingFrames += static_cast<double>(world_->time().deltaTime()) * kMixRate;
  auto due = static_cast<int64_t>(impl_->pendingFrames);
  impl_->pendingFrames -= static_cast<double>(due);
  impl_->lastFrames = 0;
  while (due > 0) {
    // A 0.6 s update is 26460 frames, mixed as 11025, 11025 and 4410; lastMix() then shows the
    // 4410.
    const auto n = static_cast<ALCsizei>(std::min<int64_t>(due, kChunkFrames));
    impl_->renderSamples(impl_->device, impl_->scratch.data(), n);
    impl_->lastFrames = static_cast<size_t>(n);
    impl_->mixedFrames += n;
    due -= n;
  }
}

void AudioSystem::OnSceneUnload() {
  if (!impl_->context) return;
  MakeCurrent();
  for (auto it = impl_->buffers.begin(); it != impl_->buffers.end();) {
    // A clip attached to a source is held by its boundClip_, so an expired one has no source still
    // using its buffer.
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      it = impl_->buffers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sk
