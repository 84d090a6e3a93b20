// A press that starts on the interface (the ad banner, the ad card) belongs to
// the interface: it starts no aiming drag and its release fires nothing, in
// the shipped game scene, on an ordinary and on a boss level. A drag that
// starts in the scene still aims and fires, and ending it over the banner is
// no tap on the banner.
#include <gtest/gtest.h>

#include <string>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "game_fixture.h"
#include "platform/camera/Screen.h"
#include "platform/clients/Clients.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiEventSystem.h"

using namespace sk;
using namespace aimtest;

namespace {

class InterfacePress : public GameTest {
 protected:
  /// Loads a level and waits until aiming is on and the banner is up.
  void Start(const std::string& level) {
    Load({Trimmed(level, 2)});
    ASSERT_GT(RunUntil([&] { return crosshair()->active && BannerCentre(banner_); }, 15.0), 0.0);
  }
  bool BannerCentre(Vector3& at) const {
    for (Button* b : world.FindObjectsOfType<Button>())
      if (b->gameObject()->name == "AdBanner") {
        const Vector4 r = b->GetComponent<RectTransform>()->ScreenRect(
            Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
        at = Vector3(r.x + r.z / 2, r.y + r.w / 2, 0);
        return true;
      }
    return false;
  }
  size_t ArrowsLeft() const { return quiver()->Arrows().size(); }
  /// Presses at from, drags to the screen point of part (or stays put) and
  /// holds there, releases.
  void Gesture(const Vector3& from, Bodypart* part) {
    input->Press(from);
    Frames(1);
    const float ratio = crosshair()->speedRatio;
    for (int i = 0; i < 30; ++i) {
      if (part) {
        const Vector3 s = ScreenOf(part);
        input->MoveTo(from + (Vector3(s.x, s.y, 0) - from) / ratio);
      }
      Frames(1);
    }
    input->Release();
    Frames(2);
  }
  AdNetworkClient& ads() { return Clients::Of(world).ads; }

  Vector3 banner_{0.0f};
};

class InterfacePressOn : public InterfacePress,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(InterfacePressOn, APressOnTheBannerOrTheCardNeverAims) {
  {
    Start(GetParam());
    Bodypart* head = Part(Enemies().at(0), "Head");
    const Vector3 rest = crosshair()->transform()->position();
    const size_t arrows = ArrowsLeft();

    Gesture(banner_, head);  // from the banner onto a head, held, released
    EXPECT_FALSE(crosshair()->isMoving);
    EXPECT_EQ(crosshair()->transform()->position(), rest) << "the crosshair never moved";
    EXPECT_FALSE(head->locked);
    EXPECT_EQ(ArrowsLeft(), arrows) << "nothing was fired";
    EXPECT_FALSE(ads().cardShowing()) << "released away from the banner: no tap on it";

    Gesture(banner_, nullptr);  // a tap on the banner: its page, and no shot
    EXPECT_EQ(ArrowsLeft(), arrows) << "the tap fired nothing";
    ASSERT_GT(RunUntil([&] { return ads().cardShowing(); }, 0.5), -0.5)
        << "the tap is the banner's";

    // The page card covers the game: a press on it (not on its close button) aims neither.
    Gesture(Vector3(Screen::width() / 2.0f, Screen::height() / 3.0f, 0), head);
    EXPECT_EQ(crosshair()->transform()->position(), rest);
    EXPECT_EQ(ArrowsLeft(), arrows);
    EXPECT_TRUE(ads().cardShowing()) << "only its close button closes it";
    ASSERT_TRUE(ads().Close());
    Frames(2);

    // A drag from the scene aims and fires as ever, also when it ends over the banner.
    Gesture(Vector3(Screen::width() / 2.0f, Screen::height() / 2.0f, 0), head);
    EXPECT_EQ(ArrowsLeft(), arrows - 1) << "an aim from the scene fires";
    input->Press(Vector3(Screen::width() / 2.0f, Screen::height() / 2.0f, 0));
    Frames(2);
    input->MoveTo(banner_);
    Frames(2);
    const long clicks = world.GetSystem<UiEventSystem>()->clicks();
    input->Release();
    Frames(2);
    EXPECT_EQ(world.GetSystem<UiEventSystem>()->clicks(), clicks)
        << "an aim released over the banner is no tap on it";
    EXPECT_FALSE(ads().cardShowing());
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, InterfacePressOn,
                         ::testing::Values("templates/levels/level_2.json",
                                           "templates/levels/level_5_boss.json"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Ordinary" : "Boss");
                         });

}  // namespace
