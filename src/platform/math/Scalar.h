#pragma once
// Scalar rules: rounding, clamping, stepping and float comparison.
#include <cstdint>

namespace sk {

/// Nearest integer as a float, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
/// NaN and infinities come back unchanged.
float Round(float value);
/// Round() as an int; saturates at the int range, NaN gives 0.
int RoundToInt(float value);

/// value limited to min..max; when min > max the result is min for values below min, else
/// max for values above max (the checks run in that order).
float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
/// value limited to 0..1.
float Clamp01(float value);

/// a + (b - a) * t with t clamped to 0..1.
float Lerp(float a, float b, float t);
/// a + (b - a) * t for any t.
float LerpUnclamped(float a, float b, float t);

/// Steps current towards target by at most maxDelta and never past it; a negative
/// maxDelta steps away without bound.
float MoveTowards(float current, float target, float maxDelta);

/// True when |a - b| < max(1e-6 * max(|a|, |b|), 8 * FLT_EPSILON): relative for large values,
/// absolute near zero.
bool Approximately(float a, float b);

/// A 32-bit instance id carried as a float: exact for |id| < 2^24, rounded to the nearest
/// even float beyond, so two large ids may map to the same float.
float IdToFloat(int32_t id);

}  // namespace sk
