// One headless frame of a world whose only work is N looping audio sources
// mixed into the loopback device, beside a bare OpenAL loopback render of the
// same N voices; also counts heap allocations of a steady-state frame.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

#include "alloc_counter.h"

namespace {

// One second of mono sound at 22050 Hz. A step of 0.1 rad per sample makes a period of about 63
// samples, so roughly 351 Hz, and the peak of 8000 stays well inside the int16_t range.
std::vector<int16_t> TonePcm() {
  std::vector<int16_t> pcm(22050);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.1));
  return pcm;
}

void BM_AudioFrame(benchmark::State& state) {
  sk::World world;
  world.AddSystem(std::make_unique<sk::AudioSystem>(sk::AudioSystem::Mode::Headless));
  auto clip = sk::AudioClip::FromSamples("tone", 22050, 1, TonePcm());
  for (int i = 0; i < state.range(0); ++i) {
    auto* s = world.CreateGameObject("speaker")->AddComponent<sk::AudioSource>();
    s->clip = clip;
    s->loop = true;
    // Voice 0 plays at 1.00 and voice 63 at 1.63; the bare benchmark uses the same formula, so
    // both mix the same set of pitches.
    s->pitch = 1.0f + 0.01f * static_cast<float>(i);
    s->Play();
  }
  // Run before the counter is read, so what the first frame allocates is left out of the per-frame
  // figure.
  world.Frame(1.0f / 60.0f);
  long before = benchalloc::count.load();
  long frames = 0;
  for (auto _ : state) {
    world.Frame(1.0f / 60.0f);
    ++frames;
  }
  // Only operator new is counted; memory taken by calling malloc directly does not show here.
  state.counters["allocsPerFrame"] =
      static_cast<double>(benchalloc::count.load() - before) / static_cast<double>(frames);
}
// With 0 sources the run gives the fixed cost of a frame, the baseline for the other counts.
BENCHMARK(BM_AudioFrame)->Arg(0)->Arg(4)->Arg(16)->Arg(64);

// The same voices straight on OpenAL, rendering 735 frames (1/60 s) per iteration.
void BM_BareLoopbackRender(benchmark::State& state) {
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open(nullptr);
  // Key and value pairs closed by a 0; the render call writes its samples in this format.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT, ALC_FREQUENCY, 44100, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  alcMakeContextCurrent(context);
  alDistanceModel(AL_NONE);
  std::vector<int16_t> pcm = TonePcm();
  ALuint buffer;
  alGenBuffers(1, &buffer);
  // The size is in bytes: 22050 samples of 2 bytes are 44100.
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), 22050);
  std::vector<ALuint> sources(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < sources.size(); ++i) {
    alGenSources(1, &sources[i]);
    alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(sources[i], AL_LOOPING, AL_TRUE);
    alSourcef(sources[i], AL_PITCH, 1.0f + 0.01f * static_cast<float>(i));
    alSourcePlay(sources[i]);
  }
  // 44100 / 60 = 735 sample frames, each with a left and a right float, so 1470 values.
  std::vector<float> mix(735 * 2);
  for (auto _ : state) {
    render(device, mix.data(), 735);
    benchmark::DoNotOptimize(mix.data());
  }
  // Sources go first, because OpenAL refuses to delete a buffer still attached to one.
  for (ALuint s : sources) alDeleteSources(1, &s);
  alDeleteBuffers(1, &buffer);
  // The context is released before it is destroyed, and the device is closed last, once no context
  // is left on it.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}
BENCHMARK(BM_BareLoopbackRender)->Arg(0)->Arg(4)->Arg(16)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
