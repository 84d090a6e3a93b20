/*
 * Maps each easing curve to its tweeny function, run from 0 to 1 so that the result is a plain
 * fraction the caller scales to its own range.
 */
#include "platform/tween/Ease.h"

#include "platform/tween/TweenyCurves.h"

namespace sk {

float EaseValue(Ease ease, float p) {
  using E = tweeny::easing;
  // There is no default case, so a compiler that warns about unhandled enumerators points at a
  // curve added without one.
  switch (ease) {
    case Ease::Linear:
      return E::linear.run(p, 0.0f, 1.0f);
    case Ease::InQuad:
      return E::quadraticIn.run(p, 0.0f, 1.0f);
    case Ease::OutQuad:
      return E::quadraticOut.run(p, 0.0f, 1.0f);
    case Ease::InOutQuad:
      return E::quadraticInOut.run(p, 0.0f, 1.0f);
    case Ease::InCubic:
      return E::cubicIn.run(p, 0.0f, 1.0f);
    case Ease::OutCubic:
      return E::cubicOut.run(p, 0.0f, 1.0f);
    case Ease::InOutCubic:
      return E::cubicInOut.run(p, 0.0f, 1.0f);
    case Ease::OutBack:
      return E::backOut.run(p, 0.0f, 1.0f);
    case Ease::OutBounce:
      return E::bounceOut.run(p, 0.0f, 1.0f);
  }
  // Reached by a value outside the enum: progress passes through unchanged, which is linear.
  return p;
}

const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::Linear:
      return "linear";
    case Ease::InQuad:
      return "inQuad";
    case Ease::OutQuad:
      return "outQuad";
    case Ease::InOutQuad:
      return "inOutQuad";
    case Ease::InCubic:
      return "inCubic";
    case Ease::OutCubic:
      return "outCubic";
    case Ease::InOutCubic:
      return "inOutCubic";
    case Ease::OutBack:
      return "outBack";
    case Ease::OutBounce:
      return "outBounce";
  }
  return "?";
}

}  // namespace sk
