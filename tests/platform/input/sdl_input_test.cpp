/*
 * Builds SDL events by hand and checks how SdlInput turns them into screen positions, buttons and
 * keys. ToScreen is tested on a bare SdlInput, while the event test gives the backend to an Input
 * inside a World. There events go to Handle first, World::Frame runs next, and only then is the
 * Input read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"

namespace sk {
namespace {

SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event KeyDown(SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST(SdlInputCoordinates, TopLeftWindowPointsBecomeBottomLeftPixels) {
  struct Case {
    int winW, winH, pixW, pixH, x, y;
    Vector3 expected;
  };
  // The high-density rows fit mapping the centre of a window unit: x 0 gives 0.5 * 2 = 1, and y 0
  // gives 1280 - 0.5 * 2 = 1279.
  const Case cases[] = {
      // Same size: rows flip, so the top row is height - 1 and still on screen.
      {720, 1280, 720, 1280, 0, 0, {0, 1279, 0}},
      {720, 1280, 720, 1280, 719, 1279, {719, 0, 0}},
      {720, 1280, 720, 1280, 360, 640, {360, 639, 0}},
      // High-density screen: twice the pixels of the window's units.
      {360, 640, 720, 1280, 0, 0, {1, 1279, 0}},
      {360, 640, 720, 1280, 359, 639, {719, 1, 0}},
      {360, 640, 720, 1280, 180, 320, {361, 639, 0}},
  };
  for (const Case& c : cases) {
    SdlInput in(c.winW, c.winH, c.pixW, c.pixH);
    Vector3 p = in.ToScreen(c.x, c.y);
    EXPECT_EQ(p, c.expected) << c.x << "," << c.y << " in " << c.winW << "x" << c.winH;
    // The range is half-open: a plain height - y flip would put the top row at 1280, one past the
    // last pixel row.
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LT(p.x, static_cast<float>(c.pixW));
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LT(p.y, static_cast<float>(c.pixH));
  }
}

TEST(SdlInputEvents, LeftButtonMotionAndGameKeysReachTheFrame) {
  World world;
  Input* input = world.AddSystem(std::make_unique<Input>());
  SdlInput* sdl = input->SetBackend(std::make_unique<SdlInput>(100, 200, 100, 200));

  EXPECT_TRUE(sdl->Handle(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)));
  EXPECT_FALSE(sdl->Handle(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 50, 50)));
  EXPECT_TRUE(sdl->Handle(Motion(30, 40)));
  EXPECT_TRUE(sdl->Handle(KeyDown(SDLK_s)));
  EXPECT_FALSE(sdl->Handle(KeyDown(SDLK_q)));
  // The press at (10, 20) and the later motion fall in one frame, and the last position wins: y is
  // 200 - 1 - 40 = 159.
  world.Frame(1.0f / 60.0f);
  EXPECT_TRUE(input->GetMouseButtonDown(0));
  EXPECT_TRUE(input->GetMouseButton(0));
  EXPECT_EQ(input->mousePosition, Vector3(30, 159, 0));
  EXPECT_TRUE(input->GetKeyDown(Key::S));

  // Key repeat of a held key is not another key-down.
  EXPECT_TRUE(sdl->Handle(KeyDown(SDLK_s, true)));
  EXPECT_FALSE(sdl->Handle(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 50, 50)));
  // No left-button event arrived, so the button stays held, while the key-down lasts one frame
  // only.
  world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(input->GetKeyDown(Key::S));
  EXPECT_TRUE(input->GetMouseButton(0));

  // No motion event precedes this release, so the position must come from the button event itself.
  sdl->Handle(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 99, 0));
  world.Frame(1.0f / 60.0f);
  EXPECT_TRUE(input->GetMouseButtonUp(0));
  EXPECT_FALSE(input->GetMouseButton(0));
  EXPECT_EQ(input->mousePosition, Vector3(99, 199, 0));
}

TEST(SdlInputEvents, ResizeChangesTheConversion) {
  SdlInput in(100, 100, 100, 100);
  in.SetSizes(100, 300, 100, 300);
  EXPECT_EQ(in.ToScreen(0, 0), Vector3(0, 299, 0));
  in.SetSizes(0, 0, 0, 0);  // a minimised window must not divide by zero
  EXPECT_EQ(in.ToScreen(0, 0), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace sk
