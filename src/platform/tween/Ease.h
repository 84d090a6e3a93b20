#pragma once
// Easing curves of the tween system.

namespace sk {

/// How a tween's progress maps to its value. OutQuad is the default of value
/// and transform tweens; punches, shakes and sequences run linearly.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutBack,
  OutBounce,
};

/// Eased fraction for progress p in [0, 1]: 0 at p = 0, 1 at p = 1; OutBack
/// overshoots above 1 on the way. O(1).
float EaseValue(Ease ease, float p);

/// Lower-case name ("outBounce") for logs and content.
const char* EaseName(Ease ease);

}  // namespace sk
