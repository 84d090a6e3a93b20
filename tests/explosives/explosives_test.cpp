// Barrels, bombs, the shared blast and the explosion effect, built from the
// shipped templates in the game scene.
#include <cmath>

#include "boss_fixture.h"
#include "enemies/Enemy.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "progress/UIManager.h"
#include "props/Blast.h"
#include "props/Bomb.h"
#include "props/ExplosionScript.h"
#include "props/ExplosiveBarrelScript.h"

using namespace sk;

namespace bosstest {
namespace {

// Sets off barrels, bombs and bare blasts in the game scene and watches the objects, the score and
// the effects they leave. Load comes first in every test, since the helpers place their objects
// below the loaded platform. A barrel or bomb that has gone off is first switched off and removed
// some time later, so tests look at activeSelf for the moment of the blast and at a Ref for the
// removal. Effects are counted by the name their clones carry.
class ExplosivesTest : public BossTest {
 protected:
  ExplosiveBarrelScript* Barrel(const Vector3& at) {
    return Spawn("templates/props/barrel.json", at, platform()->transform())
        ->GetComponent<ExplosiveBarrelScript>();
  }
  // The enemy is not activated here; tests that need it up call Activate themselves.
  Enemy* Walker(const Vector3& at) {
    return EnemyOf(Spawn("templates/enemy.json", at, platform()->transform(), Vector3(0, 180, 0)));
  }
  // A bomb from code: a sphere body with Bomb, the shipped effect.
  GameObject* MakeBomb(const Vector3& at) {
    GameObject* b = world.CreateGameObject("Bomb", platform()->transform());
    b->transform()->SetPosition(at);
    b->AddComponent<Rigidbody>()->mass = 2.0f;
    b->AddComponent<SphereCollider>()->radius = 0.3f;
    // A bomb built in code has no template to fill this field, so the effect is assigned by hand.
    b->AddComponent<Bomb>()->explosionPrefab = Template("templates/effects/explosion.json");
    return b;
  }
  int Effects() const { return CountNamed("Explosion (Clone)"); }
};

TEST_F(ExplosivesTest, ARowOfBarrelsGoesOffOneAfterAnotherEachAfterItsOwnDelay) {
  Load([](World&, GameObject*) {});
  std::vector<ExplosiveBarrelScript*> row;
  // The barrels stand at x = -3, -1, 1 and 3, two units apart, so each blast can reach the next
  // barrel.
  for (int i = 0; i < 4; ++i) row.push_back(Barrel(Vector3(-3.0f + 2.0f * i, 0.5f, 10)));
  std::vector<Ref<GameObject>> objects;
  for (auto* b : row) objects.push_back(b->gameObject());
  Frames(20);
  row[0]->Interact();  // not locked: still goes off
  std::vector<float> went(row.size(), -1.0f);
  const float start = Now();
  RunUntil(
      [&] {
        // A time of -1 means not gone off yet, so each barrel's first switched-off frame is
        // recorded once. The test for a live Ref comes before activeSelf because a barrel may
        // already have been removed.
        for (size_t i = 0; i < row.size(); ++i)
          if (went[i] < 0 && objects[i] && !objects[i]->activeSelf()) went[i] = Now() - start;
        return went.back() >= 0;
      },
      3.0);
  for (size_t i = 0; i < row.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(went[i], 0.0f);
    if (i == 0) continue;
    const float gap = went[i] - went[i - 1];
    // Each gap must lie between 0.05 and 0.25 s. The lower bound gives way by a millisecond for
    // rounding, the upper by two frames, because the times are read once per frame.
    EXPECT_GE(gap, 0.05f - 1e-3f) << "not in the same frame as the one before";
    EXPECT_LE(gap, 0.25f + 2 * kFrame);
  }
  EXPECT_EQ(Effects(), 4) << "each left an effect on the floor";
  // 130 frames are about 2.17 s, just past the 2 s after which even the last barrel has to be
  // gone.
  Frames(130);
  for (auto& o : objects) EXPECT_FALSE(o) << "removed 2 s after the blast";
}

TEST_F(ExplosivesTest, LockingRecoloursSlotZeroAndChangesNothingElse) {
  Load([](World&, GameObject*) {});
  ExplosiveBarrelScript* b = Barrel(Vector3(0, 0.5f, 10));
  auto* mesh = b->GetComponent<MeshRenderer>();
  b->Lock();
  // Locking a second time must leave the same material in slot 0 and still not arm the barrel.
  b->Lock();
  EXPECT_TRUE(b->IsLocked());
  EXPECT_EQ(mesh->GetMaterials()[0], b->lockedMaterial);
  EXPECT_FALSE(b->explode);
  Frames(60);
  EXPECT_FALSE(b->HasStarted());
}

TEST_F(ExplosivesTest, ABlastKnocksDownEveryHipsInRangeDownAlreadyOrNotAndScoresEachTime) {
  Load([](World&, GameObject*) {});
  Enemy* standing = Walker(Vector3(-1, 0, 12));
  Enemy* down = Walker(Vector3(1, 0, 12));
  Enemy* far = Walker(Vector3(9, 0, 12));
  for (Enemy* e : {standing, down, far}) e->Activate();
  Frames(10);
  down->DropDead();
  // The second round finds both enemies down and must score the same 40 to 48 points as the first.
  // This differs from the explosive arrow, which gives nothing for an enemy already down.
  for (int blast = 1; blast <= 2; ++blast) {
    const int before = ui()->Score();
    // With a reach of 4 around x = 0, the enemies at -1 and 1 are hit and the one at 9 is not.
    Blast::At(world, Vector3(0, 1, 12), 4.0f, 10.0f);
    const int gained = ui()->Score() - before;
    EXPECT_GE(gained, 2 * 20) << blast;
    EXPECT_LE(gained, 2 * 24) << blast;
    Frames(5);
  }
  EXPECT_FALSE(standing->active);
  EXPECT_TRUE(far->active);
}

TEST_F(ExplosivesTest, NoGroundBelowMeansNoEffectButEverythingElseHappens) {
  Load([](World&, GameObject*) {}, "Arena", /*floor=*/false);
  Enemy* e = Walker(Vector3(0, 100, 12));  // hanging in the air, far above anything
  ExplosiveBarrelScript* b = Barrel(Vector3(0.8f, 100.5f, 12));
  Ref<GameObject> barrel(b->gameObject());
  e->Activate();
  Frames(1);
  const int before = ui()->Score();
  b->explode = true;
  // The barrel object outlives its blast, so it can still be asked here whether it is switched
  // off.
  RunUntil([&] { return !barrel->activeSelf(); }, 1.0);
  EXPECT_FALSE(e->active);
  EXPECT_GE(ui()->Score() - before, 20);
  EXPECT_EQ(Effects(), 0);
}

TEST_F(ExplosivesTest, TheEffectIsTurnedOntoTheNormalOfTheGroundHit) {
  Load([](World& w, GameObject* p) {
    GameObject* slope =
        Box(w, p->transform(), "Slope", "Untagged", Vector3(0, 0, 10), Vector3(6, 0.5f, 6));
    slope->transform()->SetRotation(Euler(Vector3(0, 0, 30)));
  });
  Frames(2);
  GameObject* fx =
      Blast::GroundEffect(world, Template("templates/effects/explosion.json"), Vector3(0, 5, 10));
  ASSERT_TRUE(fx);
  const Vector3 normal = Euler(Vector3(0, 0, 30)) * Vector3(0, 1, 0);
  // The effect's forward axis, not its up axis, has to lie along the surface normal.
  EXPECT_NEAR(Angle(fx->transform()->forward(), normal), 0.0f, 0.1f);
  // The slab is 0.5 thick, so its top lies 0.25 from the centre along the normal. Straight above
  // the centre of a slab tilted by 30 degrees (0.5235988 radians) that becomes 0.25 / cos 30,
  // about 0.289.
  EXPECT_NEAR(fx->transform()->position().y, 0.25f / std::cos(0.5235988f), 0.05f);
}

TEST_F(ExplosivesTest, TheEffectFlashesPlaysOneOfItsSoundsAndGoes) {
  Load([](World&, GameObject*) {});
  GameObject* fx = world.Instantiate(*Template("templates/effects/explosion.json"),
                                     Vector3(0, 0, 10), Quaternion(1, 0, 0, 0));
  Ref<GameObject> ref(fx);
  auto* script = fx->GetComponent<ExplosionScript>();
  Frames(1);
  Light* light = script->lightFlash.Get();
  ASSERT_TRUE(light);
  EXPECT_TRUE(light->enabled);
  ASSERT_TRUE(script->audioSource->clip);
  bool known = false;
  // Which sound is played is left open, so the clip only has to be one from the list.
  for (const auto& clip : script->explosionSounds)
    known = known || clip == script->audioSource->clip;
  EXPECT_TRUE(known);
  EXPECT_TRUE(script->audioSource->isPlaying());
  // The division is cut down to whole frames; the two extra ones carry the time past the end of
  // the flash.
  Frames(static_cast<int>(script->lightDuration / kFrame) + 2);
  EXPECT_FALSE(light->enabled);
  RunUntil([&] { return !ref; }, script->despawnTime + 0.2);
  EXPECT_FALSE(ref);
}

TEST_F(ExplosivesTest, ABombIgnoresLinksAndArrowsAndExplodesOnAnythingElse) {
  struct Case {
    const char* tag;
    bool explodes;
  } cases[] = {{"Link", false}, {"Arrow", false}, {"Untagged", true}, {"Wall", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    World& w = world;
    // The level is loaded for the first case and kept for the others; each case clears away its
    // own ledge and bomb.
    if (!gm()) Load([](World&, GameObject*) {}, "Arena", false);
    // The ledge's top is at 2.25 and the bomb's underside at 2.7, so the bomb falls 0.45 and lands
    // well within the 60 frames. The level has no floor, which leaves the ledge as the thing it
    // hits.
    GameObject* ledge =
        Box(w, platform()->transform(), "Ledge", c.tag, Vector3(0, 2, 10), Vector3(2, 0.5f, 2));
    Ref<GameObject> bomb(MakeBomb(Vector3(0, 3, 10)));
    Frames(60);
    ASSERT_TRUE(bomb);
    EXPECT_EQ(!bomb->activeSelf(), c.explodes);
    w.Destroy(ledge);
    if (bomb) w.Destroy(bomb.Get());
    Frames(1);
  }
}

TEST_F(ExplosivesTest, AHangingBombDropsTheFrameAfterItsLinkGoes) {
  struct Case {
    const char* what;
    bool wholeLink;  // else only the link's rigid body
  } cases[] = {{"link object destroyed", true}, {"link body destroyed", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!gm()) Load([](World&, GameObject*) {});
    GameObject* link = Box(world, platform()->transform(), "Link", "Link", Vector3(0, 4, 10),
                           Vector3(0.2f, 0.4f, 0.2f));
    auto* body = link->AddComponent<Rigidbody>();
    body->isKinematic = true;
    GameObject* bomb = MakeBomb(Vector3(0, 3.4f, 10));
    auto* hinge = bomb->AddComponent<HingeJoint>();
    // The anchor lies at 3.4 + 0.4 = 3.8, which is the underside of the link: centre 4 less half
    // its height of 0.4.
    hinge->connectedBody = body;
    hinge->anchor = Vector3(0, 0.4f, 0);
    Frames(60);
    Bomb* b = bomb->GetComponent<Bomb>();
    EXPECT_TRUE(b->IsHanging());
    EXPECT_NEAR(bomb->transform()->position().y, 3.4f, 0.1f) << "held by its link";
    if (c.wholeLink)
      world.Destroy(link);
    else
      world.Destroy(body);
    Frames(1);  // gone at the end of this frame
    // The order takes three frames: the link goes at the end of the first, the bomb notices in the
    // second and stops hanging, and its hinge is gone after the third.
    Frames(1);
    EXPECT_FALSE(b->IsHanging());
    Frames(1);
    EXPECT_FALSE(bomb->GetComponent<HingeJoint>());
    Ref<GameObject> ref(bomb);
    RunUntil([&] { return !ref || !ref->activeSelf(); }, 2.0);
    EXPECT_TRUE(!ref || !ref->activeSelf()) << "fell and exploded on the floor";
    // When just the body was destroyed the link object is still there and has to be cleared before
    // the next case.
    if (!c.wholeLink) world.Destroy(link);
    Frames(1);
  }
}

}  // namespace
}  // namespace bosstest
