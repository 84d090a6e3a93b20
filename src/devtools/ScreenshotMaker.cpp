/*
 * Saves a screenshot when S goes down, named after the view size and the local time. Update does
 * nothing without an input system or a known view size, and it logs the name only when the capture
 * reports success.
 */
#include "devtools/ScreenshotMaker.h"

#include <ctime>

#include "devtools/NumberText.h"
#include "platform/core/DevEditor.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"

namespace sk {

namespace {
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own record, unlike localtime, which returns a shared one.
  localtime_r(&now, &local);
  return local;
}
}  // namespace

std::optional<Vector2> ScreenshotMaker::GetMainGameViewSize() {
  return DevEditor::MainGameViewSize();
}

std::string ScreenshotMaker::ScreenshotName(Vector2 viewSize, int hour, int minute, int second) {
  // The time parts carry no leading zeros: a 1080 x 1920 view at 9:05:07 gives
  // "Screenshots/1080x1920_957.png".
  return "Screenshots/" + DefaultNumberText(viewSize.x) + "x" + DefaultNumberText(viewSize.y) +
         "_" + std::to_string(hour) + std::to_string(minute) + std::to_string(second) + ".png";
}

void ScreenshotMaker::Update() {
  const Input* input = world().GetSystem<Input>();
  if (!input || !input->GetKeyDown(Key::S)) return;
  const std::optional<Vector2> size = GetMainGameViewSize();
  if (!size) return;
  // Each field from its own reading of the clock.
  const std::string name =
      ScreenshotName(*size, LocalNow().tm_hour, LocalNow().tm_min, LocalNow().tm_sec);
  if (CaptureScreenshot(world(), name, 1)) Log::Info("Screenshot: " + name);
}

}  // namespace sk
