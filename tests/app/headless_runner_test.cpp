/*
 * Runs HeadlessRunner on nearly empty worlds and checks when it stops, for what reason and after
 * how many frames. LevelClock plays the part of the game: as game time passes the listed moments
 * it calls NotifyLevelEnded on the runner that is stepping its world. The runner is therefore made
 * first and handed to the clock before Run. Time is counted in frames of a sixtieth of a second,
 * so the expected counts are exact.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/HeadlessRunner.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {
namespace {

// Stands in for the game: a level ends at each of the given game times.
class LevelClock : public Component {
 public:
  HeadlessRunner* runner = nullptr;
  std::vector<double> endings;
  size_t next = 0;
  void Update() override {
    // The small tolerance lets an ending at 1.0 fall in frame 60 even if the summed time is a hair
    // below it. The loop reports several endings that fall due in one frame.
    while (next < endings.size() && world().time().timeDouble() + 1e-9 >= endings[next]) {
      ++next;
      runner->NotifyLevelEnded();
    }
  }
};

struct RunCase {
  const char* name;
  // An empty levels or simSeconds means that this limit was not given; the cap matters when
  // simSeconds is empty.
  std::optional<int> levels;
  std::optional<double> simSeconds;
  std::vector<double> endings;
  HeadlessRunner::StopReason reason;
  long frames;
  int levelsEnded;
};

TEST(HeadlessRunner, StopsAtTheFirstConditionThatHolds) {
  using R = HeadlessRunner::StopReason;
  // The cap is 600 s, or 36000 frames. With a last ending at 250 s it moves to 850 s, which is
  // 51000 frames. In the last case the longest gap is 130 s, from 570 to 700, so the run reaches
  // its twentieth ending at frame 42000.
  const RunCase cases[] = {
      {"one second is sixty frames", std::nullopt, 1.0, {}, R::SimSeconds, 60, 0},
      {"a part of a frame still runs one", std::nullopt, 0.001, {}, R::SimSeconds, 1, 0},
      {"a frame and a half rounds up", std::nullopt, 1.5 / 60.0, {}, R::SimSeconds, 2, 0},
      {"long runs do not drift", std::nullopt, 300.0, {}, R::SimSeconds, 18000, 0},
      {"stops in the frame of the Nth ending",
       3,
       std::nullopt,
       {1.0, 2.0, 3.0, 4.0},
       R::Levels,
       180,
       3},
      {"levels before the time limit", 1, 10.0, {2.0}, R::Levels, 120, 1},
      {"time limit before the levels", 3, 4.0, {1.0, 2.0, 5.0}, R::SimSeconds, 240, 2},
      {"neither: the cap", std::nullopt, std::nullopt, {100.0}, R::Cap, 36000, 1},
      {"levels only, stuck: the cap from the start", 2, std::nullopt, {}, R::Cap, 36000, 0},
      {"levels only: the cap counts from the last ending",
       5,
       std::nullopt,
       {100.0, 250.0},
       R::Cap,
       51000,
       2},
      {"a long run of quick levels is not capped",
       20,
       std::nullopt,
       {30,  60,  90,  120, 150, 180, 210, 240, 270, 300,
        330, 360, 390, 420, 450, 480, 510, 540, 570, 700},
       R::Levels,
       42000,
       20},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    HeadlessRunner runner(world, c.levels, c.simSeconds);
    auto* clock = world.CreateGameObject("game")->AddComponent<LevelClock>();
    clock->runner = &runner;
    clock->endings = c.endings;
    Log::SetQuiet(true);
    EXPECT_EQ(runner.Run(), c.reason);
    Log::SetQuiet(false);
    EXPECT_EQ(runner.frames(), c.frames);
    EXPECT_EQ(runner.levelsEnded(), c.levelsEnded);
    EXPECT_EQ(world.time().frameCount(), c.frames);
    // The world's clock is allowed a millisecond of rounding, while the runner's own time must
    // match frames divided by 60.
    EXPECT_NEAR(world.time().timeDouble(), c.frames / 60.0, 1e-3);
    EXPECT_DOUBLE_EQ(runner.simSeconds(), c.frames / 60.0);
  }
}

// Three runs share one capture: no limit at all, a level limit that is never met, and a time
// limit. The first two each log one line, an info and a warning.
TEST(HeadlessRunner, SaysWhyItStoppedAtTheCap) {
  Log::StartCapture();
  Log::SetQuiet(true);
  {
    World world;
    HeadlessRunner runner(world, std::nullopt, std::nullopt);
    runner.Run();
  }
  {
    World world;
    HeadlessRunner runner(world, 1, std::nullopt);
    runner.Run();
  }
  {
    World world;
    HeadlessRunner runner(world, std::nullopt, 2.0);
    runner.Run();
  }
  Log::SetQuiet(false);
  Log::StopCapture();
  EXPECT_TRUE(Log::Contains(
      "[info] headless run stopped at its cap of 600 s of game time (give --sim-seconds or "
      "--levels)"));
  EXPECT_TRUE(
      Log::Contains("[warning] no level ended in 600 s of game time; stopping the "
                    "headless run"));
  EXPECT_EQ(Log::Captured().size(), 2u);  // a time-limited run stops quietly
}

}  // namespace
}  // namespace sk
