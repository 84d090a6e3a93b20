/*
 * Emits particles, moves them and retires them, one time step at a time. Awake registers the
 * component with the render system and OnDestroy takes it out again. Play only sets flags and
 * resets the cycle; Simulate does the work, moving and removing old particles before adding new
 * ones through Emit.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace sk {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.28318530718f;

// A lifetime of zero counts as fully aged, which avoids dividing by zero.
float LifeFraction(const ParticleSystem::Particle& p) {
  return p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
}
}  // namespace

void ParticleSystem::Awake() {
  // Known to the renderer, which steps the living ones without walking the scene.
  if (auto* rs = world().GetSystem<RenderSystem>()) rs->AddParticleSystem(this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDestroy() {
  if (auto* rs = world().GetSystem<RenderSystem>()) rs->RemoveParticleSystem(this);
}

void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  burstDue_ = true;
  cycleTime_ = 0.0f;
  emittedInCycle_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  burstDue_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count, Random& rng) {
  for (int i = 0; i < count; ++i) EmitOne(rng);
}

void ParticleSystem::EmitOne(Random& rng) {
  // Returns before drawing from rng, so a full system leaves the random sequence untouched.
  if (particleCount() >= maxParticles) return;
  Particle p;
  p.lifetime = rng.Range(startLifetime.x, startLifetime.y);
  const float speed = rng.Range(startSpeed.x, startSpeed.y);
  Vector3 localDir, localPos;
  if (shape == ParticleShape::Cone) {
    const float around = rng.value() * kTwoPi;
    // Uniform over the cone's cap: cos of the tilt is uniform.
    const float cosMax = std::cos(glm::radians(std::clamp(shapeAngle, 0.0f, 180.0f)));
    const float cosTilt = 1.0f - rng.value() * (1.0f - cosMax);
    const float sinTilt = std::sqrt(std::max(0.0f, 1.0f - cosTilt * cosTilt));
    // The square root spreads births evenly over the disc instead of crowding its centre. Sharing
    // the angle with the direction makes particles fan outwards.
    const float r = shapeRadius * std::sqrt(rng.value());
    localDir = Vector3(std::cos(around) * sinTilt, std::sin(around) * sinTilt, cosTilt);
    localPos = Vector3(std::cos(around) * r, std::sin(around) * r, 0.0f);
  } else {
    const Random::V3 v = rng.insideUnitSphere();
    localPos = Vector3(v.x, v.y, v.z) * shapeRadius;
    const float len = glm::length(Vector3(v.x, v.y, v.z));
    localDir = len > 1e-5f ? Vector3(v.x, v.y, v.z) / len : Vector3(0, 1, 0);
  }
  const Transform* t = transform();
  const Quaternion rot = t->rotation();
  p.position = t->position() + rot * localPos;
  p.velocity = rot * localDir * speed;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt, Random& rng) {
  if (dt < 0.0f) dt = 0.0f;
  // Age and move the living first, so particles born this step start fresh.
  const Vector3 accel(0.0f, -kGravity * gravity, 0.0f);
  // Clamped at 0 so that a long step stops a particle rather than reversing it; drag 0.5 over 0.1
  // s keeps 0.95.
  const float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + accel * dt) * keep;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    if (burstDue_) {
      burstDue_ = false;
      Emit(burstCount, rng);
    }
    cycleTime_ += dt;
    const bool cycleEnds = cycleTime_ >= duration;
    // Count from the cycle's start so that rounding never loses a particle.
    const float emitUntil = std::min(cycleTime_, std::max(duration, 0.0f));
    // With a rate of 10, a duration of 1 and steps of 0.25, the running totals are 2, 5, 7 and 10,
    // so the steps emit 2, 3, 2 and 3. Capping the time at the duration leaves any overshoot to
    // the next cycle.
    const int due =
        static_cast<int>(std::floor(emissionRate * emitUntil + 1e-3f)) - emittedInCycle_;
    if (due > 0) {
      Emit(due, rng);
      // Counts what was due, even if maxParticles held some back, so they are not made up later.
      emittedInCycle_ += due;
    }
    if (cycleEnds) {
      if (looping && duration > 0.0f) {
        // The next cycle starts now and bursts on the next step.
        cycleTime_ = std::fmod(cycleTime_, duration);
        emittedInCycle_ = 0;
        burstDue_ = true;
      } else {
        emitting_ = false;
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Vector4 ParticleSystem::ColorOf(const Particle& p) const {
  return glm::mix(startColor, endColor, LifeFraction(p));
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return startSize * glm::mix(startSizeFactor, endSizeFactor, LifeFraction(p));
}

}  // namespace sk
