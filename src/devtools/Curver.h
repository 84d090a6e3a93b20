#pragma once
// Draws a smooth curve through its object's line renderer: the Bezier curve
// whose control points are all the given points, sampled evenly.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"

namespace sk {

class LineRenderer;

class Curver : public Component {
 public:
  /// Output points per input point; below 1.5 (0 included) gives one.
  float smoothness = 0.0f;

  void Start() override;
  /// Draws MakeSmoothCurve(points, smoothness); no points clear the line.
  void DrawLine(const std::vector<Vector3>& points);
  /// n input points give n * round-half-even(max(smoothness, 1)) points on
  /// their Bezier curve, at evenly spaced parameters from 0 to 1 inclusive.
  static std::vector<Vector3> MakeSmoothCurve(const std::vector<Vector3>& arrayToCurve,
                                              float smoothness);

 private:
  void SetLR(const std::vector<Vector3>& pts);
  Ref<LineRenderer> lr;
};

}  // namespace sk
