/*
 * Compiles every shader variant up front and picks among them by index while drawing. Build loops
 * over shadows, light buckets and patterns, turning each combination into preprocessor defines for
 * the same sources. The lookups map a frame's state to the same indices, so Build must have
 * succeeded before they are used.
 */
#include "platform/render/GlPrograms.h"

#include <algorithm>

#include "platform/render/GlShaders.h"
#include "platform/render/DrawList.h"

namespace sk::gl {

namespace sh = gl_shaders;

// Bucket falls back to the last entry, so that variant's loop has to reach the largest number of
// lights a frame uploads.
static_assert(Programs::kPointBuckets[2] == LightingData::kMaxPointLights);

// Makes 24 lit programs (2 x 3 x 4), 6 for the ground, 5 shapes and 6 single ones. It stops at the
// first failure, leaving the rest unbuilt.
bool Programs::Build(bool es, int shadowTaps, std::string& error) {
  for (int shadows = 0; shadows < 2; ++shadows)
    for (int b = 0; b < 3; ++b) {
      const std::string defines = "#define SHADOWS " + std::to_string(shadows) +
                                  "\n#define POINT_LIGHTS " + std::to_string(kPointBuckets[b]) +
                                  "\n#define SHADOW_TAPS " + std::to_string(shadowTaps) +
                                  "\n#define NOISE_CELLS " + std::to_string(NoiseTexture::kCells) +
                                  "\n";
      for (int p = 0; p < kPatterns; ++p)
        if (!lit_[shadows][b][p].Build(
                "lit", sh::kLitVertex, sh::kLitFragment, es, error,
                (defines + "#define PATTERN " + std::to_string(p) + "\n").c_str()))
          return false;
      if (!ground_[shadows][b].Build("ground", sh::kLitVertex, sh::kLitFragment, es, error,
                                     (defines + "#define GROUND 1\n#define PATTERN 1\n").c_str()))
        return false;
    }
  for (int s = 0; s < kShapes; ++s)
    if (!shapes_[s].Build("ui", sh::kUiVertex, sh::kUiFragment, es, error,
                          ("#define SHAPE " + std::to_string(s) + "\n").c_str()))
      return false;
  return depth.Build("depth", sh::kDepthVertex, sh::kDepthFragment, es, error) &&
         sky.Build("sky", sh::kSkyVertex, sh::kSkyFragment, es, error) &&
         particle.Build("particle", sh::kParticleVertex, sh::kParticleFragment, es, error) &&
         ribbon.Build("ribbon", sh::kRibbonVertex, sh::kRibbonFragment, es, error) &&
         text.Build("text", sh::kTextVertex, sh::kTextFragment, es, error) &&
         solidRect.Build("ui", sh::kUiVertex, sh::kUiFragment, es, error, "#define SOLID 1\n");
}

// Picks the smallest bucket that fits: 0 lights give index 0, 1 or 2 give 1, and 3 or more give 2.
int Programs::Bucket(size_t pointLights) {
  for (int b = 0; b < 3; ++b)
    if (pointLights <= static_cast<size_t>(kPointBuckets[b])) return b;
  return 2;
}

Program& Programs::Lit(bool shadows, size_t pointLights, SurfacePattern pattern) {
  // A value outside the enum's range takes the nearest variant instead of indexing past the array.
  const int p = std::clamp(static_cast<int>(pattern), 0, kPatterns - 1);
  return lit_[shadows ? 1 : 0][Bucket(pointLights)][p];
}

Program& Programs::Ground(bool shadows, size_t pointLights) {
  return ground_[shadows ? 1 : 0][Bucket(pointLights)];
}

Program& Programs::Shape(int shape) { return shapes_[std::clamp(shape, 0, kShapes - 1)]; }

}  // namespace sk::gl
