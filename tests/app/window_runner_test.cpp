/*
 * Drives a WindowRunner through short runs and checks how it measures time, when it shows frames,
 * why it stops, how it passes on pointer events and how it pauses; the fitting of a window to a
 * display is checked at the end. FrameScript callbacks act from inside chosen frames, pushing SDL
 * events or telling the runner that a level ended, and a scripted clock stands in for wall time so
 * that game seconds can be worked out in advance. The fixture builds a new World for each test but
 * shares one window, so whatever a test leaves on that window must be undone.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/WindowRunner.h"
#include "app/WindowSize.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Screen.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace sk {
namespace {

constexpr int kWidth = 180, kHeight = 320;

// One hidden offscreen window for the whole program; the tests skip without one.
Window* SharedWindow(std::string& error) {
  // Keeps the reason of a failed opening, since the window is tried just once and later callers
  // need the same message. It is declared before the window because the lambda below writes to it.
  static std::string openError;
  static std::unique_ptr<Window> window = [] {
    // The 0 means no overwrite: a driver already set in the environment wins. This has to come
    // before the window is created, as SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowSettings s;
    s.hidden = true;
    s.vsync = false;
    s.width = kWidth;
    s.height = kHeight;
    return Window::Create(s, openError);
  }();
  error = openError;
  return window.get();
}

// Runs a callback in given frames (1 = the first), as the game would inside a frame.
class FrameScript : public Component {
 public:
  std::map<long, std::function<void()>> at;
  long frame = 0;
  void Update() override {
    // The count goes up before the lookup, so the first Update is frame 1. It runs on across
    // several runners in one test unless the test sets it back to 0.
    if (auto it = at.find(++frame); it != at.end()) it->second();
  }
};

// SDL copies the event into its queue, so the local one may go. A failed ASSERT here leaves only
// this helper, not the test that called it.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Builds a left-button event in SDL's own coordinates, counted from the top left with y going
// down.
SDL_Event MouseButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

class WindowRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = SharedWindow(error);
    if (!window) GTEST_SKIP() << "no window: " << error;
    window->PollEvents();  // whatever the window system queued
    // Comes after the poll, so that a close request found among the old events is dropped as well.
    window->CancelClose();
    input = world.AddSystem(std::make_unique<Input>())
                ->SetBackend(std::make_unique<SdlInput>(kWidth, kHeight, kWidth, kHeight));
    script = world.CreateGameObject("script")->AddComponent<FrameScript>();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped, so the window can be null here.
    if (!window) return;
    window->CancelClose();
    // The screen size is static and outlives the World, so a test that resized the window would
    // otherwise pass its size on to the next.
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }
  // A clock that reads the given times in turn, then keeps advancing by 10 ms.
  static WindowRunner::Clock Scripted(std::vector<double> times) {
    // The lambda owns a copy of the times and its own index. Scripted({0.0}) gives 0, 0.01, 0.02
    // and so on. The list must hold at least one time, because the tail is counted from its last
    // entry.
    return [times, i = size_t{0}]() mutable {
      const double t = i < times.size() ? times[i] : times.back() + 0.01 * (i - times.size() + 1);
      ++i;
      return t;
    };
  }

  Window* window = nullptr;
  World world;
  SdlInput* input = nullptr;
  FrameScript* script = nullptr;
};

TEST(WindowRunnerTime, AFrameAdvancesTheGameByItsMeasuredTimeUpToAThirdOfASecond) {
  // A clock that goes backwards gives no game time, and a long stall is cut: 0.34 s and 30 s both
  // count as a third of a second.
  const struct {
    double measured, game;
  } cases[] = {{-0.5, 0.0},
               {0.0, 0.0},
               {0.004, 0.004},
               {1.0 / 60.0, 1.0 / 60.0},
               {1.0 / 3.0, 1.0 / 3.0},
               {0.34, 1.0 / 3.0},
               {30.0, 1.0 / 3.0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(WindowRunner::GameSecondsFor(c.measured), c.game) << c.measured;
}

TEST_F(WindowRunnerTest, GameTimeFollowsTheClockClampedAndStopsAtTheLimit) {
  // Frame starts at 0, 10 ms, 30 ms, then a one-second stall, then 10 ms.
  const double first = WindowRunner::kFirstFrameSeconds;
  // One term for each of the five frames. The step from 5.03 to 6.03 is a full second on the clock
  // but adds only a third of a second here.
  const double limit = first + 0.01 + 0.02 + 1.0 / 3.0 + 0.01;
  WindowRunner runner(world, *window, input, std::nullopt, limit,
                      Scripted({5.0, 5.01, 5.03, 6.03, 6.04, 6.05}));
  EXPECT_EQ(runner.Run(), WindowRunner::StopReason::SimSeconds);
  EXPECT_EQ(runner.frames(), 5);
  EXPECT_EQ(script->frame, 5);
  EXPECT_NEAR(runner.simSeconds(), limit, 1e-9);
  EXPECT_NEAR(world.time().timeDouble(), limit, 1e-5);
  // The figures keep the wall time, stall included; the first frame has none.
  EXPECT_EQ(runner.frameStats().count(), 4u);
  EXPECT_NEAR(runner.frameStats().Worst(), 1.0, 1e-9);
}

// A drawn frame is shown right before the next one draws, so its pixels can
// finish during the next frame's logic; every frame is still shown once, the
// last one when the run ends. Without drawing each frame is shown at its end.
TEST_F(WindowRunnerTest, EachFrameIsShownOnceAndADrawnOneOnlyAfterTheNextFramesLogic) {
  for (const bool drawing : {true, false}) {
    SCOPED_TRACE(drawing ? "drawing" : "not drawing");
    World w;
    auto* render = w.AddSystem(std::make_unique<RenderSystem>());
    render->SetDrawing(drawing);
    auto* frames = w.CreateGameObject("script")->AddComponent<FrameScript>();
    // The window counts swaps over its whole life, so the test works with the difference from this
    // point.
    const long before = window->swaps();
    std::vector<long> shownInUpdate;
    for (long k = 1; k <= 4; ++k)
      frames->at[k] = [&] { shownInUpdate.push_back(window->swaps() - before); };
    // Four frames: the first has its fixed length, and the other three are 10 ms each by the clock
    // below.
    const double limit = WindowRunner::kFirstFrameSeconds + 3 * 0.01;
    WindowRunner runner(w, *window, nullptr, std::nullopt, limit,
                        Scripted({1.0, 1.01, 1.02, 1.03}));
    EXPECT_EQ(runner.Run(), WindowRunner::StopReason::SimSeconds);
    ASSERT_EQ(runner.frames(), 4);
    EXPECT_EQ(window->swaps() - before, 4);
    // While drawing, frame 3's logic has seen only frame 1 shown, because frame 2 waits until
    // frame 3 is about to draw. Without drawing, frames 1 and 2 are both out by then.
    EXPECT_EQ(shownInUpdate,
              drawing ? std::vector<long>({0, 0, 1, 2}) : std::vector<long>({0, 1, 2, 3}));
    EXPECT_EQ(render->framesRendered(), drawing ? 4 : 0);
  }
}

TEST_F(WindowRunnerTest, ClosingOrEscapeEndsTheRunAfterTheFrameThatSawIt) {
  struct Case {
    const char* name;
    SDL_Event event;
    bool closes;
  };
  SDL_Event quit{}, escape{}, letter{};
  quit.type = SDL_QUIT;
  escape.type = letter.type = SDL_KEYDOWN;
  escape.key.keysym.sym = SDLK_ESCAPE;
  letter.key.keysym.sym = SDLK_r;
  const Case cases[] = {
      {"closing the window", quit, true},
      {"escape", escape, true},
      {"another key", letter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left the window asking to close, which would end this run too
    // early.
    window->CancelClose();
    script->frame = 0;
    // The event is pushed during frame 3 and read before a fourth frame starts, so a closing case
    // ends with exactly three frames. The plain letter lets the run go on to its limit of one game
    // second.
    script->at = {{3, [&] { Push(c.event); }}};
    WindowRunner runner(world, *window, input, std::nullopt, 1.0, Scripted({0.0}));
    const auto reason = runner.Run();
    EXPECT_EQ(reason,
              c.closes ? WindowRunner::StopReason::Closed : WindowRunner::StopReason::SimSeconds);
    if (c.closes) {
      EXPECT_EQ(runner.frames(), 3);
    }
  }
}

TEST_F(WindowRunnerTest, StopsInTheFrameOfTheLastLevelEnding) {
  WindowRunner* live = nullptr;
  // The callbacks are set before the runner exists, so they reach it through a pointer that is
  // filled in before Run.
  script->at = {{2, [&] { live->NotifyLevelEnded(); }}, {4, [&] { live->NotifyLevelEnded(); }}};
  // The 100-second limit is far off, so the second level ending, in frame 4, is what stops the
  // run. The first one, in frame 2, must not.
  WindowRunner runner(world, *window, input, 2, 100.0, Scripted({0.0}));
  live = &runner;
  EXPECT_EQ(runner.Run(), WindowRunner::StopReason::Levels);
  EXPECT_EQ(runner.frames(), 4);
  EXPECT_EQ(runner.levelsEnded(), 2);
}

TEST_F(WindowRunnerTest, PointerEventsReachTheGameInScreenPixelsAndFollowResizes) {
  Input* in = world.GetSystem<Input>();
  std::vector<Vector3> seen;
  std::vector<bool> held;
  std::vector<int> screenHeight;
  SDL_Window* sdl = SDL_GL_GetCurrentWindow();
  ASSERT_TRUE(sdl);
  auto* reader = world.CreateGameObject("reader")->AddComponent<FrameScript>();
  const auto record = [&] {
    seen.push_back(in->mousePosition);
    held.push_back(in->GetMouseButton(0));
    screenHeight.push_back(Screen::height());
  };
  script->at = {
      {1, [&] { Push(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20)); }},
      {2,
       [&] {
         // The window grows; its pointer units grow with it.
         SDL_SetWindowSize(sdl, 2 * kWidth, 2 * kHeight);
         // The size event is pushed by hand, so the test does not depend on the video driver
         // sending one.
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
         e.window.windowID = SDL_GetWindowID(sdl);
         Push(e);
       }},
      {3, [&] { Push(MouseButton(SDL_MOUSEBUTTONUP, 0, 0)); }},
  };
  // An event pushed in one frame reaches the game in the next. The press from frame 1 is read in
  // frame 2; the resize from frame 2 and the release from frame 3 are both in place by frame 4.
  reader->at = {{2, record}, {4, record}};
  WindowRunner runner(world, *window, input, std::nullopt, 4.5 / 60.0, Scripted({0.0}));
  runner.Run();
  // The shared window gets its size back before the first ASSERT that could leave the test, and
  // the poll clears the events this causes.
  SDL_SetWindowSize(sdl, kWidth, kHeight);
  window->PollEvents();
  ASSERT_EQ(seen.size(), 2u);
  // SDL's top-left (10, 20) is the pixel 10 from the left, 20 below the top row.
  EXPECT_EQ(seen[0], Vector3(10, kHeight - 21, 0));
  EXPECT_TRUE(held[0]);
  // The y axis is turned over using the new height: 640 - 1 - 0 = 639.
  EXPECT_EQ(seen[1], Vector3(0, 2 * kHeight - 1, 0)) << "the top row of the grown window";
  EXPECT_FALSE(held[1]);
  EXPECT_EQ(screenHeight[1], 2 * kHeight);
}

TEST(WindowRunnerPause, BackgroundAndForegroundEventsPauseAndResume) {
  auto window = [](Uint8 id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
  };
  auto plain = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  const struct {
    const char* name;
    SDL_Event event;
    // -1 asks for a pause, 1 for a resume, and 0 leaves the state as it is.
    int change;
  } cases[] = {
      {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), -1},
      {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), -1},
      {"hidden", window(SDL_WINDOWEVENT_HIDDEN), -1},
      {"app to the background", plain(SDL_APP_WILLENTERBACKGROUND), -1},
      {"focus gained", window(SDL_WINDOWEVENT_FOCUS_GAINED), 1},
      {"restored", window(SDL_WINDOWEVENT_RESTORED), 1},
      {"app to the foreground", plain(SDL_APP_DIDENTERFOREGROUND), 1},
      {"a press on the window", plain(SDL_MOUSEBUTTONDOWN), 1},
      {"a pointer motion", plain(SDL_MOUSEMOTION), 0},
      {"a resize", window(SDL_WINDOWEVENT_SIZE_CHANGED), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowRunner::PauseChange(&c.event), c.change) << c.name;
}

TEST_F(WindowRunnerTest, LosingFocusHoldsGameTimeAndSoundUntilTheWindowComesBack) {
  AudioSystem* audio = world.AddSystem(std::make_unique<AudioSystem>(AudioSystem::Mode::Headless));
  // One second of sound at 22050 Hz. The game runs for only 8/60 s, so the loop never wraps and
  // the music's time can be compared directly with game time.
  std::vector<int16_t> pcm(22050, 4000);
  AudioSource* music = world.CreateGameObject("music")->AddComponent<AudioSource>();
  music->clip = AudioClip::FromSamples("hum", 22050, 1, std::move(pcm));
  music->loop = true;
  music->Play();
  Log::StartCapture();
  SDL_Event lost{}, gained{};
  lost.type = gained.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  WindowRunner* self = nullptr;
  bool sawPause = false;
  float musicAtPause = -1.0f;
  double gameAtPause = -1.0;
  // The clock is read once per pass of the loop, paused or not: the focus
  // goes after the 4th read and comes back at the 14th (ten paused passes).
  int reads = 0;
  // Captures by reference, so the copy handed to the runner still counts in the same variable.
  // Reads 1 to 4 drive four frames, 5 to 14 fall in the pause and 15 to 18 drive the last four,
  // which is why at least 18 are expected.
  auto clock = [&]() {
    ++reads;
    if (reads == 4) Push(lost);
    // Read 10 lies in the middle of the pause, so both clocks should still stand where frame 4
    // left them.
    if (reads == 10) {
      sawPause = self->paused() && audio->paused();
      musicAtPause = music->time();
      gameAtPause = world.time().timeDouble();
    }
    if (reads == 14) Push(gained);
    return reads / 60.0;
  };
  const double frame = 1.0 / 60.0;
  WindowRunner runner(world, *window, input, std::nullopt, 8 * frame, clock);
  self = &runner;
  EXPECT_EQ(runner.Run(), WindowRunner::StopReason::SimSeconds);
  Log::StopCapture();
  EXPECT_TRUE(sawPause);
  EXPECT_NEAR(gameAtPause, 4 * frame, 1e-5) << "no frame ran while in the background";
  EXPECT_NEAR(musicAtPause, 4 * frame, 2e-3);
  EXPECT_EQ(runner.frames(), 8);
  EXPECT_GE(reads, 18);
  // Ten clock reads (1/6 s) passed in the background; the game saw none of them.
  EXPECT_NEAR(world.time().timeDouble(), 8 * frame, 1e-5);
  EXPECT_NEAR(music->time(), 8 * frame, 2e-3);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(runner.paused());
  EXPECT_FALSE(audio->paused());
  EXPECT_EQ(Log::CountContaining("Paused: the game went to the background"), 1);
  EXPECT_EQ(Log::CountContaining("Resumed"), 1);
}

TEST(WindowSize, APortraitWindowShrinksToFitASmallerDisplayKeepingItsShape) {
  // Both sides shrink by one factor and fractions are dropped: 1080/1280 = 0.84375, and 720 *
  // 0.84375 = 607.5 becomes 607.
  const struct {
    int w, h, availW, availH, wantW, wantH;
  } cases[] = {
      {720, 1280, 1920, 1080, 607, 1080},  // a landscape desktop: height decides
      {720, 1280, 600, 2000, 600, 1066},   // a narrow one: width decides
      {720, 1280, 720, 1280, 720, 1280},   // exactly fits
      {720, 1280, 2560, 1440, 720, 1280},  // room to spare: never grows
      {720, 1280, 0, 0, 720, 1280},        // unknown display
      {720, 1280, 1, 1, 1, 1},             // never below one pixel
  };
  for (const auto& c : cases) {
    // FitSize changes its first two arguments in place, so it works on copies and the table row
    // stays intact.
    int w = c.w, h = c.h;
    FitSize(w, h, c.availW, c.availH);
    EXPECT_EQ(w, c.wantW) << c.availW << "x" << c.availH;
    EXPECT_EQ(h, c.wantH) << c.availW << "x" << c.availH;
  }
}

}  // namespace
}  // namespace sk
