#pragma once
// Every shader program the GL renderer uses, compiled once. The lit shader
// comes in variants that compile in what a uniform would otherwise decide
// (shadows, how many point lights, the surface pattern, the ground's plane),
// and the screen layer's shapes one program each: a software rasteriser runs
// both sides of every branch for every pixel, taken or not. Internal to render/.
#include <cstdint>
#include <string>

#include "platform/render/GlResources.h"
#include "platform/render/Material.h"

namespace sk::gl {

class Programs {
 public:
  /// The point light buckets: a variant's loop visits at most this many.
  static constexpr int kPointBuckets[3] = {0, 2, 8};
  static constexpr int kPatterns = 4;  // SurfacePattern None, Noise, Planks, Bricks
  static constexpr int kShapes = 5;    // UiShape Rect, Circle, Ring, Cross, Burst

  /// shadowTaps: 1 or 4 filtered taps per shadow lookup. False with the
  /// compiler's log in error.
  bool Build(bool es, int shadowTaps, std::string& error);

  /// The lit variant for a frame with or without shadows and with this
  /// many point lights, for one surface pattern.
  Program& Lit(bool shadows, size_t pointLights, SurfacePattern pattern);
  /// The ground's variant (a plane facing up with the noise pattern).
  Program& Ground(bool shadows, size_t pointLights);
  Program& Shape(int shape);

  Program depth, sky, particle, ribbon, text;
  /// A plain fill, for what the Shape program would cover fully anyway: a
  /// square-cornered rectangle on whole pixels, the inside of a big panel.
  Program solidRect;

 private:
  static int Bucket(size_t pointLights);
  Program lit_[2][3][kPatterns], ground_[2][3], shapes_[kShapes];
};

}  // namespace sk::gl
