// The quiver: the row of ready arrows, the shot from the front, the move into
// the firing place and the refill; the hover of a waiting arrow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "aim/ArrowsManager.h"
#include "aim_fixture.h"
#include "platform/core/Log.h"
#include "platform/math/Math.h"
#include "platform/tween/TweenSystem.h"

using namespace sk;
using namespace aimtest;

namespace {

// Offsets are relative to the rig: the first is the firing place, the later ones the waiting
// places behind it. Neighbours lie 0.3 apart on x, more than the widest hover allowance used below
// (0.15), so a check with slack still tells one place from the next.
const Vector3 kP0(0.45f, 1.45f, 0.9f), kP1(0.75f, 1.3f, 0.7f), kP2(1.05f, 1.15f, 0.5f);
// A waiting arrow drifts at most 0.05 per axis per half second.
constexpr float kHover = 0.05f;

class Quiver : public AimTest {
 protected:
  // Returns a quiver that has not been started: its queue is empty until ControledStart, so a test
  // can still switch explosive on or set arrowPrefab first.
  ArrowsManager* MakeQuiver(std::vector<Vector3> offsets,
                            const Vector3& rigPos = Vector3(1, 0, 2)) {
    GameObject* rig = world.CreateGameObject("Player");
    rig->transform()->SetPosition(rigPos);
    auto* q = rig->AddComponent<ArrowsManager>();
    q->impaleArrowPrefab = impale;
    q->explosiveArrowPrefab = explosive;
    q->arrowsPositions = std::move(offsets);
    q->particleSystemHead = fxHead;
    q->particleSystemBody = fxBody;
    q->BAM = bam;
    return q;
  }
  // The queue front first, as raw pointers for comparing. The static cast holds because both arrow
  // templates come from TestArrowTemplate. A test that checks for destroyed arrows has to keep a
  // Ref instead.
  static std::vector<TestArrow*> Queue(const ArrowsManager* q) {
    std::vector<TestArrow*> out;
    for (const Ref<Arrow>& a : q->Arrows()) out.push_back(static_cast<TestArrow*>(a.Get()));
    return out;
  }
  // The largest difference on one axis, not the length, because the hover is bounded per axis: a
  // drift of (0.05, 0.05, 0) counts as 0.05 here, while its length is about 0.07.
  static float Far(const Vector3& a, const Vector3& b) {
    return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
  }
  // A bare transform is enough: the quiver only needs a list that is not empty, and the test arrow
  // just records what it is given.
  std::vector<Ref<Transform>> OneTarget() {
    return {world.CreateGameObject("Target")->transform()};
  }

  TemplateRef impale = TestArrowTemplate("Impale Arrow");
  TemplateRef explosive = TestArrowTemplate("Explosive Arrow");
  TemplateRef fxHead = TestArrowTemplate("fx head"), fxBody = TestArrowTemplate("fx body"),
              bam = TestArrowTemplate("bam");
};

TEST_F(Quiver, StartBuildsOneArrowPerOffsetFromTheRigAndHandsOverTheEffects) {
  ArrowsManager* q = MakeQuiver({kP0, kP1, kP2});
  q->ControledStart();
  EXPECT_TRUE(Log::Contains("[info] NON EXPLOSIVE"));
  EXPECT_EQ(q->arrowPrefab, impale);
  std::vector<TestArrow*> row = Queue(q);
  ASSERT_EQ(row.size(), 3u);
  const Vector3 offsets[] = {kP0, kP1, kP2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(row[i], nullptr);
    EXPECT_TRUE(Vec3Equal(row[i]->transform()->position(), Vector3(1, 0, 2) + offsets[i]));
    EXPECT_TRUE(QuatEqual(row[i]->transform()->rotation(), Quaternion(1, 0, 0, 0)));
    // Waiting arrows are not children of the rig, so moving the rig does not carry them along;
    // they have to be sent to their new place.
    EXPECT_EQ(row[i]->transform()->parent(), nullptr);
    EXPECT_EQ(row[i]->gameObject()->name, "Impale Arrow (Clone)");
    EXPECT_EQ(row[i]->particleSystemHead, fxHead);
    EXPECT_EQ(row[i]->particleSystemBody, fxBody);
    EXPECT_EQ(row[i]->BAM, bam);
    EXPECT_FALSE(row[i]->shooting);
  }
  Frames(1);
  EXPECT_FLOAT_EQ(row[0]->TurnSpeed(), row[0]->minTurnSpeed);
}

TEST_F(Quiver, ExplosiveModeUsesTheExplosiveTemplateAndFiresAtAPoint) {
  ArrowsManager* q = MakeQuiver({kP0, kP1});
  q->explosive = true;
  q->ControledStart();
  EXPECT_FALSE(Log::Contains("[info] NON EXPLOSIVE"));
  EXPECT_EQ(q->arrowPrefab, explosive);
  TestArrow* front = Queue(q)[0];
  EXPECT_EQ(front->gameObject()->name, "Explosive Arrow (Clone)");
  q->Shoot(Vector3(0.0f));  // no emptiness test on the point form
  EXPECT_THAT(front->pointShots, ::testing::ElementsAre(Vector3(0.0f)));
  // One arrow left and one was refilled, so the count is back at two, as with the list form.
  EXPECT_EQ(q->Arrows().size(), 2u);
}

TEST_F(Quiver, ThreeOffsetsCycleFireFrontMoveNextUpAndRefillBehindTheLastOne) {
  ArrowsManager* q = MakeQuiver({kP0, kP1, kP2});
  q->ControledStart();
  Frames(1);
  auto row = Queue(q);
  TestArrow *a0 = row[0], *a1 = row[1], *a2 = row[2];

  auto targets = OneTarget();
  // The refill waits until a single arrow is left. Three minus this shot leaves two, so the row
  // stays short until the second shot.
  q->Shoot(targets);
  ASSERT_EQ(a0->listShots.size(), 1u);
  EXPECT_EQ(a0->listShots[0], targets);
  EXPECT_THAT(Queue(q), ::testing::ElementsAre(a1, a2));  // two left: no refill
  // The move up takes one second; the extra frame makes sure it has ended. The arrow that moved
  // may then have begun one hover step, while the one that stayed has hovered throughout and is
  // allowed three.
  world.Run(1.0f + kFrame);
  EXPECT_LE(Far(a1->transform()->position(), Vector3(1, 0, 2) + kP0), kHover);
  // Only the next arrow moves up. The last keeps its own place, which leaves the middle one empty
  // until the refill.
  EXPECT_LE(Far(a2->transform()->position(), Vector3(1, 0, 2) + kP2), 3 * kHover);

  // The rig has moved on: the move and the refill use where it is now.
  const Vector3 rig(1, 0, 12);
  q->transform()->SetPosition(rig);
  // This shot leaves one arrow, so new ones are made for each offset but the first, which is kept
  // for the arrow now moving up. They are compared exactly because no frame has run and no hover
  // has begun.
  q->Shoot(targets);
  EXPECT_EQ(a1->listShots.size(), 1u);
  row = Queue(q);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0], a2);
  EXPECT_TRUE(Vec3Equal(row[1]->transform()->position(), rig + kP1));
  EXPECT_TRUE(Vec3Equal(row[2]->transform()->position(), rig + kP2));
  world.Run(1.0f + kFrame);
  EXPECT_LE(Far(a2->transform()->position(), rig + kP0), kHover);
  EXPECT_TRUE(a2->listShots.empty());
}

TEST_F(Quiver, TwoOffsetsMakeOneNewArrowAtTheSecondPlaceEveryShot) {
  ArrowsManager* q = MakeQuiver({kP0, kP1});
  q->ControledStart();
  Frames(1);
  auto targets = OneTarget();
  for (int shot = 0; shot < 3; ++shot) {
    SCOPED_TRACE(shot);
    auto before = Queue(q);
    q->Shoot(targets);
    EXPECT_EQ(before[0]->listShots.size(), 1u);
    auto after = Queue(q);
    ASSERT_EQ(after.size(), 2u);
    // The old second arrow becomes the front in the same call, before its move has run, so the
    // next shot does not depend on the glide having ended.
    EXPECT_EQ(after[0], before[1]);
    EXPECT_TRUE(Vec3Equal(after[1]->transform()->position(), Vector3(1, 0, 2) + kP1));
    Frames(5);
  }
}

TEST_F(Quiver, AnEmptyTargetListFiresNothingAndMovesNothing) {
  ArrowsManager* q = MakeQuiver({kP0, kP1, kP2});
  q->ControledStart();
  auto before = Queue(q);
  q->Shoot(std::vector<Ref<Transform>>{});
  EXPECT_EQ(Queue(q), before);
  world.Run(1.0f);
  for (TestArrow* a : before) EXPECT_TRUE(a->listShots.empty() && a->pointShots.empty());
  // One second is two hover steps of at most 0.05 each, hence 0.1. A move to the firing place
  // would show as 0.3 on x.
  EXPECT_LE(Far(before[1]->transform()->position(), Vector3(1, 0, 2) + kP1), 2 * kHover);
}

TEST_F(Quiver, ClearDestroysOnlyWaitingArrowsAndReinstantiateAppendsAFullSet) {
  ArrowsManager* q = MakeQuiver({kP0, kP1, kP2});
  q->arrowPrefab = impale;
  q->ClearCurrentArrows();  // empty queue: nothing happens
  EXPECT_TRUE(q->Arrows().empty());

  q->ControledStart();
  Frames(1);
  // Held as a Ref, not a raw pointer, so that the last check can ask whether the arrow still
  // exists.
  Ref<TestArrow> fired = Queue(q)[0];
  q->Shoot(OneTarget());
  auto older = Queue(q);
  // The call only appends: two arrows left after the shot plus a new one for each of the three
  // offsets gives five. A caller that wants a fresh row has to clear first.
  q->KillAndReinstantiate();  // no clear first: two sets, the older first
  auto both = Queue(q);
  ASSERT_EQ(both.size(), 5u);
  EXPECT_EQ(both[0], older[0]);
  EXPECT_EQ(both[1], older[1]);

  std::vector<Ref<TestArrow>> waiting(both.begin(), both.end());
  q->ClearCurrentArrows();
  EXPECT_TRUE(q->Arrows().empty());
  // The queue is empty at once, but the arrows are checked for destruction only after a frame has
  // run.
  Frames(1);
  for (auto& a : waiting) EXPECT_FALSE(a) << "a waiting arrow survived the clear";
  EXPECT_TRUE(fired) << "the fired arrow belongs to nobody and stays";
}

TEST_F(Quiver, MovePositionGlidesForOneSecondThenTheHoverResumes) {
  ArrowsManager* q = MakeQuiver({kP0, kP1});
  q->ControledStart();
  Frames(1);
  TestArrow* a = Queue(q)[1];
  const Vector3 to(4, 3, 9);
  a->MovePosition(to);
  world.Run(0.5f);
  // The whole way is about 6.9 units, so halfway through the second the arrow must be well clear
  // of both ends. A jump at the start or at the end of the second would fail one of these two
  // checks.
  EXPECT_GT(Distance(a->transform()->position(), to), 1.0f);  // still on its way
  EXPECT_GT(Distance(a->transform()->position(), Vector3(1, 0, 2) + kP1), 1.0f);
  world.Run(0.5f);
  EXPECT_TRUE(Vec3Equal(a->transform()->position(), to));
  world.Run(1.0f);
  const Vector3 p = a->transform()->position();
  EXPECT_FALSE(Vec3Equal(p, to)) << "the hover did not resume";
  EXPECT_LE(Far(p, to), 2 * kHover + 1e-5f);
  // The hover shifts x and y only, so z must still be that of the target after two steps.
  EXPECT_FLOAT_EQ(p.z, to.z);
}

TEST_F(Quiver, AWaitingArrowHoversInSmallStepsAndRestsAfterFiftyMoves) {
  ArrowsManager* q = MakeQuiver({kP0, kP1});
  q->ControledStart();
  TestArrow* a = Queue(q)[0];
  Vector3 last = a->transform()->position();
  const float z = last.z;
  int moved = 0;
  for (int half = 0; half < 50; ++half) {
    world.Run(0.5f);
    const Vector3 p = a->transform()->position();
    // Each step is measured from where the last one ended, so the drift can add up over time; only
    // the single step is bounded.
    EXPECT_LE(Far(p, last), kHover + 1e-5f);
    EXPECT_FLOAT_EQ(p.z, z);
    if (!Vec3Equal(p, last)) ++moved;
    last = p;
  }
  // Five steps of the fifty may be too small for Vec3Equal to notice.
  EXPECT_GE(moved, 45);
  // Lets a last step still under way finish before the resting position is taken.
  world.Run(0.2f);
  const Vector3 rest = a->transform()->position();
  world.Run(5.0f);
  EXPECT_TRUE(Vec3Equal(a->transform()->position(), rest));
  EXPECT_FALSE(TweenSystem::Of(world).IsTweening(a->transform()));
}

}  // namespace
