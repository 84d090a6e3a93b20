// Screen-layer pop-ups pinned to the scene: the rect sits on its target's
// screen point and scales with the target, with distance and with the screen.
#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/core/World.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldAnchor.h"

namespace sk {
namespace {

// Drives one pop-up through five camera and screen set-ups in a single world, running one frame
// after each change and then reading back the rect, the font size and the applied scale. The
// pop-up hangs under the burst object, so moving or scaling the burst is the sole input. Because
// the cases share the same objects, results left by one must be fully replaced in the next.
TEST(WorldAnchor, FollowsItsTargetsScreenPointScaledByTargetDepthAndScreen) {
  World world;
  GameObject* camObj = world.CreateGameObject("Main Camera");
  camObj->tag = "MainCamera";
  Camera* cam = camObj->AddComponent<Camera>();
  GameObject* burst = world.CreateGameObject("BAM");
  GameObject* pop = world.CreateGameObject("Pop", burst->transform());
  auto* rect = pop->AddComponent<RectTransform>();
  rect->sizeDelta = Vector2(200, 100);
  Text* word = world.CreateGameObject("Word", pop->transform())->AddComponent<Text>();
  word->fontSize = 40.0f;
  auto* anchor = pop->AddComponent<WorldAnchor>();
  anchor->referenceScale = 0.5f;
  anchor->referenceDepth = 10.0f;

  struct Case {
    const char* what;
    int screenW, screenH;
    Vector3 at;
    float scale;
    // Product of three ratios: scale / 0.5, 10 / depth and screen width / 720. "Growing in" gives
    // 0.25 / 0.5 = 0.5 at depth 10; the dense screen gives 1440 / 720 = 2.
    float wantK;  // 0: hidden
  } cases[] = {
      {"at its reference", 720, 1280, Vector3(0, 0, 10), 0.5f, 1.0f},
      {"twice as far", 720, 1280, Vector3(1, 2, 20), 0.5f, 0.5f},
      {"growing in", 720, 1280, Vector3(-2, 1, 10), 0.25f, 0.5f},
      {"a dense screen", 1440, 2560, Vector3(0, 0, 10), 0.5f, 2.0f},
      {"behind the camera", 720, 1280, Vector3(0, 0, -5), 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen::SetSize(c.screenW, c.screenH);
    burst->transform()->SetPosition(c.at);
    burst->transform()->SetLocalScale(Vector3(c.scale));
    world.Frame(1.0f / 60.0f);
    EXPECT_NEAR(anchor->appliedScale(), c.wantK, 1e-4f);
    const Vector2 screen(static_cast<float>(c.screenW), static_cast<float>(c.screenH));
    const Vector4 r = rect->ScreenRect(screen);
    EXPECT_NEAR(r.z, 200.0f * c.wantK, 1e-2f);
    // Measured against the authored 40, so scaling must not compound: two cases at 0.5 in a row
    // both expect 20, and the next one 80.
    EXPECT_NEAR(word->fontSize, 40.0f * c.wantK, 1e-3f);
    if (c.wantK > 0.0f) {
      const Vector3 p = cam->WorldToScreenPoint(c.at);
      // ScreenRect holds a corner in x, y and the size in z, w, hence the half size added to reach
      // the centre.
      EXPECT_NEAR(r.x + 0.5f * r.z, p.x, 1e-2f);
      EXPECT_NEAR(r.y + 0.5f * r.w, p.y, 1e-2f);
    }
  }
  // The screen size is static and outlives this world, so later tests would inherit the last
  // case's 720 x 1280.
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace sk
