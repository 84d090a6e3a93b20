// The hold that keeps a cut part on its arrow.
#include "enemies/Grabbing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace sk;

namespace {

struct Hold {
  World world;
  Rigidbody* holder;
  Rigidbody* part;
  Hold() {
    PhysicsWorld::Of(world);
    GameObject* h = world.CreateGameObject("Arrow");
    h->transform()->SetPosition(Vector3(0, 3, 0));
    holder = h->AddComponent<Rigidbody>();
    holder->isKinematic = true;
    // A rod 1 unit long lying along x, turned and scaled so local and world differ.
    GameObject* p = world.CreateGameObject("Part");
    p->transform()->SetPosition(Vector3(0.5f, 3, 0));
    p->transform()->SetRotation(Euler(0, 0, 10));
    p->transform()->SetLocalScale(Vector3(2, 1, 1));
    p->AddComponent<BoxCollider>()->size = Vector3(0.5f, 0.1f, 0.1f);
    part = p->AddComponent<Rigidbody>();
  }
  float Gap(const ConfigurableJoint& j) const {
    return Distance(part->transform()->TransformPoint(j.anchor), holder->position());
  }
};

}  // namespace

TEST(Grabbing, AHoldIsAnUnbreakableBallOrFixedJointAtTheHolder) {
  for (bool freeRotation : {true, false}) {
    SCOPED_TRACE(freeRotation ? "free rotation" : "locked rotation");
    Hold h;
    ConfigurableJoint* j = Grabbing::GrabRigidbody(h.part, h.holder, freeRotation);
    ASSERT_EQ(j, h.part->GetComponent<ConfigurableJoint>());
    EXPECT_EQ(j->connectedBody.Get(), h.holder);
    EXPECT_FALSE(j->autoConfigureConnectedAnchor);
    EXPECT_FALSE(j->enablePreprocessing);
    EXPECT_TRUE(std::isinf(j->breakForce));
    EXPECT_TRUE(std::isinf(j->breakTorque));
    EXPECT_EQ(j->projectionMode, JointProjectionMode::PositionAndRotation);
    for (auto m : {j->xMotion, j->yMotion, j->zMotion})
      EXPECT_EQ(m, ConfigurableJointMotion::Locked);
    const auto angular =
        freeRotation ? ConfigurableJointMotion::Free : ConfigurableJointMotion::Locked;
    for (auto m : {j->angularXMotion, j->angularYMotion, j->angularZMotion}) EXPECT_EQ(m, angular);
    EXPECT_EQ(j->connectedAnchor, Vector3(0.0f));
    // The anchor is the holder's position in the part's (turned, scaled) frame.
    EXPECT_LT(h.Gap(*j), 1e-4f);

    // Hang under gravity with a hard kick: a free hold swings about the point,
    // a locked one keeps the part's pose; neither lets go nor stretches.
    const Quaternion start = h.part->transform()->rotation();
    h.world.Run(0.1f);
    h.part->AddForce(Vector3(0, -6, 3), ForceMode::Impulse);
    float worstGap = 0.0f;
    for (int i = 0; i < 90; ++i) {
      h.world.Frame(1.0f / 60.0f);
      worstGap = std::max(worstGap, h.Gap(*j));
    }
    EXPECT_LT(worstGap, 0.05f);
    EXPECT_TRUE(j->isConnected());
    const float turned = Angle(start, h.part->transform()->rotation());
    if (freeRotation) {
      EXPECT_GT(turned, 45.0f);
    } else {
      EXPECT_LT(turned, 3.0f);
    }
  }
}

TEST(Grabbing, AnExplicitAnchorOffsetHoldsThatPointOfThePart) {
  Hold h;
  const Vector3 tip(0.25f, 0, 0);  // the rod's far end from the holder, in its local space
  ConfigurableJoint* j = Grabbing::GrabRigidbody(h.part, h.holder, tip, true);
  EXPECT_EQ(j->anchor, tip);
  h.part->angularDrag = 4.0f;  // let the swing die down
  h.world.Run(4.0f);
  // That end is pulled onto the holder and the rod hangs below it.
  EXPECT_LT(Distance(h.part->transform()->TransformPoint(tip), h.holder->position()), 0.05f);
  EXPECT_LT(h.part->worldCenterOfMass().y, h.holder->position().y - 0.3f);
}
