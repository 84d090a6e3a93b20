/*
 * Start launches a coroutine that captures and then waits, ten times over; each file name takes
 * one draw from the world's random numbers.
 */
#include "devtools/SSUtility.h"

#include <string>

#include "devtools/NumberText.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace sk {

void SSUtility::Start() { StartCoroutine(Capture()); }

Routine SSUtility::Capture() {
  int remaining = 10;
  for (;;) {
    const std::string name =
        "test" + DefaultNumberText(world().random().Range(0.0f, 100.0f)) + ".png";
    CaptureScreenshot(world(), name, qualityMultiplier);
    --remaining;
    co_await WaitForSeconds(static_cast<float>(captureEveryNSeconds));
    // Tested after the wait, so at 3 s the last capture comes at about 27 s and the routine ends
    // at about 30 s.
    if (remaining <= 0) co_return;
  }
}

}  // namespace sk
