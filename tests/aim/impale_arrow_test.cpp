// The impaling arrow against enemies built in code on a real enemy platform:
// targets in order, parts passed through, props, the wall choice and point,
// sticking, hit effects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "aim/ArrowsManager.h"
#include "aim/ImpaleArrow.h"
#include "aim_fixture.h"
#include "audio/AudioManager.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "level/EnemyManager.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "platform/core/Log.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/TweenSystem.h"

using namespace sk;
using namespace aimtest;
using ::testing::ElementsAre;

namespace {

/// The sounds asked for, read from the log: the table is empty, so every
/// request logs its name.
int Asked(const std::string& sound) {
  return Log::CountContaining("Sound: " + sound + " not found!");
}

// A level with one enemy platform and two walls, built in code. A test adds its enemies, calls
// Arrow() to start the level, locks parts, shoots, and then steps the world until the arrow
// sticks. Sounds are checked through the log, and effects through the names of the cloned markers.
class ImpalingArrow : public AimTest {
 protected:
  ImpalingArrow() {
    world.CreateGameObject("AudioManager")->AddComponent<AudioManager>();
    GameObject* level = world.CreateGameObject("Level");
    level->AddComponent<PlatformManager>();
    GameObject* p = world.CreateGameObject("Platform", level->transform());
    wall = Box("Wall", Vector3(3, 2, 20), Vector3(1.0f), "Wall");
    // The unit box is stretched to 5 by 4 by 0.4, so around z 20 its near face lies at 19.8. This
    // wall covers x 0.5 to 5.5 and the second one mirrors it.
    wall->transform()->SetLocalScale(Vector3(5, 4, 0.4f));
    wall2 = Box("Wall", Vector3(-3, 2, 20), Vector3(1.0f), "Wall2");
    wall2->transform()->SetLocalScale(Vector3(5, 4, 0.4f));
    wall->transform()->SetParent(p->transform());
    wall2->transform()->SetParent(p->transform());
    platform = p->AddComponent<EnemyManager>();
    platform->wall = wall->transform();
    platform->wall2 = wall2->transform();
    gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
    bodyFx = Marker("BodyFx");
    headFx = Marker("HeadFx");
    bam = Marker("BAM");
  }

  // Call this before Arrow(): the first frame wakes the enemies found under the platform, so an
  // enemy has to hang there by then.
  TestEnemy Enemy(const Vector3& pos) {
    TestEnemy e = MakeEnemy(world, pos);
    e.root->transform()->SetParent(platform->transform());
    return e;
  }
  /// Starts the level (the platform wakes its enemies) and makes an arrow at from.
  ImpaleArrow* Arrow(const Vector3& from = Vector3(0, 1.75f, 0)) {
    // This frame starts the level and the one at the end starts the arrow, so Shoot meets both
    // ready. The arrow hovers once started, which means its position may already differ slightly
    // from the one given.
    world.Frame(kStep);
    gm->PlatformManager = world.FindObjectOfType<PlatformManager>();
    GameObject* go = world.Instantiate(*ArrowTemplate(), from, Quaternion(1, 0, 0, 0));
    auto* a = go->GetComponent<ImpaleArrow>();
    a->particleSystemBody = bodyFx;
    a->particleSystemHead = headFx;
    a->BAM = bam;
    world.Frame(kStep);
    return a;
  }
  static TemplateRef ArrowTemplate() {
    return std::make_shared<CodeTemplate>("Arrow", [](World& w, Transform* parent) {
      GameObject* go = BuildArrowBody(w, parent, "Arrow");
      auto* a =
          static_cast<ImpaleArrow*>(go->AttachComponentQuiet(std::make_unique<ImpaleArrow>()));
      // At this speed the arrow covers 20 * 0.02 = 0.4 units per physics step.
      a->speed = 20.0f;
      GameObject* trail = w.CreateGameObject("Trail", go->transform());
      // Hidden at first, so that a visible trail proves the shot switched it on.
      trail->SetActive(false);
      a->trail = trail;
      return go;
    });
  }
  // An empty object with a name is enough: a test looks for the clone, such as "BAM (Clone)", to
  // learn whether an effect was made.
  static TemplateRef Marker(const std::string& name) {
    return std::make_shared<CodeTemplate>(
        name, [name](World& w, Transform* parent) { return w.CreateGameObject(name, parent); });
  }
  /// Locks parts as the crosshair would have.
  static void Lock(std::initializer_list<Bodypart*> parts) {
    // Each lock has to succeed. A refusal fails the test here and leaves the remaining parts
    // unlocked.
    for (Bodypart* bp : parts) ASSERT_TRUE(bp->EnemyLock(RaycastHit{}));
  }
  static std::vector<Ref<Transform>> List(std::initializer_list<Component*> targets) {
    std::vector<Ref<Transform>> out;
    for (Component* c : targets) out.push_back(c->transform());
    return out;
  }
  /// Runs physics steps until the arrow sticks; records each cut: the count
  /// the part was cut with and the part. The count must be the one the arrow
  /// held before the cut.
  std::vector<std::pair<int, Bodypart*>> FlyUntilStuck(ImpaleArrow* a, int maxSteps = 400) {
    // A cut shows as a higher impaledCount and a part missing from the arrow's bps, so each step
    // is compared with the list kept from before. For example, bps {p1, p2} with count 0 becoming
    // {p2} with count 1 records (0, p1). The kept list holds Refs, and a part that has since been
    // destroyed is skipped. The loop also ends after maxSteps, so callers that need the arrow
    // stuck check shooting themselves.
    std::vector<std::pair<int, Bodypart*>> cuts;
    std::vector<Ref<Bodypart>> waiting = a->bps;
    for (int i = 0; i < maxSteps && a->shooting; ++i) {
      const int before = a->impaledCount;
      world.Frame(kStep);
      if (a->impaledCount == before) continue;
      for (auto& w : waiting)
        if (w &&
            std::none_of(a->bps.begin(), a->bps.end(), [&](auto& b) { return b == w.Get(); })) {
          EXPECT_EQ(w->CutAt(), before) << w->gameObject()->name;
          cuts.emplace_back(w->CutAt(), w.Get());
        }
      // Renewed after every change of the count, so a part already recorded is not recorded again.
      waiting = a->bps;
    }
    return cuts;
  }

  GameObject* wall = nullptr;
  GameObject* wall2 = nullptr;
  EnemyManager* platform = nullptr;
  GameManager* gm = nullptr;
  TemplateRef bodyFx, headFx, bam;
};

// Two targets go in but only the arm is a Bodypart, so bps holds one entry. The mark spreads from
// the upper arm to the forearm and hand and leaves the chest alone.
TEST_F(ImpalingArrow, TheShotRecordsThePlatformAndWallsAndMarksItsParts) {
  TestEnemy e = Enemy(Vector3(0, 0, 10));
  ImpaleArrow* a = Arrow();
  Lock({e.Part("Arm.L")});
  GameObject* prop = Box("Barrel", Vector3(2, 1, 6), Vector3(0.3f));
  prop->AddComponent<TestProp>();
  a->Shoot(List({e.Part("Arm.L"), prop->transform()}));
  EXPECT_TRUE(a->shooting);
  EXPECT_TRUE(a->trail->activeSelf());
  EXPECT_FLOAT_EQ(a->currentPlatformInstanceID, platform->gameObject()->GetInstanceIDFloat());
  EXPECT_EQ(a->wall.Get(), wall->transform());
  EXPECT_EQ(a->wall2.Get(), wall2->transform());
  ASSERT_EQ(a->bps.size(), 1u) << "props carry no Bodypart";
  EXPECT_EQ(a->bps[0].Get(), e.Part("Arm.L"));
  for (const char* bone : {"Arm.L", "ForeArm.L", "Hand.L"}) EXPECT_TRUE(e.Part(bone)->willBeTaken);
  EXPECT_FALSE(e.Part("Chest")->willBeTaken);
  EXPECT_EQ(Asked("ArrowGo"), 1);
  // The two runs end 0.15 s and 0.21 s after the shot, on either side of the 0.2 s at which the
  // turn limit is raised.
  world.Run(0.15f);
  EXPECT_FLOAT_EQ(a->TurnSpeed(), a->minTurnSpeed);
  world.Run(0.06f);
  EXPECT_FLOAT_EQ(a->TurnSpeed(), a->maxTurnSpeed);
}

// The far head at z 14 is listed before the near one at z 8, so the arrow meets the near head
// first. Being locked is not enough for a cut: it has to be the current target. The far head is
// therefore cut with count 0, and the near one with count 1 after the arrow turns back.
TEST_F(ImpalingArrow, APartLyingInFrontOfTheCurrentTargetIsPassedAndTakenOnTheWayBack) {
  TestEnemy nearE = Enemy(Vector3(0, 0, 8));
  TestEnemy farE = Enemy(Vector3(0, 0, 14));
  ImpaleArrow* a = Arrow();
  Bodypart* nearHead = nearE.Part("Head");
  Bodypart* farHead = farE.Part("Head");
  Lock({farHead, nearHead});
  a->Shoot(List({farHead, nearHead}));
  auto cuts = FlyUntilStuck(a);
  EXPECT_THAT(cuts, ElementsAre(std::pair(0, farHead), std::pair(1, nearHead)));
  EXPECT_EQ(a->impaledCount, 2);
  EXPECT_FALSE(a->shooting);
  EXPECT_TRUE(a->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_EQ(Asked("ArrowBodyHit"), 2);
  EXPECT_EQ(Asked("ArrowWallHit"), 1);
  world.Run(0.2f);
  EXPECT_TRUE(nearHead->taken && farHead->taken);
  EXPECT_FALSE(nearE.enemy->active) << "a cut head drops its enemy";
}

// Calls the trigger handler directly, without a flight, so that the tag is the only thing that
// differs between the cases. The log count runs on through the test, which is why the case that
// expects no sound comes first.
TEST_F(ImpalingArrow, MeetingAWallEndsTheFlightAndHoldsTheArrowKinematic) {
  ImpaleArrow* a = Arrow();
  Rigidbody* rb = a->GetComponent<Rigidbody>();
  struct Case {
    const char* tag;
    bool stops;
  };
  for (const Case& c : {Case{"Untagged", false}, Case{"Wall", true}}) {
    SCOPED_TRACE(c.tag);
    GameObject* box = Box(c.tag, Vector3(0, 1, 30), Vector3(1.0f));
    a->shooting = true;
    rb->isKinematic = false;  // knocked loose in flight: the wall must still hold it
    a->OnTriggerEnter(box->GetComponent<Collider>());
    EXPECT_EQ(a->shooting, !c.stops);
    EXPECT_EQ(rb->isKinematic, c.stops);
    EXPECT_EQ(Asked("ArrowWallHit"), c.stops ? 1 : 0);
  }
}

// The count belongs to the arrow, not to the enemy: three different enemies lose one part each,
// and the numbers still run on from 0 to 2.
TEST_F(ImpalingArrow, ThreePartsOfOneArrowAreCutWithCountsZeroOneTwo) {
  TestEnemy e1 = Enemy(Vector3(-1.5f, 0, 9));
  TestEnemy e2 = Enemy(Vector3(0, 0, 11));
  TestEnemy e3 = Enemy(Vector3(1.5f, 0, 13));
  ImpaleArrow* a = Arrow();
  Bodypart *p1 = e1.Part("Chest"), *p2 = e2.Part("Arm.R"), *p3 = e3.Part("Head");
  Lock({p1, p2, p3});
  a->Shoot(List({p1, p2, p3}));
  auto cuts = FlyUntilStuck(a);
  EXPECT_THAT(cuts, ElementsAre(std::pair(0, p1), std::pair(1, p2), std::pair(2, p3)));
  EXPECT_EQ(Asked("ArrowBodyHit"), 3);
}

// Props use up target slots but do not raise the impaled count. After two barrels targetIndex is
// 2, one past the last entry, and that sends the arrow to the wall. The enemy behind them was
// never locked and stays unmarked.
TEST_F(ImpalingArrow, LockedBarrelsAreSetOffAsTheArrowLeavesThemAndNoPartIsCut) {
  TestEnemy e = Enemy(Vector3(0, 0, 12));
  ImpaleArrow* a = Arrow();
  auto barrel = [&](const Vector3& pos) {
    auto* p = Box("Barrel", pos, Vector3(0.5f), "Barrel")->AddComponent<TestProp>();
    p->Lock();
    return p;
  };
  TestProp* b1 = barrel(Vector3(-1, 1.5f, 6));
  TestProp* b2 = barrel(Vector3(1, 1.5f, 9));
  a->Shoot(List({b1, b2}));
  FlyUntilStuck(a);
  EXPECT_EQ(b1->interactions, 1);
  EXPECT_EQ(b2->interactions, 1);
  EXPECT_EQ(a->targetIndex, 2);
  EXPECT_TRUE(a->goToWall);
  EXPECT_FALSE(a->shooting);
  EXPECT_EQ(a->impaledCount, 0);
  EXPECT_EQ(Asked("ArrowBodyHit"), 0);
  EXPECT_FALSE(e.Part("Head")->willBeTaken);
}

// The link hangs at the arrow's starting height on the line to the first enemy. Passing it moves
// the arrow on to its second target, so the first head is never cut and the second is cut with
// count 0. The first keeps willBeTaken, since the shot had marked both heads before the flight.
TEST_F(ImpalingArrow, AnUnlockedLinkOnTheWaySkipsTheFirstTarget) {
  TestEnemy e1 = Enemy(Vector3(0, 0, 12));
  TestEnemy e2 = Enemy(Vector3(2, 0, 10));
  ImpaleArrow* a = Arrow();
  auto* link = Box("Link", Vector3(0, 1.75f, 5), Vector3(0.4f), "Link")->AddComponent<TestProp>();
  Bodypart *first = e1.Part("Head"), *second = e2.Part("Head");
  Lock({first, second});
  a->Shoot(List({first, second}));
  auto cuts = FlyUntilStuck(a);
  EXPECT_EQ(link->interactions, 0) << "an unlocked link is passed without effect";
  EXPECT_THAT(cuts, ElementsAre(std::pair(0, second)));
  EXPECT_TRUE(first->willBeTaken);
  EXPECT_FALSE(first->taken);
}

TEST_F(ImpalingArrow, AHeadCutPopsTheBamAndBothEffectsGoAfterTwoSeconds) {
  TestEnemy e = Enemy(Vector3(0, 0, 8));
  ImpaleArrow* a = Arrow();
  Lock({e.Part("Head")});
  a->Shoot(List({e.Part("Head")}));
  // Stops at the step in which the head is cut, so the times below count from the moment the
  // effects appear.
  ASSERT_GT(RunUntil([&] { return a->impaledCount == 1; }, 2.0), 0.0);
  GameObject* pop = world.Find("BAM (Clone)");
  GameObject* fx = world.Find("HeadFx (Clone)");
  ASSERT_NE(pop, nullptr);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(world.Find("BodyFx (Clone)"), nullptr);
  // The pop stays unrotated whatever the flight direction, while the head effect takes over the
  // arrow's rotation.
  EXPECT_TRUE(QuatEqual(pop->transform()->rotation(), Quaternion(1, 0, 0, 0)));
  EXPECT_TRUE(QuatEqual(fx->transform()->rotation(), a->transform()->rotation()));
  // Refs turn false once their object is destroyed, so they can still be asked at the end, when
  // the plain pointers no longer may be used.
  Ref<GameObject> popRef(pop), fxRef(fx);
  world.Run(0.15f);  // the template's scale 1 eases down to half size over 0.2 s
  EXPECT_GT(pop->transform()->localScale().x, 0.5f);
  EXPECT_LT(pop->transform()->localScale().x, 0.6f);
  world.Run(0.3f);
  EXPECT_EQ(pop->transform()->localScale(), Vector3(0.0f));
  // Now 0.15 + 0.3 + 1.5 = 1.95 s after the cut, just short of the two-second life. The next run
  // reaches 2.05 s and passes it.
  world.Run(1.5f);
  EXPECT_TRUE(popRef && fxRef);
  world.Run(0.1f);
  EXPECT_FALSE(popRef);
  EXPECT_FALSE(fxRef);
}

TEST_F(ImpalingArrow, AnyOtherPartMakesTheBodyEffectOnly) {
  TestEnemy e = Enemy(Vector3(0, 0, 8));
  // Starts lower than the default so that the flight is level with the chest.
  ImpaleArrow* a = Arrow(Vector3(0, 1.35f, 0));
  Lock({e.Part("Chest")});
  a->Shoot(List({e.Part("Chest")}));
  ASSERT_GT(RunUntil([&] { return a->impaledCount == 1; }, 2.0), 0.0);
  EXPECT_NE(world.Find("BodyFx (Clone)"), nullptr);
  EXPECT_EQ(world.Find("BAM (Clone)"), nullptr);
  EXPECT_EQ(world.Find("HeadFx (Clone)"), nullptr);
}

// The shield is not one of the platform's two walls. Its tag alone ends the flight, so a locked
// head behind it is never reached.
TEST_F(ImpalingArrow, AWallBeforeTheTargetsEndsTheFlightThere) {
  TestEnemy e = Enemy(Vector3(0, 0, 12));
  ImpaleArrow* a = Arrow();
  Box("Wall", Vector3(0, 1.75f, 6), Vector3(2, 2, 0.3f), "Shield");
  Lock({e.Part("Head")});
  a->Shoot(List({e.Part("Head")}));
  FlyUntilStuck(a);
  const Vector3 stuck = a->transform()->position();
  // The tolerance allows for the arrow's length and for a step of 0.4 units, as contact is noticed
  // between steps.
  EXPECT_NEAR(stuck.z, 6.0f, 1.0f);
  world.Run(1.0f);  // within half a second of the shot: the hover must not come back
  EXPECT_TRUE(Vec3Equal(a->transform()->position(), stuck));
  EXPECT_FALSE(e.Part("Head")->taken);
  EXPECT_TRUE(e.Part("Head")->willBeTaken) << "the mark stays on the parts not reached";
  EXPECT_EQ(Asked("ArrowWallHit"), 1);
}

// Losing the current target does not move the arrow on to the next one: targetIndex stays 0, the
// wall becomes the goal, and the second barrel is left alone although it is locked and listed.
TEST_F(ImpalingArrow, ADestroyedTargetSendsTheArrowToTheWall) {
  ImpaleArrow* a = Arrow();
  GameObject* barrel = Box("Barrel", Vector3(0, 1.75f, 8), Vector3(0.5f), "Barrel");
  barrel->AddComponent<TestProp>()->Lock();
  GameObject* later = Box("Barrel", Vector3(1, 1.75f, 12), Vector3(0.5f), "Barrel");
  later->AddComponent<TestProp>()->Lock();
  a->Shoot(List({barrel->transform(), later->transform()}));
  world.Destroy(barrel);
  world.Frame(kStep);
  world.Frame(kStep);
  EXPECT_TRUE(a->goToWall);
  EXPECT_EQ(a->targetIndex, 0);
  FlyUntilStuck(a);
  EXPECT_EQ(later->GetComponent<TestProp>()->interactions, 0);
  // Its point (the trigger's front, 0.5 ahead) just inside the wall's face at 19.8.
  EXPECT_NEAR(a->transform()->TransformPoint(Vector3(0, 0, 0.5f)).z, 19.84f, 0.05f);
}

// The arrow stands at x 0 and the first wall at x 3. A second wall at -3 is equally far and loses
// the tie, at -2 it wins, and at -4 it loses. The drawn point lies at most 5 * 0.35 = 1.75 from
// the chosen centre, so ranges around 3 and around any of the second wall's places cannot overlap.
TEST_F(ImpalingArrow, TheNearerWallInXIsChosenAndTiesKeepTheFirst) {
  ImpaleArrow* a = Arrow(Vector3(0, 1, 0));
  struct Case {
    float wall2X;
    bool second;
    const char* what;
  };
  for (const Case& c : {Case{-3, false, "equal distances keep wall"}, Case{-2, true, "nearer"},
                        Case{-4, false, "farther"}}) {
    SCOPED_TRACE(c.what);
    a->transform()->SetPosition(Vector3(0, 1, 0));  // undo the hover's drift
    a->wall = wall->transform();
    wall2->transform()->SetPosition(Vector3(c.wall2X, 2, 20));
    a->wall2 = wall2->transform();
    a->RandomWallPosition();
    const Transform* chosen = c.second ? wall2->transform() : wall->transform();
    EXPECT_NEAR(a->wallPosition.z, 20.0f, 1e-4f);
    EXPECT_LE(std::abs(a->wallPosition.x - chosen->position().x), 5 * 0.35f + 1e-4f);
    EXPECT_GE(std::abs(a->wallPosition.x - chosen->position().x), 0.5f - 1e-4f);
  }
  a->wall2 = nullptr;
  wall2->transform()->SetPosition(Vector3(0.1f, 2, 20));
  a->RandomWallPosition();
  EXPECT_GE(std::abs(a->wallPosition.x - 3.0f), 0.5f - 1e-4f) << "no second wall: the first";
}

TEST_F(ImpalingArrow, TheWallPointLiesInTheWallsPlaneWithinItsScaledBoundsInEveryQuadrant) {
  ImpaleArrow* a = Arrow(Vector3(0, 1, 0));
  GameObject* w = world.CreateGameObject("Tilted Wall");
  w->transform()->SetPosition(Vector3(4, 3, 18));
  w->transform()->SetLocalScale(Vector3(10, 4, 1));
  w->transform()->SetRotation(Euler(0, -35, 10));
  a->wall = w->transform();
  a->wall2 = nullptr;
  int quadrants[2][2] = {{0, 0}, {0, 0}};
  for (int i = 0; i < 400; ++i) {
    a->RandomWallPosition();
    const Vector3 d = a->wallPosition - w->transform()->position();
    const float side = glm::dot(d, w->transform()->right());
    const float upward = glm::dot(d, w->transform()->up());
    // No part of the offset may point along the wall's normal, so the point stays in the plane
    // through its centre.
    EXPECT_NEAR(glm::dot(d, w->transform()->forward()), 0.0f, 1e-4f);
    EXPECT_GE(std::abs(side), 0.5f - 1e-4f);
    EXPECT_LE(std::abs(side), 3.5f + 1e-4f);
    EXPECT_GE(std::abs(upward), 0.5f - 1e-4f);
    EXPECT_LE(std::abs(upward), 1.0f + 1e-4f);
    // The signs of the two offsets pick the cell. An even spread puts about 100 of the 400 draws
    // in each, so asking for more than 50 leaves ample room for chance.
    ++quadrants[side > 0][upward > 0];
  }
  for (auto& row : quadrants)
    for (int n : row) EXPECT_GT(n, 50);
  // A wall too small for the lower bound still draws between the two bounds.
  w->transform()->SetLocalScale(Vector3(1, 1, 1));
  // At scale 1 the shares are 0.35 and 0.25, both below the usual minimum of 0.5. The two bounds
  // change places, and the offsets fall in 0.35 to 0.5 sideways and 0.25 to 0.5 upwards.
  for (int i = 0; i < 50; ++i) {
    a->RandomWallPosition();
    const Vector3 d = a->wallPosition - w->transform()->position();
    const float side = std::abs(glm::dot(d, w->transform()->right()));
    const float upward = std::abs(glm::dot(d, w->transform()->up()));
    EXPECT_TRUE(side >= 0.35f - 1e-4f && side <= 0.5f + 1e-4f) << side;
    EXPECT_TRUE(upward >= 0.25f - 1e-4f && upward <= 0.5f + 1e-4f) << upward;
  }
}

// This test goes through the quiver instead of Arrow(), so it starts the level and hands over the
// platform manager itself.
TEST_F(ImpalingArrow, ASecondShotWithinASecondFiresTheNextArrowFromWhereItsMoveLeftIt) {
  TestEnemy e1 = Enemy(Vector3(-1, 0, 12));
  TestEnemy e2 = Enemy(Vector3(1, 0, 12));
  world.Frame(kStep);
  gm->PlatformManager = world.FindObjectOfType<PlatformManager>();
  GameObject* rig = world.CreateGameObject("Player");
  auto* q = rig->AddComponent<ArrowsManager>();
  q->impaleArrowPrefab = ArrowTemplate();
  q->arrowsPositions = {Vector3(0.5f, 1.5f, 1), Vector3(1.5f, 1.0f, 0.5f)};
  q->ControledStart();
  world.Frame(kStep);
  Lock({e1.Part("Head"), e2.Part("Head")});
  q->Shoot(List({e1.Part("Head")}));
  // Read after the first shot, when the front of the quiver is already the following arrow, on its
  // way from the second place to the first.
  auto* next = static_cast<ImpaleArrow*>(q->Arrows().front().Get());
  world.Run(0.4f);  // under way to the firing place
  const Vector3 from = next->transform()->position();
  // Being clear of both places proves that the second shot catches the arrow in the middle of its
  // move.
  EXPECT_GT(Distance(from, Vector3(0.5f, 1.5f, 1)), 0.05f);
  EXPECT_GT(Distance(from, Vector3(1.5f, 1.0f, 0.5f)), 0.05f);
  q->Shoot(List({e2.Part("Head")}));
  EXPECT_FALSE(TweenSystem::Of(world).IsTweening(next->transform())) << "the shot ends the move";
  world.Frame(kStep);
  // One step of flight is 20 * 0.02 = 0.4 units from the point where the move was cut off. A jump
  // to the firing place first, or a move still running, would change that distance.
  EXPECT_NEAR(Distance(next->transform()->position(), from), next->speed * kStep, 1e-3f);
  FlyUntilStuck(next);
  EXPECT_TRUE(e2.Part("Head")->willBeTaken);
  EXPECT_EQ(next->impaledCount, 1);
}

// Only the form that takes a list of targets is supported here. The call throws before any flight
// begins, so the arrow remains at rest.
TEST_F(ImpalingArrow, ThePointFormOfShootIsNotImplemented) {
  ImpaleArrow* a = Arrow();
  EXPECT_THROW(a->Shoot(Vector3(0, 1, 10)), std::logic_error);
  EXPECT_FALSE(a->shooting);
}

}  // namespace
