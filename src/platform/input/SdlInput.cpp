/*
 * Translates SDL mouse and key events into the game's own events. Handle filters each SDL event,
 * converts pointer positions through ToScreen and queues the result until TakeEvents drains the
 * queue. Positions are converted on arrival, so a later SetSizes affects only events handled after
 * it.
 */
#include "platform/input/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace sk {

SdlInput::SdlInput(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  SetSizes(windowWidth, windowHeight, pixelWidth, pixelHeight);
}

void SdlInput::SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  // At least 1 on each side, because ToScreen divides by the window size.
  windowWidth_ = std::max(1, windowWidth);
  windowHeight_ = std::max(1, windowHeight);
  pixelWidth_ = std::max(1, pixelWidth);
  pixelHeight_ = std::max(1, pixelHeight);
}

Vector3 SdlInput::ToScreen(int x, int y) const {
  // Map pixel centres, so the top row lands on the top pixel row (height - 1),
  // which the game still counts as on the screen.
  const float sx = static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth_);
  const float sy = static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight_);
  const float px = std::floor((static_cast<float>(x) + 0.5f) * sx);
  // Flips y as well as scaling it: with a window 600 high and 1200 pixel rows, y 0 gives
  // floor(599.5 * 2) = 1199 and y 599 gives floor(0.5 * 2) = 1.
  const float py = std::floor((static_cast<float>(windowHeight_ - y) - 0.5f) * sy);
  return Vector3(px, py, 0.0f);
}

bool SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Other buttons are refused for press and release alike, so no unpaired Up gets queued for
      // them.
      if (event.button.button != SDL_BUTTON_LEFT) return false;
      Vector3 p = ToScreen(event.button.x, event.button.y);
      queue_.push_back(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Down(p) : InputEvent::Up(p));
      return true;
    }
    // Motion is queued whether or not a button is held.
    case SDL_MOUSEMOTION:
      queue_.push_back(InputEvent::Move(ToScreen(event.motion.x, event.motion.y)));
      return true;
    case SDL_KEYDOWN: {
      if (event.key.repeat) return true;  // held keys report once
      switch (event.key.keysym.sym) {
        case SDLK_r:
          queue_.push_back(InputEvent::KeyPress(Key::R));
          return true;
        case SDLK_s:
          queue_.push_back(InputEvent::KeyPress(Key::S));
          return true;
        case SDLK_b:
          queue_.push_back(InputEvent::KeyPress(Key::B));
          return true;
        case SDLK_n:
          queue_.push_back(InputEvent::KeyPress(Key::N));
          return true;
        case SDLK_l:
          queue_.push_back(InputEvent::KeyPress(Key::L));
          return true;
        case SDLK_ESCAPE:
          queue_.push_back(InputEvent::KeyPress(Key::Escape));
          return true;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

void SdlInput::TakeEvents(std::vector<InputEvent>& out) {
  out.insert(out.end(), queue_.begin(), queue_.end());
  queue_.clear();
}

}  // namespace sk
