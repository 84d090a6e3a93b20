// A chain in a shipped level, shot as a player would: the crosshair touches a
// link (locked at once, before a head that needs its hold), the arrow passes
// through the link and the head, the chain breaks from that link and the
// weight hanging from it drops.
#include <gtest/gtest.h>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "aim/ImpaleArrow.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "game_fixture.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "props/Chain.h"
#include "props/Link.h"

using namespace sk;
using namespace aimtest;

namespace {

class ChainShot : public GameTest {
 protected:
  // Drags the crosshair onto a world point for a few frames.
  void DragOnto(const Vector3& world, int frames) {
    const float ratio = crosshair()->speedRatio;
    for (int i = 0; i < frames; ++i) {
      const Vector3 s = Camera::main(this->world)->WorldToScreenPoint(world);
      input->MoveTo(pressPoint + (Vector3(s.x, s.y, 0) - pressPoint) / ratio);
      Frames(1);
    }
  }
};

TEST_F(ChainShot, ALockedLinkShotBreaksItsChainAndDropsTheWeight) {
  Load({Trimmed("templates/levels/level_2.json", 1)});
  Frames(30);
  Chain* chain = world.FindObjectOfType<Chain>();
  ASSERT_NE(chain, nullptr) << "Desert Pass hangs a chain over its first platform";
  Ref<GameObject> link = chain->transform()->GetChild(3)->gameObject();
  Ref<GameObject> above = chain->transform()->GetChild(2)->gameObject();
  Rigidbody* weight = world.Find("Weight")->GetComponent<Rigidbody>();
  const float hangY = weight->position().y;
  Enemy* enemy = Enemies().at(0);
  Bodypart* head = Part(enemy, "Head");
  auto* arrow = static_cast<ImpaleArrow*>(quiver()->Arrows().front().Get());

  pressPoint = Vector3(360, 360, 0);
  input->Press(pressPoint);
  Frames(1);
  DragOnto(link->transform()->position(), 3);
  EXPECT_TRUE(link->GetComponent<Link>()->IsLocked()) << "a link locks at first touch";
  EXPECT_TRUE(chain->IsLocked());
  HoldOn(head, world.FindObjectOfType<CrosshairRaycast>()->lockedDurationThreshold + 0.1f);
  EXPECT_TRUE(head->locked);
  Release();
  ASSERT_TRUE(arrow->shooting);

  ASSERT_GT(RunUntil([&] { return !link; }, 3.0), 0.0) << "the chain broke";
  EXPECT_TRUE(above) << "the link above the locked one stays";
  world.Run(1.0f);
  EXPECT_LT(weight->position().y, hangY - 1.5f) << "the weight dropped";
  EXPECT_TRUE(head->taken) << "the same arrow went on to the head";
}

}  // namespace
