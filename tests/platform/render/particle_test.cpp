/*
 * Drives particle systems through a world at a fixed 1/60 s step and checks how many particles
 * live, where they start and how they age. Most tests build an Emitter, override some of its
 * settings before the first frame, then advance its world and count. That works because the first
 * burst comes with the first step, not when the component is added. Random draws come from the
 * world's own generator, so the seed decides a run. The aiming test calls Emit directly and the
 * colour test builds a particle by hand, so neither needs a frame for those checks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"

namespace sk {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A world with a render system (which runs the particles) and one emitter.
struct Emitter {
  explicit Emitter(uint32_t seed) {
    // The generator is seeded before the emitter exists, so two worlds given the same seed start
    // from the same random state.
    world.random().InitState(seed);
    world.AddSystem(std::make_unique<RenderSystem>());
    GameObject* go = world.CreateGameObject("Sparks");
    go->transform()->SetPosition(Vector3(1, 2, 3));
    ps = go->AddComponent<ParticleSystem>();
    ps->burstCount = 40;
    ps->emissionRate = 30.0f;
    ps->duration = 0.5f;
    ps->startLifetime = Vector2(0.3f, 0.9f);
    ps->startSpeed = Vector2(1.0f, 4.0f);
    ps->gravity = 1.0f;
  }
  World world;
  // Points at a component created through the world above it, so it must not be used once that
  // world is gone.
  ParticleSystem* ps;
};

TEST(ParticleSystemTest, ASeedRepeatsTheRunAndAnotherSeedDoesNot) {
  Emitter a(7), b(7), c(8);
  // 30 frames make 0.5 s. Lifetimes reach 0.9 s, so there are still particles left to compare.
  for (int frame = 0; frame < 30; ++frame) {
    a.world.Frame(kDt);
    b.world.Frame(kDt);
    c.world.Frame(kDt);
  }
  ASSERT_GT(a.ps->particleCount(), 0);
  // This has to stop the test on failure, because the loop below indexes b with a's count.
  ASSERT_EQ(a.ps->particleCount(), b.ps->particleCount());
  // A differing count already proves the runs differ. It also keeps the loop from indexing c,
  // which might hold fewer particles than a.
  bool cDiffers = c.ps->particleCount() != a.ps->particleCount();
  for (int i = 0; i < a.ps->particleCount(); ++i) {
    const auto& pa = a.ps->particles()[static_cast<size_t>(i)];
    const auto& pb = b.ps->particles()[static_cast<size_t>(i)];
    EXPECT_EQ(pa.position, pb.position);
    EXPECT_EQ(pa.lifetime, pb.lifetime);
    if (!cDiffers && pa.position != c.ps->particles()[static_cast<size_t>(i)].position)
      cDiffers = true;
  }
  EXPECT_TRUE(cDiffers);
}

TEST(ParticleSystemTest, BurstRateAndLifetimeShapeOneCycle) {
  Emitter e(1);
  e.ps->emissionRate = 0.0f;
  // Equal ends turn the random range into one value, so all 40 particles die together. They are
  // alive at about 0.47 s and gone at about 0.57 s.
  e.ps->startLifetime = Vector2(0.5f, 0.5f);
  EXPECT_TRUE(e.ps->isPlaying()) << "plays on awake";
  EXPECT_EQ(e.ps->particleCount(), 0) << "the burst comes with the first step";
  e.world.Frame(kDt);
  EXPECT_EQ(e.ps->particleCount(), 40);
  e.world.Run(0.45f);
  EXPECT_EQ(e.ps->particleCount(), 40);
  EXPECT_TRUE(e.ps->isPlaying());
  e.world.Run(0.1f);
  EXPECT_EQ(e.ps->particleCount(), 0) << "every particle has outlived 0.5 s";
  EXPECT_FALSE(e.ps->isPlaying()) << "a finished one-shot stops by itself";

  // A rate alone: 30 per second over a 0.5 s cycle.
  Emitter r(1);
  r.ps->burstCount = 0;
  // A 10 s life outlasts the run, so the live count equals the number emitted: 30 * 0.5 = 15. The
  // second half of the run adds none.
  r.ps->startLifetime = Vector2(10.0f, 10.0f);
  r.world.Run(1.0f);
  EXPECT_EQ(r.ps->particleCount(), 15);
  EXPECT_FALSE(r.ps->isEmitting());
}

TEST(ParticleSystemTest, LoopingBurstsEveryCycleUntilStopped) {
  Emitter e(3);
  e.ps->emissionRate = 0.0f;
  e.ps->looping = true;
  // Nothing dies within the 2.2 s that this test runs before clearing, so three bursts of 40 add
  // up to 120.
  e.ps->startLifetime = Vector2(5.0f, 5.0f);
  e.world.Run(1.2f);  // cycles start at 0, 0.5 and 1.0 s
  EXPECT_EQ(e.ps->particleCount(), 120);
  e.ps->Stop();
  EXPECT_FALSE(e.ps->isPlaying());
  e.world.Run(1.0f);
  EXPECT_EQ(e.ps->particleCount(), 120) << "stopping ends emission, not the living";
  // Passing true also removes the living particles, which leaves the cap test below an empty
  // system.
  e.ps->Stop(true);
  EXPECT_EQ(e.ps->particleCount(), 0);
  e.ps->maxParticles = 25;
  e.ps->Play();
  e.world.Frame(kDt);
  EXPECT_EQ(e.ps->particleCount(), 25) << "the cap holds back part of the burst";
}

TEST(ParticleSystemTest, ShapesAimWhereTheySay) {
  struct Case {
    ParticleShape shape;
    float angle;
  };
  for (const Case c : {Case{ParticleShape::Cone, 20.0f}, Case{ParticleShape::Cone, 0.0f},
                       Case{ParticleShape::Sphere, 0.0f}}) {
    Emitter e(11);
    e.ps->gravity = 0.0f;
    e.ps->shape = c.shape;
    e.ps->shapeAngle = c.angle;
    e.ps->shapeRadius = 0.5f;
    e.ps->transform()->SetEulerAngles(Vector3(-90, 0, 0));  // forward = up
    const Vector3 forward = e.ps->transform()->forward();
    const Vector3 origin = e.ps->transform()->position();
    // Emitting directly, with no frame run, leaves every particle at its starting position and
    // velocity.
    e.ps->Emit(200, e.world.random());
    float minDot = 1.0f;
    Vector3 mean(0.0f);
    for (const auto& p : e.ps->particles()) {
      // The start speed is at least 1, so there is no zero vector to normalise.
      const Vector3 dir = glm::normalize(p.velocity);
      minDot = std::min(minDot, glm::dot(dir, forward));
      mean += dir;
      EXPECT_LE(glm::distance(p.position, origin), 0.5f + 1e-4f);
    }
    if (c.shape == ParticleShape::Cone) {
      // A particle inside the cone has a dot product with forward of at least the cosine of the
      // angle: about 0.94 for 20 degrees, and 1 for 0 degrees, where all must fly straight.
      EXPECT_GE(minDot, std::cos(glm::radians(c.angle)) - 1e-4f);
    } else {
      EXPECT_LT(minDot, -0.8f) << "some fly backwards";
      EXPECT_LT(glm::length(mean) / 200.0f, 0.2f) << "no preferred direction";
    }
  }
}

TEST(ParticleSystemTest, ColourAndSizeFollowTheLife) {
  World world;
  GameObject* go = world.CreateGameObject("Smoke");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->startColor = Vector4(1, 1, 0, 1);
  ps->endColor = Vector4(0, 0, 1, 0);
  ps->startSize = 2.0f;
  ps->startSizeFactor = 1.0f;
  ps->endSizeFactor = 0.0f;
  ParticleSystem::Particle p;
  p.lifetime = 2.0f;
  p.age = 0.5f;
  // At age 0.5 of 2.0 the particle is a quarter through its life, so each channel has moved a
  // quarter of the way: red 1 to 0.75, blue 0 to 0.25. The size is 2 * 0.75 = 1.5.
  EXPECT_EQ(ps->ColorOf(p), Vector4(0.75f, 0.75f, 0.25f, 0.75f));
  EXPECT_FLOAT_EQ(ps->SizeOf(p), 1.5f);
  ps->enabled = false;
  world.AddSystem(std::make_unique<RenderSystem>());
  world.Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 0) << "a disabled system does not run";
}

}  // namespace
}  // namespace sk
