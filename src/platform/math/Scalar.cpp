#include "platform/math/Scalar.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace sk {

float Round(float value) {
  if (!std::isfinite(value)) return value;
  // Explicit ties-to-even so the result never depends on the FPU rounding mode.
  float down = std::floor(value);
  float frac = value - down;  // exact: the fraction of a float is representable
  float r = down;
  if (frac > 0.5f || (frac == 0.5f && std::fmod(down, 2.0f) != 0.0f)) r = down + 1.0f;
  // Keep the sign of a zero result (-0.4 gives -0), as hardware rounding does.
  return std::copysign(r, value);
}

int RoundToInt(float value) {
  if (std::isnan(value)) return 0;
  float r = Round(value);
  // 2^31 is exactly representable; anything at or above it does not fit.
  if (r >= 2147483648.0f) return INT_MAX;
  if (r < -2147483648.0f) return INT_MIN;
  return static_cast<int>(r);
}

float Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

int Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float MoveTowards(float current, float target, float maxDelta) {
  float diff = target - current;
  if (std::abs(diff) <= maxDelta) return target;
  return current + (diff > 0.0f ? maxDelta : -maxDelta);
}

bool Approximately(float a, float b) {
  float scale = std::max(std::abs(a), std::abs(b));
  return std::abs(b - a) < std::max(1e-6f * scale, FLT_EPSILON * 8.0f);
}

float IdToFloat(int32_t id) { return static_cast<float>(id); }

}  // namespace sk
