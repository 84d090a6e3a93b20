// Player travel on its own: a rig, a path, the aiming control and a
// platform sequence in a bare world, driven with chosen frame times.
#include "level/Player.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "game_scene.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "platform/core/Log.h"
#include "platform/path/PathCreator.h"

using namespace sk;
using namespace leveltest;

namespace {

// The pointers refer to objects living in world, so they are valid only as long as it is.
class PlayerTravel : public ::testing::Test {
 protected:
  PlayerTravel() {
    Log::SetQuiet(true);  // the controller has no level to build here, and says so
    gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
    // Switched off by hand, so that a test can see the end of a ride wake it again.
    gm->active = false;
    crosshair = world.CreateGameObject("Crosshair")->AddComponent<CrosshairMovement2>();
    GameObject* level = world.CreateGameObject("Level");
    for (const char* name : {"P0", "P1"}) {
      GameObject* p = world.CreateGameObject(name, level->transform());
      // Gives each platform one child, by which a test can tell a cleared platform from an
      // untouched one.
      world.CreateGameObject("Content", p->transform());
      MakeTestPlatform(p);
    }
    pm = level->AddComponent<PlatformManager>();
    GameObject* rig = world.CreateGameObject("Player");
    rig->AddComponent<ArrowsManager>();
    player = rig->AddComponent<Player>();
    // At 5 units per second a 0.1 s frame covers 0.5 units, so the 10-unit route takes 20 frames.
    player->speed = 5.0f;
    route = world.CreateGameObject("Route")->AddComponent<PathCreator>();
    route->SetPoints({Vector3(0, 0, 0), Vector3(0, 0, 10)});
    world.Frame(kFrame);  // everything starts
  }

  // Rides with the given frame times; returns the 1-based frame that arrived.
  std::optional<int> Ride(EndOfPathInstruction end, const std::vector<float>& dts) {
    player->end = end;
    player->routeCurve = route;
    // The index already names the destination when a ride begins, which makes platform 0 the one
    // being left.
    pm->currentIndex = 1;
    player->Activate();
    for (size_t i = 0; i < dts.size(); ++i) {
      world.Frame(dts[i]);
      if (!player->active) return static_cast<int>(i) + 1;
    }
    // Still riding after all the given frames.
    return std::nullopt;
  }

  // The quiet setting is global and would otherwise carry over into other tests.
  ~PlayerTravel() override { Log::SetQuiet(false); }

  World world;
  GameManager* gm;
  CrosshairMovement2* crosshair;
  PlatformManager* pm;
  Player* player;
  PathCreator* route;
};

TEST_F(PlayerTravel, ArrivesOnTheFirstFrameThatCannotMoveTheRig) {
  ASSERT_NEAR(route->path().length(), 10.0f, 1e-5f);
  struct Case {
    const char* name;
    EndOfPathInstruction end;
    std::vector<float> dts;
    std::optional<int> arrival;
  };
  // Arrival is noticed by a frame without movement. Frame 20 reaches 20 * 0.5 = 10, and frame 21
  // cannot go further. A frame of zero time does not move the rig either, so it ends the ride
  // wherever it falls.
  const Case cases[] = {
      {"stop: end reached on frame 20, arrival on 21", EndOfPathInstruction::Stop,
       std::vector<float>(40, 0.1f), 21},
      {"a zero-time frame mid-ride", EndOfPathInstruction::Stop, {0.1f, 0.1f, 0.0f, 0.1f}, 3},
      {"a zero-time first frame", EndOfPathInstruction::Stop, {0.0f, 0.1f}, 1},
      {"loop never rests", EndOfPathInstruction::Loop, std::vector<float>(300, 0.1f), std::nullopt},
      {"reverse never rests", EndOfPathInstruction::Reverse, std::vector<float>(300, 0.1f),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left the rig somewhere along the route.
    player->transform()->SetPosition(Vector3(0.0f));
    EXPECT_EQ(Ride(c.end, c.dts), c.arrival);
    EXPECT_EQ(crosshair->active, c.arrival.has_value());
    for (auto& p : pm->Platforms())
      EXPECT_EQ(static_cast<TestPlatform*>(p.Get())->switchingPlatform, !c.arrival.has_value());
    if (c.arrival == 21) {
      EXPECT_EQ(player->transform()->position(), Vector3(0, 0, 10));
    }
    // Loop and Reverse rides are still under way here, so both the player and the platforms are
    // reset by hand for the next case.
    player->active = false;
    pm->StopSwitchingPlatform();
  }
}

TEST_F(PlayerTravel, ArrivalClearsThePlatformLeftAndWakesTheControllerLater) {
  // The ride returns on arrival, so the last 9 of the 30 frames are not played.
  ASSERT_EQ(Ride(EndOfPathInstruction::Stop, std::vector<float>(30, 0.1f)), 21);
  world.Frame(kFrame);  // destruction takes effect at the end of a frame
  EXPECT_EQ(pm->Platforms()[0]->transform()->childCount(), 0);
  EXPECT_EQ(pm->Platforms()[1]->transform()->childCount(), 1);
  EXPECT_FALSE(gm->active);
  // These frames bring the time since arrival to 1/60 + 0.2, about 0.22 s, still too early; the
  // next one makes it about 0.32 s, and by then the controller must be awake.
  for (int i = 0; i < 2; ++i) world.Frame(0.1f);
  EXPECT_FALSE(gm->active);
  world.Frame(0.1f);
  EXPECT_TRUE(gm->active);
}

TEST_F(PlayerTravel, EveryRideStartsAtTheBeginningOfItsPath) {
  ASSERT_TRUE(Ride(EndOfPathInstruction::Stop, std::vector<float>(30, 0.1f)));
  // The new path begins where the rig stands but is only 4 units long. A distance of 10 kept from
  // the first ride would lie beyond its end.
  route->SetPoints({Vector3(0, 0, 10), Vector3(0, 0, 14)});
  player->routeCurve = route;
  player->Activate();
  EXPECT_EQ(player->DistanceTravelled(), 0.0f);
  world.Frame(0.1f);
  // One frame from the new start: 10 + 5 * 0.1 = 10.5.
  EXPECT_NEAR(player->transform()->position().z, 10.5f, 1e-4f);
  EXPECT_FALSE(crosshair->active);
}

}  // namespace
