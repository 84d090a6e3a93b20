/*
 * Tests the AudioManager, which turns a table of named sounds into audio sources when it wakes,
 * plays and stops them by name, and stays the single instance across scene reloads. The helpers
 * make short sine clips, fill a table and wake a manager on it, so the table must be complete
 * before the wake. Sound runs headless: each test advances the world by frames and then reads
 * source states, the last mix or the captured log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The wave moves 0.12 radians per sample, about 421 Hz at 22050 samples a second. Its peak of 9000
// fits easily in 16 bits.
std::shared_ptr<const AudioClip> Tone(float seconds) {
  std::vector<int16_t> pcm;
  for (int i = 0; i < static_cast<int>(seconds * 22050); ++i)
    pcm.push_back(static_cast<int16_t>(9000.0 * std::sin(i * 0.12)));
  return AudioClip::FromSamples("tone", 22050, 1, std::move(pcm));
}

Sound Entry(const std::string& name, float seconds = 2.0f, float volume = 1.0f, float pitch = 1.0f,
            bool loop = false) {
  Sound s;
  s.name = name;
  s.clip = Tone(seconds);
  s.volume = volume;
  s.pitch = pitch;
  s.loop = loop;
  return s;
}

// Built quietly and then woken, the way content builds a scene object.
AudioManager* MakeManager(World& world, std::vector<Sound> sounds) {
  GameObject* go = world.CreateGameObject("AudioManager");
  auto manager = std::make_unique<AudioManager>();
  // The table goes in before the object wakes, because waking is when the sources are made from
  // it.
  manager->sounds = std::move(sounds);
  // Ownership moves to the game object here; the raw pointer stays good as long as that object
  // lives.
  auto* raw = static_cast<AudioManager*>(go->AttachComponentQuiet(std::move(manager)));
  world.WakeTree(go);
  return raw;
}

class SoundTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::StartCapture();
    audio = world.AddSystem(std::make_unique<AudioSystem>(AudioSystem::Mode::Headless));
  }
  void TearDown() override { Log::StopCapture(); }
  // Sum of squares over the latest mix: exactly 0 for silence, and growing with the square of the
  // volume.
  double MixEnergy() {
    double e = 0.0;
    for (float v : audio->lastMix()) e += double(v) * v;
    return e;
  }
  World world;
  AudioSystem* audio = nullptr;
};

TEST_F(SoundTable, WakingGivesEveryEntryItsOwnConfiguredSource) {
  AudioManager* m = MakeManager(
      world, {Entry("ArrowGo", 0.4f, 0.8f, 1.2f), Entry("Theme", 12.0f, 0.3f, 1.0f, true),
              Entry("ArrowWallHit", 0.3f, 0.5f, 0.9f)});
  EXPECT_EQ(AudioManager::instance.Get(), m);
  std::vector<AudioSource*> onObject;
  m->gameObject()->GetComponents(onObject);
  // One source per entry and nothing more. The loop below also relies on the sources being in
  // table order.
  ASSERT_EQ(onObject.size(), 3u);
  for (size_t i = 0; i < m->sounds.size(); ++i) {
    const Sound& s = m->sounds[i];
    SCOPED_TRACE(s.name);
    ASSERT_EQ(s.source.Get(), onObject[i]);
    EXPECT_EQ(s.source->clip, s.clip);
    EXPECT_EQ(s.source->volume, s.volume);
    EXPECT_EQ(s.source->pitch, s.pitch);
    EXPECT_EQ(s.source->loop, s.loop);
    EXPECT_EQ(s.source->isPlaying(), s.name == "Theme") << "only the music starts by itself";
  }
  EXPECT_EQ(m->themeSource.Get(), m->sounds[1].source.Get());
}

TEST_F(SoundTable, LookupsPlayOrStopOnlyTheFirstExactMatch) {
  struct Case {
    const char* label;
    std::vector<std::string> table;
    bool stop;  // Stop rows start every entry first
    std::string name;
    // One flag per table entry, in table order.
    std::vector<bool> playingAfter;
    std::string warning;  // empty: nothing at all is logged
  } cases[] = {
      {"first duplicate plays", {"ArrowGo", "ArrowGo"}, false, "ArrowGo", {true, false}, ""},
      {"first duplicate stops", {"ArrowGo", "ArrowGo"}, true, "ArrowGo", {false, true}, ""},
      {"case differs", {"ArrowGo"}, false, "arrowGo", {false}, "Sound: arrowGo not found!"},
      {"empty table", {}, false, "ArrowBodyHit", {}, "Sound: ArrowBodyHit not found!"},
      {"Theme ignored by Play", {"Theme", "ArrowGo"}, false, "Theme", {false, false}, ""},
      {"Theme ignored with no entry", {}, false, "Theme", {}, ""},
      {"Theme stops like any entry", {"Theme", "ArrowGo"}, true, "Theme", {false, true}, ""},
      {"unknown Stop", {"ArrowGo"}, true, "ArrowHit", {true}, "Sound: ArrowHit not found!"},
      {"Stop of no Theme entry", {"ArrowGo"}, true, "Theme", {true}, "Sound: Theme not found!"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row has a World of its own that is gone before the next row starts, so its manager does
    // not meet the previous one, which would make it a surplus copy.
    World w;
    w.AddSystem(std::make_unique<AudioSystem>(AudioSystem::Mode::Headless));
    std::vector<Sound> table;
    for (auto& n : c.table) table.push_back(Entry(n));
    AudioManager* m = MakeManager(w, table);
    // Every entry starts from a known state (the music starts by itself).
    for (Sound& s : m->sounds) c.stop ? s.source->Play() : s.source->Stop();
    w.Frame(kFrame);
    // Drops whatever building and the first frame logged, so that only messages from the lookup
    // are counted.
    Log::ClearCaptured();
    if (c.stop)
      m->Stop(c.name);
    else
      m->Play(c.name);
    w.Frame(kFrame);
    std::vector<bool> playing;
    for (Sound& s : m->sounds) playing.push_back(s.source->isPlaying());
    EXPECT_EQ(playing, c.playingAfter);
    if (c.warning.empty()) {
      // The streamed text is evaluated only on failure, when the list has an entry, so front() is
      // valid.
      EXPECT_TRUE(Log::Captured().empty()) << Log::Captured().front();
    } else {
      EXPECT_EQ(Log::Captured().size(), 1u);
      EXPECT_TRUE(Log::Contains("[warning] " + c.warning));
    }
  }
}

TEST_F(SoundTable, EntriesPlayTogetherAndAReplayRestarts) {
  AudioManager* m = MakeManager(world, {Entry("ArrowGo", 0.5f), Entry("ArrowBodyHit", 0.5f)});
  m->Play("ArrowGo");
  world.Run(0.3f);
  m->Play("ArrowBodyHit");
  m->Play("ArrowGo");
  EXPECT_TRUE(m->sounds[0].source->isPlaying());
  EXPECT_TRUE(m->sounds[1].source->isPlaying());
  // The replay happens 0.3 s into the clip, so a time near 0 shows that it went back to the start.
  EXPECT_NEAR(m->sounds[0].source->time(), 0.0f, 1e-3);
  world.Frame(kFrame);
  EXPECT_GT(MixEnergy(), 1.0);
  // Restarted at 0.3 s, so it is still going where the first play would have ended.
  world.Run(0.35f);
  EXPECT_TRUE(m->sounds[0].source->isPlaying());
  // About 0.57 s after the restart, past the end of the 0.5 s clip.
  world.Run(0.2f);
  EXPECT_FALSE(m->sounds[0].source->isPlaying());
}

TEST_F(SoundTable, ThemeStartsWithTheTableLoopsAtItsVolumeAndStopsOnRequest) {
  AudioManager* m =
      MakeManager(world, {Entry("ArrowGo", 0.5f), Entry("Theme", 0.5f, 0.35f, 1.0f, true)});
  AudioSource* theme = m->themeSource.Get();
  ASSERT_NE(theme, nullptr);
  world.Run(1.3f);  // past two ends of the clip
  EXPECT_TRUE(theme->isPlaying());
  EXPECT_FALSE(m->sounds[0].source->isPlaying());
  EXPECT_EQ(theme->volume, 0.35f);
  const double loud = MixEnergy();
  EXPECT_GT(loud, 1.0);
  // Going from 0.35 to 1 should raise the energy about eightfold, as (1 / 0.35)^2 is 8.2. Asking
  // only for double leaves room for each frame catching a different part of the wave.
  theme->volume = 1.0f;
  world.Frame(kFrame);
  EXPECT_GT(MixEnergy(), 2.0 * loud) << "the mix carries the entry's volume";
  m->Stop("Theme");
  world.Frame(kFrame);
  world.Frame(kFrame);
  EXPECT_FALSE(theme->isPlaying());
  EXPECT_EQ(MixEnergy(), 0.0);
}

TEST_F(SoundTable, OneInstanceSurvivesReloadsAndKeepsPlaying) {
  // These references turn empty once their object is destroyed, which is how the test sees that a
  // copy has gone.
  std::vector<Ref<GameObject>> built;
  std::vector<size_t> sourcesOnBuilt;
  world.SetSceneBuilder([&](World& w, int) {
    w.CreateGameObject("Level");
    AudioManager* m = MakeManager(
        w, {Entry("Theme", 1.0f, 0.4f, 1.0f, true), Entry("ArrowGo", 3.0f, 0.7f, 1.5f)});
    built.push_back(Ref<GameObject>(m->gameObject()));
    // Counted inside the builder, straight after the wake, while the surplus copy still exists.
    std::vector<AudioSource*> s;
    m->gameObject()->GetComponents(s);
    sourcesOnBuilt.push_back(s.size());
  });
  world.LoadSceneNow(0);
  AudioManager* first = AudioManager::instance.Get();
  ASSERT_NE(first, nullptr);
  first->themeSource->Play();
  first->Play("ArrowGo");
  world.Run(0.5f);

  for (int reload = 1; reload <= 2; ++reload) {
    SCOPED_TRACE(reload);
    world.LoadScene(0);
    world.Frame(kFrame);  // the reload happens at the end of this frame
    world.Frame(kFrame);  // the copy's object goes at the end of the next
    ASSERT_EQ(built.size(), static_cast<size_t>(reload + 1));
    EXPECT_EQ(sourcesOnBuilt.back(), 0u);  // the copy left before making sources
    EXPECT_FALSE(built.back());
    EXPECT_EQ(AudioManager::instance.Get(), first);
    EXPECT_EQ(world.FindObjectsOfType<AudioManager>(), std::vector<AudioManager*>{first});
    EXPECT_EQ(world.FindObjectsOfType<AudioSource>().size(), 2u);
    EXPECT_EQ(audio->sourceCount(), 2u);
  }
  // Both were playing through the reloads, with the settings they were given.
  EXPECT_TRUE(first->themeSource->isPlaying());
  EXPECT_TRUE(first->sounds[1].source->isPlaying());
  // Two reloads of two frames each follow the first 0.5 s. At pitch 1.5 the clip moves 1.5 s per
  // second, so it stands near 0.567 * 1.5 = 0.85 s, well inside its 3 s.
  EXPECT_NEAR(first->sounds[1].source->time(), (0.5f + 4 * kFrame) * 1.5f, 0.03f);
  EXPECT_EQ(first->sounds[1].source->volume, 0.7f);
  EXPECT_TRUE(first->themeSource->loop);
  EXPECT_GT(MixEnergy(), 1.0);
}

}  // namespace
}  // namespace sk
