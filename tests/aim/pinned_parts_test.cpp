// Parts an arrow pins to the wall stay threaded on its shaft, at their own
// size, in the shipped game: the arrow's point is in the wall and its shaft
// out of it, each part's middle lies within its radius of the shaft, parts on
// one shaft do not overlap, and they stay there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairRaycast.h"
#include "aim/ImpaleArrow.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemies/Grabbing.h"
#include "game_fixture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"

using namespace sk;
using namespace aimtest;

namespace {

class PinnedParts : public GameTest {
 protected:
  float Hold() const {
    return world.FindObjectOfType<CrosshairRaycast>()->lockedDurationThreshold + 0.1f;
  }
  ImpaleArrow* Front() const { return static_cast<ImpaleArrow*>(quiver()->Arrows().front().Get()); }
  /// Locks the parts one after another in one drag, fires, and waits until
  /// the arrow has stuck and the parts have had time to settle.
  ImpaleArrow* ShootAndPin(const std::vector<Bodypart*>& parts) {
    ImpaleArrow* arrow = Front();
    PressAndHoldOn(parts.front(), Vector3(360, 360, 0), Hold());
    for (size_t i = 1; i < parts.size(); ++i) HoldOn(parts[i], Hold());
    for (Bodypart* bp : parts) EXPECT_TRUE(bp->locked) << bp->gameObject()->name;
    Release();
    EXPECT_TRUE(arrow->shooting);
    EXPECT_GT(RunUntil([&] { return !arrow->shooting; }, 4.0), 0.0) << "the arrow sticks";
    return arrow;
  }
  /// Distance from p to the arrow's shaft: the axis from the back to the
  /// front of its trigger box.
  static float FromShaft(ImpaleArrow* a, const Vector3& p) {
    const auto* box = a->GetComponent<BoxCollider>();
    const Vector3 l = a->transform()->InverseTransformPoint(p);
    const float z =
        std::clamp(l.z, box->center.z - 0.5f * box->size.z, box->center.z + 0.5f * box->size.z);
    return glm::length(Vector3(l.x, l.y, l.z - z));
  }
  /// How far p lies in front of the face of the wall the arrow stuck in
  /// (negative: inside it); walls are unit boxes scaled to size.
  static float BeforeWall(Transform* wall, const Vector3& p) {
    return std::abs(glm::dot(p - wall->position(), wall->forward())) - 0.5f * wall->localScale().z;
  }
  /// The wall the arrow stuck in: the nearer of its platform's two.
  static Transform* WallOf(ImpaleArrow* a) {
    Transform* w = a->wall.Get();
    Transform* w2 = a->wall2.Get();
    const Vector3 p = a->transform()->position();
    return w2 && std::abs(BeforeWall(w2, p)) < std::abs(BeforeWall(w, p)) ? w2 : w;
  }
  /// The parts the arrow holds, each checked on its shaft and out of the wall.
  std::vector<Bodypart*> CheckPinned(ImpaleArrow* a, size_t expected) {
    std::vector<Bodypart*> held;
    for (ConfigurableJoint* j : Grabbing::HeldBy(world, a->GetComponent<Rigidbody>()))
      held.push_back(j->gameObject()->GetComponent<Bodypart>());
    EXPECT_EQ(held.size(), expected);
    Transform* wall = WallOf(a);
    const auto* box = a->GetComponent<BoxCollider>();
    const float front = box->center.z + 0.5f * box->size.z;
    const float back = box->center.z - 0.5f * box->size.z;
    EXPECT_LT(BeforeWall(wall, a->transform()->TransformPoint(Vector3(0, 0, front))), 0.0f)
        << "the point is in the wall";
    EXPECT_GT(BeforeWall(wall, a->transform()->TransformPoint(Vector3(0, 0, back))), 0.6f)
        << "the shaft is out of it";
    for (Bodypart* bp : held) {
      if (!bp) continue;
      SCOPED_TRACE(bp->gameObject()->name);
      EXPECT_TRUE(bp->taken);
      EXPECT_LT(FromShaft(a, bp->ShaftCentre()), bp->ShaftRadius() + 0.05f) << "on the shaft";
      EXPECT_GT(BeforeWall(wall, bp->ShaftCentre()), 0.8f * bp->ShaftRadius())
          << "in front of the wall";
    }
    return held;
  }
};

struct Cut {
  const char* bone;
  size_t held;  // an upper leg takes the other leg along
};

class PinnedPart : public PinnedParts, public ::testing::WithParamInterface<Cut> {};

TEST_P(PinnedPart, EndsThreadedOnTheShaftInFrontOfTheWall) {
  Load({Trimmed("templates/levels/level_2.json", 1)});
  Frames(30);
  auto enemies = Enemies();
  ASSERT_EQ(enemies.size(), 1u);
  ImpaleArrow* arrow = ShootAndPin({Part(enemies[0], GetParam().bone)});
  world.Run(1.0f);
  CheckPinned(arrow, GetParam().held);
  world.Run(2.0f);  // and it stays there: no swinging off the shaft
  CheckPinned(arrow, GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(EachKind, PinnedPart,
                         ::testing::Values(Cut{"Head", 1}, Cut{"Chest", 1}, Cut{"Arm.L", 1},
                                           Cut{"UpperLeg.R", 2}),
                         [](const auto& info) {
                           std::string n = info.param.bone;
                           n.erase(std::remove(n.begin(), n.end(), '.'), n.end());
                           return n;
                         });

TEST_F(PinnedParts, ThreeHeadsOnOneShaftSitSideBySide) {
  Load({Trimmed("templates/levels/level_1.json", 3)});
  Frames(30);
  auto enemies = Enemies();
  ASSERT_EQ(enemies.size(), 3u);
  std::vector<Bodypart*> heads;
  for (Enemy* e : enemies) heads.push_back(Part(e, "Head"));
  std::sort(heads.begin(), heads.end(), [](Bodypart* a, Bodypart* b) {
    return a->transform()->position().x < b->transform()->position().x;
  });
  ImpaleArrow* arrow = ShootAndPin(heads);
  world.Run(1.5f);
  auto held = CheckPinned(arrow, 3);
  for (size_t i = 0; i < held.size(); ++i)
    for (size_t k = i + 1; k < held.size(); ++k)
      EXPECT_GT(glm::length(held[i]->ShaftCentre() - held[k]->ShaftCentre()),
                held[i]->ShaftRadius() + held[k]->ShaftRadius() - 0.02f)
          << "heads " << i << " and " << k << " overlap";
}

}  // namespace
