// The shipped arrow and effect templates: what the code relies on, and that
// the arrow's trigger cannot step over a thin body part at its own speed.
#include <gtest/gtest.h>

#include "aim/ImpaleArrow.h"
#include "aim_fixture.h"
#include "platform/core/Layers.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace sk;
using namespace aimtest;

namespace {

// Counts Arrow-tagged colliders entering and leaving, which tells a part that was stepped over (0
// and 0) from one passed through once (1 and 1).
class TouchCounter : public Component {
 public:
  int enters = 0, exits = 0;
  void OnTriggerEnter(Collider* other) override {
    if (other->CompareTag("Arrow")) ++enters;
  }
  void OnTriggerExit(Collider* other) override {
    if (other->CompareTag("Arrow")) ++exits;
  }
};

class ArrowContent : public AimTest {};

TEST_F(ArrowContent, TheArrowIsAKinematicTriggerTaggedArrowOnLayerTwo) {
  GameObject* go = world.Instantiate(*LoadTemplate("templates/arrows/impale_arrow.json"),
                                     Vector3(0, 1, 0), Quaternion(1, 0, 0, 0));
  auto* arrow = go->GetComponent<ImpaleArrow>();
  ASSERT_NE(arrow, nullptr);
  auto* rb = go->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_GT(arrow->speed, 0.0f);
  ASSERT_TRUE(arrow->trail);
  EXPECT_FALSE(arrow->trail->activeSelf());
  EXPECT_EQ(arrow->maxTurnSpeed, 1500.0f);
  EXPECT_EQ(arrow->minTurnSpeed, 50.0f);
  int triggers = 0;
  // Each collider is checked by its own tag, since a touched part sees the collider and not the
  // arrow's root, as TouchCounter does.
  for (Collider* c : go->GetComponentsInChildren<Collider>(true)) {
    EXPECT_EQ(c->gameObject()->tag, "Arrow");
    triggers += c->isTrigger;
  }
  EXPECT_GE(triggers, 1);
  // Follows the first child at each level, so siblings further along are not examined.
  for (Transform* t = go->transform(); t;) {
    EXPECT_EQ(t->gameObject()->layer, Layers::kIgnoreRaycast) << t->gameObject()->name;
    t = t->childCount() ? t->GetChild(0) : nullptr;
  }
  // Waiting in the quiver it only hovers: it neither falls nor drifts away.
  world.Run(3.0f);
  // The margin of 0.3 leaves room for the hover; a free fall of 3 s at normal gravity would cover
  // about 44 units.
  EXPECT_LT(Distance(go->transform()->position(), Vector3(0, 1, 0)), 0.3f);
}

// Trigger contacts are found at discrete steps, so whether a thin part is met could depend on
// where it lies between two arrow positions. The test therefore shifts the part by eighths of one
// step's travel. With a speed of 50, for example, a step would be 50 * 0.02 = 1 unit and the parts
// would lie at 6, 6.125 and so on up to 6.875.
TEST_F(ArrowContent, AtItsSpeedTheArrowMeetsAThinPartWhereverItLiesAlongAStep) {
  const TemplateRef tmpl = LoadTemplate("templates/arrows/impale_arrow.json");
  const float step = [&] {
    // A throwaway arrow, far below the flight line, is made just to read the shipped speed.
    GameObject* probe = world.Instantiate(*tmpl, Vector3(0, -50, 0), Quaternion(1, 0, 0, 0));
    const float s = probe->GetComponent<ImpaleArrow>()->speed * kStep;
    world.Destroy(probe);
    return s;
  }();
  for (int k = 0; k < 8; ++k) {
    const float z = 6.0f + step * static_cast<float>(k) / 8.0f;
    SCOPED_TRACE(z);
    // A thin dynamic part across the flight line, held still.
    GameObject* part = world.CreateGameObject("Thin Part");
    part->tag = "Arm";
    part->transform()->SetPosition(Vector3(0, 1, z));
    auto* rb = part->AddComponent<Rigidbody>();
    // The body stays dynamic, as a ragdoll bone is, but without gravity it does not sink out of
    // the arrow's path.
    rb->useGravity = false;
    part->AddComponent<BoxCollider>()->size = Vector3(0.3f, 0.3f, 0.05f);
    auto* counter = part->AddComponent<TouchCounter>();
    GameObject* far = world.CreateGameObject("Far Mark");
    // The target lies far behind the part, so the arrow has to fly through the part and on.
    far->transform()->SetPosition(Vector3(0, 1, 60));
    auto* arrow = world.Instantiate(*tmpl, Vector3(0, 1, 0), Quaternion(1, 0, 0, 0))
                      ->GetComponent<ImpaleArrow>();
    // One frame lets the new arrow start up before it is shot; its position is then reset, because
    // hovering may have moved it off the line.
    world.Frame(kStep);
    arrow->transform()->SetPosition(Vector3(0, 1, 0));
    arrow->Shoot({far->transform()});
    // 40 steps of 0.02 s give the arrow 0.8 s to reach the part and leave it.
    for (int i = 0; i < 40; ++i) world.Frame(kStep);
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(counter->exits, 1);
    // Confirms that the arrow really got past the part, so the counts come from a full pass.
    EXPECT_GT(arrow->transform()->position().z, z + 1.0f);
    world.Destroy(part);
    world.Destroy(far);
    world.Destroy(arrow->gameObject());
    // Steps once after the removals, before the next round builds its objects on the same line.
    world.Frame(kStep);
  }
}

TEST_F(ArrowContent, TheEffectTemplatesLoadAndPlayWhereTheyAreMade) {
  for (const char* path : {"templates/effects/hit_body.json", "templates/effects/hit_head.json",
                           "templates/effects/bam.json"}) {
    SCOPED_TRACE(path);
    TemplateRef t = LoadTemplate(path);
    // Stops here on a failed load, since the next line dereferences the template.
    ASSERT_TRUE(t);
    GameObject* go = world.Instantiate(*t, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0));
    EXPECT_TRUE(Vec3Equal(go->transform()->position(), Vector3(1, 2, 3)));
    EXPECT_EQ(go->layer, Layers::kIgnoreRaycast) << "effects never block the aiming ray";
  }
}

}  // namespace
