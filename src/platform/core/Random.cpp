#include "platform/core/Random.h"

namespace sk {

float Random::value() {
  // Dividing by the largest draw makes 1 reachable.
  return static_cast<float>(static_cast<double>(engine_()) / 4294967295.0);
}

float Random::Range(float min, float max) {
  float v = min + (max - min) * value();
  // Rounding must not leave the closed range.
  if (min <= max) return v < min ? min : (v > max ? max : v);
  return v < max ? max : (v > min ? min : v);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps the draw unbiased.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  do r = engine_();
  while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

Random::V3 Random::insideUnitSphere() {
  for (;;) {
    float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f), z = Range(-1.0f, 1.0f);
    if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
  }
}

}  // namespace sk
