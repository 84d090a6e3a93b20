// The explosive arrow from the shipped template, fired by the real quiver
// and flying in the game scene.
#include "aim/ArrowsManager.h"
#include "aim/ExplosiveArrow.h"
#include "boss_fixture.h"
#include "enemies/Enemy.h"
#include "platform/core/Log.h"
#include "platform/math/Vector.h"
#include "platform/physics/Rigidbody.h"
#include "progress/UIManager.h"

using namespace sk;

namespace bosstest {
namespace {

// Fires explosive arrows in the game scene and checks when they go off, whom they knock down and
// what that scores. Load has to come first, because Walker hangs its enemy below the loaded
// platform. Most tests place an arrow with MakeArrow and shoot it directly, while one goes through
// the scene's quiver. An arrow is destroyed by its explosion, so the tests that wait for one hold
// a Ref to its object and ask that instead of the plain pointer.
class ExplosiveArrowTest : public BossTest {
 protected:
  ExplosiveArrow* MakeArrow(const Vector3& at) {
    GameObject* a = world.Instantiate(*Template("templates/arrows/explosive_arrow.json"), at,
                                      Quaternion(1, 0, 0, 0));
    return a->GetComponent<ExplosiveArrow>();
  }
  // The enemy comes back already activated, and the half turn about y makes it face towards
  // smaller z.
  Enemy* Walker(const Vector3& at) {
    Enemy* e =
        EnemyOf(Spawn("templates/enemy.json", at, platform()->transform(), Vector3(0, 180, 0)));
    e->Activate();
    return e;
  }
};

TEST_F(ExplosiveArrowTest, ExactlyAtTheThresholdItFliesOnJustInsideItExplodes) {
  Load([](World&, GameObject*) {}, "Arena", false);
  struct Case {
    float distance;
    bool explodes;
  } cases[] = {{2.0f, false}, {1.999f, true}};
  // The comparison is strict: a remaining distance of 2.0 against a threshold of 2.0 flies on,
  // 1.999 explodes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ExplosiveArrow* a = MakeArrow(Vector3(0, 50, 0));
    Ref<GameObject> ref(a->gameObject());
    a->speed = 0.0f;  // it stays where it is, so every step ends at that distance
    a->distanceThreshold = 2.0f;
    Frames(2);
    Log::ClearCaptured();
    a->Shoot(Vector3(c.distance, 50, 0));
    a->transform()->SetPosition(Vector3(0, 50, 0));  // the hover before the shot moved it a little
    Frames(10);
    EXPECT_EQ(!ref, c.explodes);
    EXPECT_EQ(Log::CountContaining("DISTANCE REACHED"), c.explodes ? 1 : 0);
    if (ref) world.Destroy(ref.Get());
    Frames(1);
  }
}

TEST_F(ExplosiveArrowTest, TheQuiversShotFliesToThePointAndKnocksDownWhatIsThere) {
  Load([](World&, GameObject*) {});
  Enemy* target = Walker(Vector3(0, 0, 14));
  ArrowsManager* quiver = world.FindObjectOfType<ArrowsManager>();
  ASSERT_TRUE(quiver->explosive) << "the level's name holds \"Boss\"";
  Frames(60);
  const int before = ui()->Score();
  quiver->Shoot(Vector3(0, 0.2f, 14));
  RunUntil([&] { return !target->active; }, 3.0);
  EXPECT_FALSE(target->active);
  const int gained = ui()->Score() - before;
  // One knock-down scores 20 to 24 points, so the upper bound also rules out a second one, which
  // would bring at least 40.
  EXPECT_GE(gained, 20);
  EXPECT_LE(gained, 24);
  EXPECT_EQ(CountNamed("Explosion (Clone)"), 1);
}

TEST_F(ExplosiveArrowTest, AFlightThroughAnEnemyExplodesThereShortOfThePoint) {
  Load([](World&, GameObject*) {});
  Enemy* inTheWay = Walker(Vector3(0, 0, 8));
  Frames(30);
  ExplosiveArrow* a = MakeArrow(Vector3(0, 1.2f, 0));
  Ref<GameObject> ref(a->gameObject());
  Frames(2);
  a->Shoot(Vector3(0, 1.2f, 25));
  float lastZ = 0.0f;
  RunUntil(
      [&] {
        // Keeps the last position seen while the arrow existed, since it cannot be asked once the
        // explosion has removed it.
        if (ref) lastZ = ref->transform()->position().z;
        return !ref;
      },
      3.0);
  EXPECT_FALSE(ref);
  // The enemy started at z = 8 and walks towards smaller z, so an arrow that ended before 9 met it
  // and came nowhere near its point at 25.
  EXPECT_LT(lastZ, 9.0f);
  EXPECT_FALSE(inTheWay->active);
  EXPECT_EQ(Log::CountContaining("DISTANCE REACHED"), 0);
}

TEST_F(ExplosiveArrowTest, OnlyActiveEnemiesAreKnockedDownAndOtherArrowsAreLeftAlone) {
  Load([](World&, GameObject*) {}, "Arena", false);
  Enemy* up = Walker(Vector3(-1, 20, 10));
  Enemy* down = Walker(Vector3(1, 20, 10));
  Frames(5);
  down->DropDead();
  // This arrow hangs about 1.58 from the blast point (the square root of 0.25 + 2.25), close to
  // the enemies, so being left alone is not a matter of distance.
  ExplosiveArrow* waiting = MakeArrow(Vector3(0.5f, 21, 10.5f));
  Ref<GameObject> waitingRef(waiting->gameObject());
  ExplosiveArrow* a = MakeArrow(Vector3(0, 21, 9));
  Frames(2);
  const Vector3 waitingAt = waiting->transform()->position();
  const int before = ui()->Score();
  a->Shoot(Vector3(0, 21, 9));
  // Stepping by hand puts the explosion between the two score readings with no frame in between,
  // so nothing else can add points. The shot is aimed at the arrow's own position, which makes the
  // remaining distance 0.
  a->FixedUpdate();  // at the point: explodes in this step
  const int gained = ui()->Score() - before;
  EXPECT_GE(gained, 20);
  EXPECT_LE(gained, 24) << "the enemy already down adds nothing";
  EXPECT_FALSE(up->active);
  Frames(5);
  ASSERT_TRUE(waitingRef);
  EXPECT_FALSE(waiting->shooting);
  EXPECT_LT(Distance(waiting->transform()->position(), waitingAt), 0.1f) << "not pushed";
}

}  // namespace
}  // namespace bosstest
