/*
 * Drives a shared window through SDL's own event queue and checks what comes out: the quit
 * request, the events handed on, and the size that Screen reports. The window belongs to GlContext
 * and outlives each test, so TearDown cancels a pending close, makes its context current again and
 * puts Screen back to its default size. Where no window can be had, the tests are skipped instead
 * of failing.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/camera/Screen.h"
#include "render_fixture.h"

namespace sk::testing {
namespace {

// Events pushed into SDL's queue arrive through PollEvents as a real window's would.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GlContext::Get().ok()) GTEST_SKIP() << "no window: " << GlContext::Get().error();
    window = &GlContext::Get().window();
    window->PollEvents();  // whatever the window system queued at start
  }
  void TearDown() override {
    // TearDown runs even after a skip in SetUp, when window is still null.
    if (window) {
      window->CancelClose();
      window->MakeCurrent();
    }
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  Window* window = nullptr;
};

TEST_F(WindowTest, EscapeOrClosingAsksToQuitAndEveryEventIsHandedOn) {
  struct Case {
    const char* name;
    Uint32 type;
    SDL_Keycode key;
    bool quits;
  };
  const Case cases[] = {
      {"a letter key", SDL_KEYDOWN, SDLK_r, false},
      {"escape", SDL_KEYDOWN, SDLK_ESCAPE, true},
      {"closing the window", SDL_QUIT, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->CancelClose();
    SDL_Event e{};
    e.type = c.type;
    e.key.keysym.sym = c.key;
    Push(e);
    int handed = 0;
    // Counting by type leaves out whatever else the window system queues in the meantime.
    const bool keepGoing = window->PollEvents(
        [&](const void* raw) { handed += static_cast<const SDL_Event*>(raw)->type == c.type; });
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(window->shouldClose(), c.quits);
    EXPECT_EQ(keepGoing, !c.quits);
  }
}

TEST_F(WindowTest, TheScreenFollowsTheDrawableSize) {
  {
    WindowSettings s = GlContext::Settings();
    s.width = 100;
    s.height = 150;
    std::string error;
    auto other = Window::Create(s, error);
    ASSERT_TRUE(other) << error;
    EXPECT_EQ(Screen::width(), other->pixelWidth());
    EXPECT_EQ(Screen::height(), other->pixelHeight());
    EXPECT_EQ(other->pixelWidth(), 100);
  }
  // SDL_GL_GetCurrentWindow below returns the window whose context is current, so the shared one
  // must be current first.
  window->MakeCurrent();

  int calls = 0;
  window->onResize = [&](int, int, int pw, int ph) {
    ++calls;
    EXPECT_EQ(pw, 200);
    EXPECT_EQ(ph, 300);
  };
  SDL_Window* sdl = SDL_GL_GetCurrentWindow();
  ASSERT_TRUE(sdl);
  SDL_SetWindowSize(sdl, 200, 300);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.windowID = SDL_GetWindowID(sdl);
  e.window.data1 = 200;
  e.window.data2 = 300;
  Push(e);
  window->PollEvents();
  // The callback holds references to locals of this test, and the window lives on after it.
  window->onResize = nullptr;
  EXPECT_EQ(Screen::width(), 200);
  EXPECT_EQ(Screen::height(), 300);
  EXPECT_EQ(calls, 1) << "one call per change, however many events report it";
  SDL_SetWindowSize(sdl, GlSceneTest::kWidth, GlSceneTest::kHeight);
  window->PollEvents();
}

}  // namespace
}  // namespace sk::testing
