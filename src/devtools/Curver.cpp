/*
 * Turns control points into a dense line and hands it to the object's LineRenderer. DrawLine
 * computes the points with MakeSmoothCurve, which touches no member, and SetLR writes them to the
 * renderer that Start looked up, so a call before Start draws nothing.
 */
#include "devtools/Curver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/LineRenderer.h"

namespace sk {

void Curver::Start() { lr = GetComponent<LineRenderer>(); }

void Curver::DrawLine(const std::vector<Vector3>& points) {
  SetLR(MakeSmoothCurve(points, smoothness));
}

void Curver::SetLR(const std::vector<Vector3>& pts) {
  LineRenderer* line = lr.Get();
  if (!line) return;
  line->SetPositionCount(static_cast<int>(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) line->SetPosition(static_cast<int>(i), pts[i]);
}

std::vector<Vector3> Curver::MakeSmoothCurve(const std::vector<Vector3>& arrayToCurve,
                                             float smoothness) {
  const size_t n = arrayToCurve.size();
  // Content asking for absurd densities gets a long line, not an exhausted memory.
  constexpr float kMaxPointsPerPoint = 4096.0f;
  // NaN is caught first because clamp would let it through to the integer cast below. A smoothness
  // of 2.5 then gives k = 2, and 3.5 gives 4.
  const float s = std::isnan(smoothness) ? 1.0f : std::clamp(smoothness, 1.0f, kMaxPointsPerPoint);
  // std::nearbyint rounds halves to the even neighbour in the default mode.
  const size_t k = static_cast<size_t>(std::nearbyint(s));
  const size_t count = n * k;
  std::vector<Vector3> out;
  out.reserve(count);
  if (count == 0) return out;
  const size_t last = count - 1;
  std::vector<Vector3> w(n);
  for (size_t p = 0; p <= last; ++p) {
    // A single output point would divide by zero. Three inputs with k = 2 give six points, at t =
    // 0, 0.2 and so on up to 1.
    const float t = last == 0 ? 0.0f : static_cast<float>(p) / static_cast<float>(last);
    // The blending overwrites w, so each t starts from the control points again.
    std::copy(arrayToCurve.begin(), arrayToCurve.end(), w.begin());
    // De Casteljau's method: each round blends neighbours and leaves one value fewer. At t = 0.5,
    // the values 0, 1, 0 become 0.5, 0.5 and then 0.5.
    for (size_t j = n - 1; j >= 1; --j)
      for (size_t i = 0; i < j; ++i) w[i] = w[i] * (1.0f - t) + w[i + 1] * t;
    out.push_back(w[0]);
  }
  return out;
}

}  // namespace sk
