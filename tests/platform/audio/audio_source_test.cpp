/*
 * Drives audio sources through a world's frame loop and checks the samples that the headless mixer
 * produced. A test builds a short sine clip, hands it to a source, calls Play or Stop, then
 * advances the world, because the mix is refreshed by a frame and not by the call itself. The mix
 * is then judged by its energy and the source by its playing state and time. Time is game time, so
 * the results do not depend on how fast the machine runs. The last two tests build their own
 * worlds, to show that mixers do not share sources and that a source copes without a mixer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {
namespace {

// At 44100 Hz one such frame is exactly 735 stereo sample pairs, so the mix size can be checked
// for equality.
constexpr float kFrame = 1.0f / 60.0f;

// A sine at hz sampled at rate, seconds long, on the given channels of a clip.
std::shared_ptr<const AudioClip> Tone(float seconds, float hz = 441.0f, int rate = 22050,
                                      int channels = 1, bool right = true) {
  // Rounded, not truncated: a product that lands just under a whole number would otherwise lose a
  // frame.
  int frames = static_cast<int>(std::lround(seconds * rate));
  std::vector<int16_t> pcm;
  for (int i = 0; i < frames; ++i) {
    // The peak of 12000 stays well inside the 16-bit range, so the cast cannot overflow.
    auto v = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * hz * i / rate));
    pcm.push_back(v);
    // Stereo samples are interleaved left then right; with right false the second of each pair is
    // zero.
    if (channels == 2) pcm.push_back(right ? v : 0);
  }
  return AudioClip::FromSamples("tone", rate, channels, std::move(pcm));
}

// Sum of squared samples, over both channels for -1, or over the left (0) or right (1) one of the
// interleaved mix. Squares cannot cancel out, so a result of exactly 0.0 means total silence.
// Halving the amplitude quarters the result.
double Energy(std::span<const float> mix, int channel = -1) {
  double e = 0.0;
  for (size_t i = 0; i < mix.size(); ++i)
    if (channel < 0 || static_cast<int>(i % 2) == channel) e += double(mix[i]) * mix[i];
  return e;
}

class AudioMix : public ::testing::Test {
 protected:
  void SetUp() override {
    // Capture starts before the system is added, so that the line it logs on startup is there for
    // the first test to find.
    Log::StartCapture();
    audio = world.AddSystem(std::make_unique<AudioSystem>(AudioSystem::Mode::Headless));
  }
  void TearDown() override { Log::StopCapture(); }

  AudioSource* MakeSource(std::shared_ptr<const AudioClip> clip, const char* name = "speaker") {
    AudioSource* s = world.CreateGameObject(name)->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // Frames until the source stops (at most limit seconds); returns the game time it took.
  float TimeToStop(AudioSource* s, float limit) {
    // Measured in whole frames of game time, so the result can overshoot the real end by up to one
    // frame. The limit keeps a source that never stops from hanging the test.
    float start = world.time().time();
    while (s->isPlaying() && world.time().time() - start < limit) world.Frame(kFrame);
    return world.time().time() - start;
  }

  World world;
  // Points into the system that the world owns; valid as long as the world is.
  AudioSystem* audio = nullptr;
};

TEST_F(AudioMix, HeadlessSourcePlaysItsSamplesIntoTheLoopbackMix) {
  EXPECT_TRUE(Log::Contains("[info] Audio: headless, mixing into a silent loopback device"));
  ASSERT_TRUE(audio->loopback());
  AudioSource* s = MakeSource(Tone(1.0f));
  // A source that has a clip but was not played must add nothing.
  world.Frame(kFrame);
  EXPECT_EQ(Energy(audio->lastMix()), 0.0);

  s->Play();
  EXPECT_TRUE(s->isPlaying());
  world.Frame(kFrame);
  std::span<const float> mix = audio->lastMix();
  // Two channels of 44100 / 60 = 735 samples.
  ASSERT_EQ(mix.size(), 2u * 735);
  // The clip is mono, yet it has to be heard on both sides.
  EXPECT_GT(Energy(mix, 0), 1.0);
  EXPECT_GT(Energy(mix, 1), 1.0);
  // It is our 441 Hz tone: 7.35 cycles in a 1/60 s frame, two zero crossings each.
  int crossings = 0;
  // Steps by two to stay on the left channel and counts sign changes between neighbouring samples.
  // Depending on phase, 14 or 15 whole crossings fit, hence the tolerance of 1.
  for (size_t i = 2; i < mix.size(); i += 2) crossings += (mix[i - 2] < 0) != (mix[i] < 0);
  EXPECT_NEAR(crossings, 14.7, 1.0);
}

TEST_F(AudioMix, StereoClipKeepsItsChannels) {
  // The clip's right channel is all zeros, so energy found there would mean the channels were
  // mixed together.
  AudioSource* s = MakeSource(Tone(1.0f, 441.0f, 44100, 2, /*right=*/false));
  s->Play();
  world.Frame(kFrame);
  EXPECT_GT(Energy(audio->lastMix(), 0), 1.0);
  EXPECT_LT(Energy(audio->lastMix(), 1), 1e-6);
}

TEST_F(AudioMix, NonLoopingClipEndsAfterItsLengthOverPitchInGameTime) {
  // Expected time is length / pitch: 0.5 s at pitch 2 takes 0.25 s, and 0.3 s at pitch 0.5 takes
  // 0.6 s.
  struct Case {
    float length, pitch, expected;
  } cases[] = {{0.5f, 1.0f, 0.5f}, {0.5f, 2.0f, 0.25f}, {0.3f, 0.5f, 0.6f}, {1.0f, 3.0f, 1.0f / 3}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch);
    AudioSource* s = MakeSource(Tone(c.length));
    s->pitch = c.pitch;
    s->Play();
    // The end is noticed at a frame boundary, so one frame of lateness is allowed, plus a little
    // for rounding in the summed time.
    EXPECT_NEAR(TimeToStop(s, 5.0f), c.expected, kFrame + 1e-4);
    EXPECT_FALSE(s->isPlaying());
    // One more frame replaces the mix that may still hold the clip's tail.
    world.Frame(kFrame);
    EXPECT_EQ(Energy(audio->lastMix()), 0.0);
  }
}

TEST_F(AudioMix, LoopKeepsPlayingUntilLoopIsClearedOrStopped) {
  AudioSource* s = MakeSource(Tone(0.2f));
  s->loop = true;
  s->Play();
  // Five times the clip's length, so the sound can still be there only by looping.
  world.Run(1.0f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Energy(audio->lastMix()), 1.0);

  // Cleared while playing: the current pass is the last.
  s->loop = false;
  EXPECT_LE(TimeToStop(s, 1.0f), 0.2f + kFrame);
  EXPECT_FALSE(s->isPlaying());

  s->loop = true;
  s->Play();
  world.Run(0.5f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  world.Frame(kFrame);
  EXPECT_EQ(Energy(audio->lastMix()), 0.0);
  // Stop also rewinds: the position is back at zero, not where playback was cut.
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioMix, PlayWhilePlayingRestartsFromTheStart) {
  AudioSource* s = MakeSource(Tone(0.5f));
  s->Play();
  world.Run(0.3f);
  // The tolerance of 0.02 s is slightly more than one frame of 0.0167 s.
  EXPECT_NEAR(s->time(), 0.3f, 0.02f);
  s->Play();
  EXPECT_NEAR(s->time(), 0.0f, 1e-3);
  // The full 0.5 s has to pass again; had Play merely carried on, about 0.2 s would be left.
  EXPECT_NEAR(TimeToStop(s, 2.0f), 0.5f, kFrame + 1e-4);
}

TEST_F(AudioMix, VolumeScalesTheMixAndZeroIsSilence) {
  // Energy goes with the square of the volume, so 0.5 gives 0.25. A volume of 4 must sound like 1.
  struct Case {
    float volume;
    double energyRatio;  // against volume 1
  } cases[] = {{0.0f, 0.0}, {0.5f, 0.25}, {1.0f, 1.0}, {4.0f, 1.0} /* clamped */};
  AudioSource* reference = MakeSource(Tone(1.0f));
  reference->Play();
  world.Frame(kFrame);
  const double full = Energy(audio->lastMix());
  // Stopped before the cases run, or its sound would add to their energy.
  reference->Stop();
  for (auto& c : cases) {
    SCOPED_TRACE(c.volume);
    // A new source per case starts the tone at the same phase as the reference did, which makes
    // the two energies comparable.
    AudioSource* s = MakeSource(Tone(1.0f));
    s->volume = c.volume;
    s->Play();
    world.Frame(kFrame);
    // Volume zero set before Play must give exact silence, and the ratio is compared for the
    // louder cases.
    if (c.energyRatio == 0.0)
      EXPECT_EQ(Energy(audio->lastMix()), 0.0);
    else
      EXPECT_NEAR(Energy(audio->lastMix()) / full, c.energyRatio, 0.02);
    s->Stop();
  }
  // A change made while playing reaches the next frame's mix.
  AudioSource* s = MakeSource(Tone(1.0f));
  s->Play();
  world.Frame(kFrame);
  EXPECT_GT(Energy(audio->lastMix()), 1.0);
  s->volume = 0.0f;
  world.Frame(kFrame);
  world.Frame(kFrame);  // OpenAL fades a gain change over one mix
  EXPECT_LT(Energy(audio->lastMix()), 1e-9);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioMix, MixFollowsGameTimeWhateverTheFrameLength) {
  for (float dt : {kFrame, 1.0f / 7.0f, 0.5f}) {
    SCOPED_TRACE(dt);
    int64_t before = audio->mixedFrames();
    world.Run(2.0f, dt);
    double elapsed = 2.0 * AudioSystem::kMixRate;
    // Two seconds are 88200 mixed frames for any dt. Run advances in whole steps, so the total may
    // be off by up to one step: 6300 frames at dt = 1/7.
    EXPECT_NEAR(static_cast<double>(audio->mixedFrames() - before), elapsed, 1.0 + dt * 44100);
  }
  // Long frames are mixed in pieces into the same scratch buffer.
  world.Frame(0.5f);
  // Half a second is 22050 frames, but the last piece holds a quarter second: 11025 frames, or
  // 22050 interleaved floats.
  EXPECT_EQ(audio->lastMix().size(), 2u * AudioSystem::kMixRate / 4);
}

TEST_F(AudioMix, DestroyedSourceReleasesItsOpenAlSource) {
  AudioSource* a = MakeSource(Tone(2.0f));
  AudioSource* b = MakeSource(Tone(2.0f));
  EXPECT_EQ(audio->sourceCount(), 0u);  // made on first Play
  a->Play();
  b->Play();
  EXPECT_EQ(audio->sourceCount(), 2u);
  world.Destroy(a->gameObject());
  // The cast selects the destruction of the component alone, while the line above destroys a whole
  // object. Both ways must free the source by the end of the next frame.
  world.Destroy(static_cast<Component*>(b));
  world.Frame(kFrame);
  EXPECT_EQ(audio->sourceCount(), 0u);
  world.Frame(kFrame);
  EXPECT_EQ(Energy(audio->lastMix()), 0.0);
}

TEST_F(AudioMix, InactiveSourceStopsAndRefusesToPlay) {
  AudioSource* s = MakeSource(Tone(2.0f), "barrel");
  s->Play();
  world.Frame(kFrame);
  s->gameObject()->SetActive(false);
  // Deactivation is given a frame to reach the playing source.
  world.Frame(kFrame);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Log::Contains("[warning] Audio: cannot play a disabled audio source on \"barrel\""));
  s->gameObject()->SetActive(true);
  // The object is active again here, so it is the component's own flag that makes Play refuse.
  s->enabled = false;
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  s->enabled = true;
  s->Play();
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioMix, PlayOnAwakeStartsAContentSourceWhenItWakes) {
  GameObject* go = world.CreateGameObject("effect");
  auto src = std::make_unique<AudioSource>();
  src->clip = Tone(0.5f);
  src->playOnAwake = true;
  // Attached without being woken, with playOnAwake already set, as content loading would do it;
  // playback has to wait for WakeTree.
  AudioSource* s = static_cast<AudioSource*>(go->AttachComponentQuiet(std::move(src)));
  EXPECT_FALSE(s->isPlaying());
  world.WakeTree(go);
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioWorlds, EachWorldMixesOnlyItsOwnSources) {
  World a, b;
  AudioSystem* mixA = a.AddSystem(std::make_unique<AudioSystem>(AudioSystem::Mode::Headless));
  AudioSystem* mixB = b.AddSystem(std::make_unique<AudioSystem>(AudioSystem::Mode::Headless));
  AudioSource* inA = a.CreateGameObject("a")->AddComponent<AudioSource>();
  AudioSource* inB = b.CreateGameObject("b")->AddComponent<AudioSource>();
  // Both sources share one clip, so a leak between the worlds could not be put down to different
  // sounds.
  inA->clip = inB->clip = Tone(1.0f);
  inA->Play();
  a.Frame(kFrame);
  b.Frame(kFrame);
  EXPECT_GT(Energy(mixA->lastMix()), 1.0);
  EXPECT_EQ(Energy(mixB->lastMix()), 0.0);
  inB->Play();
  inA->Stop();
  // The playing state changes with the call; the mixes follow after the next frames.
  EXPECT_TRUE(inB->isPlaying());
  EXPECT_FALSE(inA->isPlaying());
  a.Frame(kFrame);
  b.Frame(kFrame);
  EXPECT_EQ(Energy(mixA->lastMix()), 0.0);
  EXPECT_GT(Energy(mixB->lastMix()), 1.0);
}

TEST(AudioWorlds, SourceInAWorldWithoutAudioStaysSilent) {
  Log::StartCapture();
  World world;
  AudioSource* s = world.CreateGameObject("lonely")->AddComponent<AudioSource>();
  s->clip = Tone(0.5f);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  world.Run(0.1f);
  // The refused Play is reported once, and the frames run afterwards do not repeat it.
  EXPECT_EQ(Log::CountContaining("plays into a world with no AudioSystem"), 1);
  Log::StopCapture();
}

}  // namespace
}  // namespace sk
