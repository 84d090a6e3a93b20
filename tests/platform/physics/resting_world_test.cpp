// Our Bullet world's savings for resting bodies change nothing: the same
// scene stepped by it and by Bullet's own world stays equal in every bit,
// through falling, resting, changes made while all sleep, and waking.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/ContactDispatcher.h"
#include "platform/physics/DynamicsWorld.h"

namespace sk::test {
namespace {

/// A floor, a stack of boxes and a hinged chain of bars lying on it, and
/// a static post against the stack; built alike on either world type.
template <class World, class Dispatcher>
struct Scene {
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btBoxShape boxShape{btVector3(0.25f, 0.25f, 0.25f)};
  btBoxShape linkShape{btVector3(0.24f, 0.1f, 0.1f)};
  btSphereShape ballShape{0.3f};
  btCollisionObject floor, post, ball;  // the ball joins later
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  Scene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    AddStatic(floor, floorShape, btVector3(0, -0.5f, 0));
    AddStatic(post, boxShape, btVector3(0.5f, 0.25f, 0));  // against the lowest box
    for (int i = 0; i < 3; ++i) AddBody(boxShape, btVector3(0.02f * i, 0.26f + 0.52f * i, 0));
    for (int i = 0; i < 5; ++i) {
      btRigidBody* link = AddBody(linkShape, btVector3(-1.0f - 0.5f * i, 0.1f, 1));
      if (i == 0) continue;
      btRigidBody* prev = bodies[bodies.size() - 2].get();
      auto hinge = std::make_unique<btHingeConstraint>(*prev, *link, btVector3(-0.25f, 0, 0),
                                                       btVector3(0.25f, 0, 0), btVector3(0, 0, 1),
                                                       btVector3(0, 0, 1));
      world.addConstraint(hinge.get(), true);
      joints.push_back(std::move(hinge));
    }
  }
  ~Scene() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
    world.removeCollisionObject(&post);
    if (ball.getBroadphaseHandle()) world.removeCollisionObject(&ball);
  }
  void AddStatic(btCollisionObject& o, btCollisionShape& shape, const btVector3& at) {
    o.setCollisionShape(&shape);
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    o.forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(&o);
  }
  btRigidBody* AddBody(btCollisionShape& shape, const btVector3& at) {
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    auto body = std::make_unique<btRigidBody>(1.0f, nullptr, &shape, inertia);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    body->setUserIndex(static_cast<int>(bodies.size()));
    body->setDamping(0.0f, 0.05f);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
    return bodies.back().get();
  }
  bool AllAsleep() const {
    for (const auto& b : bodies)
      if (b->isActive()) return false;
    return true;
  }
};

using Ours = Scene<DynamicsWorld, ContactDispatcher>;
using Bullets = Scene<btDiscreteDynamicsWorld, btCollisionDispatcher>;

bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

/// Every body's pose, interpolation pose, velocities and state, and every
/// contact point's distance and impulse, equal in every bit.
void ExpectSame(const Ours& a, const Bullets& b, int step) {
  ASSERT_EQ(a.bodies.size(), b.bodies.size());
  for (size_t i = 0; i < a.bodies.size(); ++i) {
    const btRigidBody& x = *a.bodies[i];
    const btRigidBody& y = *b.bodies[i];
    ASSERT_TRUE(SameBits(&x.getWorldTransform(), &y.getWorldTransform(), sizeof(btTransform)))
        << "pose of body " << i << " at step " << step;
    ASSERT_TRUE(SameBits(&x.getInterpolationWorldTransform(), &y.getInterpolationWorldTransform(),
                         sizeof(btTransform)))
        << "body " << i << " at step " << step;
    ASSERT_TRUE(SameBits(&x.getLinearVelocity(), &y.getLinearVelocity(), sizeof(btVector3)))
        << "velocity of body " << i << " at step " << step;
    ASSERT_TRUE(SameBits(&x.getAngularVelocity(), &y.getAngularVelocity(), sizeof(btVector3)))
        << "body " << i << " at step " << step;
    ASSERT_EQ(x.getActivationState(), y.getActivationState()) << "body " << i << " step " << step;
  }
  const int n = const_cast<Ours&>(a).dispatcher.getNumManifolds();
  ASSERT_EQ(n, const_cast<Bullets&>(b).dispatcher.getNumManifolds()) << "step " << step;
  for (int m = 0; m < n; ++m) {
    const btPersistentManifold* p = const_cast<Ours&>(a).dispatcher.getManifoldByIndexInternal(m);
    const btPersistentManifold* q =
        const_cast<Bullets&>(b).dispatcher.getManifoldByIndexInternal(m);
    ASSERT_EQ(p->getNumContacts(), q->getNumContacts()) << "manifold " << m << " step " << step;
    for (int k = 0; k < p->getNumContacts(); ++k) {
      const btManifoldPoint& u = p->getContactPoint(k);
      const btManifoldPoint& v = q->getContactPoint(k);
      ASSERT_TRUE(SameBits(&u.m_distance1, &v.m_distance1, sizeof(btScalar)));
      ASSERT_TRUE(SameBits(&u.m_appliedImpulse, &v.m_appliedImpulse, sizeof(btScalar)));
    }
  }
}

TEST(RestingWorld, StepsAsBulletsOwnWorldThroughRestAndWaking) {
  Ours ours;
  Bullets bullets;
  int step = 0, restingSteps = 0;
  auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i, ++step) {
      ours.world.stepSimulation(0.02f, 1, 0.02f);
      bullets.world.stepSimulation(0.02f, 1, 0.02f);
      ExpectSame(ours, bullets, step);
      if (testing::Test::HasFatalFailure()) return;
      restingSteps += ours.AllAsleep();
    }
  };
  // Both ways: on each world, the same change.
  auto change = [&](auto&& f) {
    f(ours);
    f(bullets);
  };
  run(400);
  ASSERT_TRUE(ours.AllAsleep()) << "the scene must come to rest";
  ASSERT_GT(restingSteps, 50);

  // While all sleep: the post is carried off (its pairs end in the
  // broadphase), a new static object joins, a sleeping box is given a speed
  // without waking it.
  change([](auto& s) {
    s.post.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(8, 0.25f, 0)));
    s.world.updateSingleAabb(&s.post);
  });
  run(10);
  change([](auto& s) { s.AddStatic(s.ball, s.ballShape, btVector3(-2, 0.2f, 1.3f)); });
  change([](auto& s) { s.bodies[1]->setLinearVelocity(btVector3(0.5f, 0, 0)); });
  run(10);
  EXPECT_TRUE(ours.AllAsleep());

  // Waking one box wakes its island; then everything falls asleep again.
  change([](auto& s) {
    s.bodies[2]->activate(true);
    s.bodies[2]->applyCentralImpulse(btVector3(0, 0, 1.0f));
    s.bodies[5]->activate(true);
    s.bodies[5]->applyCentralImpulse(btVector3(0, 1.5f, 0));
  });
  const int restedBefore = restingSteps;
  run(1000);
  EXPECT_TRUE(ours.AllAsleep());
  EXPECT_GT(restingSteps, restedBefore);
}

}  // namespace
}  // namespace sk::test
