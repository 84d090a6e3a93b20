#pragma once
// A burst or stream of short-lived particles (sparks, smoke, debris), drawn
// as camera-facing soft discs whose colour and size change over their life.
// The render system advances every playing system once per frame with the
// world's random generator, so a run with a given seed repeats exactly.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sk {

class Random;

enum class ParticleShape : uint8_t {
  Cone,    ///< from a disc of shapeRadius, within shapeAngle of the object's forward (+z)
  Sphere,  ///< from inside a ball of shapeRadius, in every direction
};

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position;  ///< world space
    Vector3 velocity;  ///< world units per second
    float age = 0.0f;
    float lifetime = 1.0f;
  };

  /// Seconds of one emission cycle.
  float duration = 1.0f;
  /// Starts a new cycle (with its burst) when one ends.
  bool looping = false;
  /// Plays when the component wakes.
  bool playOnAwake = true;
  /// Particles emitted at once at the start of each cycle.
  int burstCount = 0;
  /// Particles per second over the cycle.
  float emissionRate = 0.0f;
  /// Life of a particle, seconds, drawn from [x, y].
  Vector2 startLifetime{1.0f, 1.0f};
  /// Initial speed, units per second, drawn from [x, y].
  Vector2 startSpeed{1.0f, 3.0f};
  /// Diameter at birth, world units.
  float startSize = 0.3f;
  /// Colour at birth and at death (r, g, b, a), blended over the life.
  Vector4 startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  /// Size factor at birth and at death, blended over the life.
  float startSizeFactor = 1.0f;
  float endSizeFactor = 1.0f;
  /// Multiples of the standard gravity (9.81 down) acting on particles.
  float gravity = 0.0f;
  /// Fraction of the velocity lost per second (0 keeps it all).
  float drag = 0.0f;
  ParticleShape shape = ParticleShape::Cone;
  /// Cone half-angle in degrees.
  float shapeAngle = 25.0f;
  float shapeRadius = 0.1f;
  /// Adds light instead of covering what is behind (fire, sparks).
  bool additive = false;
  /// Particles beyond this many are not emitted.
  int maxParticles = 1000;

  /// Starts a fresh cycle (the burst is emitted on the next step).
  void Play();
  /// Stops emitting; live particles run out their lives unless clear is set.
  void Stop(bool clear = false);
  /// Removes every live particle.
  void Clear() { particles_.clear(); }
  /// Emits count particles now (drawing from rng), playing or not.
  void Emit(int count, Random& rng);
  /// True from Play until Stop, or until a non-looping cycle has ended and its
  /// last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  /// Advances dt seconds: ages and moves particles, then emits what is due,
  /// drawing from rng in a fixed order. O(particles).
  void Simulate(float dt, Random& rng);
  /// Colour and diameter of a particle at its age.
  Vector4 ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void EmitOne(Random& rng);
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool burstDue_ = false;
  float cycleTime_ = 0.0f;
  int emittedInCycle_ = 0;  // by the rate, not counting the burst
};

}  // namespace sk
