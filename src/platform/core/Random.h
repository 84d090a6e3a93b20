#pragma once
// The game's one random generator. Ranges follow the game's rules:
// a float range includes both ends, an integer range excludes the upper bound.
#include <cstdint>
#include <random>

namespace sk {

class Random {
 public:
  explicit Random(uint32_t seed = 0) { InitState(seed); }
  void InitState(uint32_t seed) { engine_.seed(seed); }
  /// Uniform in [min, max], both ends included.
  float Range(float min, float max);
  /// Uniform in [min, max); returns min when max <= min.
  int Range(int min, int max);
  /// Uniform in [0, 1], both ends included.
  float value();
  /// Uniform point in the unit sphere.
  struct V3 {
    float x, y, z;
  };
  V3 insideUnitSphere();

 private:
  std::mt19937 engine_;
};

}  // namespace sk
