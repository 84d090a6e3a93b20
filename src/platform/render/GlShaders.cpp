/*
 * Supplies the GLSL text for the renderer's passes and turns a bare source into one the driver can
 * compile. The sources come in vertex and fragment pairs whose out and in variables must keep
 * matching names and types. The depth pair fills the depth that the lit fragment compares against
 * for sun shadows; the sky and shape vertices build their corners from gl_VertexID and need no
 * vertex attributes. Particles, ribbons, shapes and text write colour already multiplied by alpha,
 * while lit meshes write plain colour with alpha beside it, so the two groups need different blend
 * factors.
 */
#include "platform/render/GlShaders.h"

#include <string>

namespace sk::gl_shaders {

// Joins the pieces in a fixed order: version, defines, precisions, body. The order matters because
// the bodies' #ifndef defaults must see the caller's defines first. For example, kUiFragment with
// "#define SHAPE 2\n" compiles only the ring's branch. Both body and defines must be non-null, as
// they are appended to a std::string.
const char* Versioned(const char* body, bool es, const char* defines) {
  // Static so that the returned pointer outlives the call. Every caller shares this one buffer, so
  // hand the text to the driver or copy it before asking for the next source, and keep calls on
  // one thread at a time.
  static std::string text;
  // Assigning drops the previous call's text. GLSL accepts nothing but comments and white space
  // ahead of #version, so this has to be the first piece.
  text = es ? "#version 300 es\n" : "#version 330 core\n";
  // The defines must end with a newline, or the first precision statement becomes part of the last
  // macro. PATTERN 1 also needs NOISE_CELLS, which has no default, and POINT_LIGHTS must not
  // exceed 8, the size of the light arrays in kLitFragment.
  text += defines;
  // GLSL ES gives fragment shaders no default precision for float or for shadow samplers, so the
  // bodies would not compile there without these lines. On desktop GL they do not change the
  // results.
  text +=
      "precision highp float;\n"
      "precision highp int;\n"
      "precision highp sampler2D;\n"
      "precision highp sampler2DShadow;\n";
  text += body;
  return text.c_str();
}

// ---- lit meshes and the ground -------------------------------------------

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
// Per instance (or a constant attribute for a single draw).
layout(location = 2) in mat4 aModel;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vShadowPos;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  // The cofactor matrix is the inverse transpose times the determinant: the
  // fragment normalises, so only the determinant's sign needs undoing.
  mat3 m = mat3(aModel);
  mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vNormal = (dot(m[0], cof[0]) < 0.0 ? -1.0 : 1.0) * (cof * aNormal);
  // The sun's projection is orthographic (w = 1): map to texture space here, once per vertex.
  vShadowPos = uShadowMatrix * world;
  vShadowPos.xyz = vShadowPos.xyz * 0.5 + 0.5;
  gl_Position = uViewProj * world;
}
)";

// Lighting in linear colour (squared sRGB, close enough and cheap): a soft
// banded sun term that reads well on small screens, sky/ground ambient, a
// highlight, a faint rim, point lights, and haze towards the horizon.
// Variants: SHADOWS 0/1, SHADOW_TAPS 1/4, POINT_LIGHTS (the most the loop
// visits) and PATTERN (the surface detail), since a software rasteriser pays
// for every instruction of every pixel, and runs both sides of a branch even
// when a uniform decides it.
const char* const kLitFragment = R"(
#ifndef SHADOWS
#define SHADOWS 1
#endif
#ifndef PATTERN
#define PATTERN 0
#endif
#ifndef POINT_LIGHTS
#define POINT_LIGHTS 8
#endif
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 4
#endif
#ifndef GROUND
#define GROUND 0
#endif
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vShadowPos;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uSmoothness;
uniform float uMetallic;
uniform int uUnlit;
uniform float uShininess;  // exp2(9 * smoothness + 2), from the material
uniform vec2 uPattern;  // cell size, strength (the kind is PATTERN: 1 noise, 2 planks, 3 bricks)
#if PATTERN == 1
uniform sampler2D uNoise;  // two octaves baked, NOISE_CELLS cells to a side, repeating
#endif
uniform vec3 uEye;
uniform int uHasSun;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uHorizon;
uniform float uFogDistance;
out vec4 fragColor;

vec3 toLinear(vec3 c) { return c * c; }
// A filmic curve keeps sunlit pale surfaces from burning out to white.
vec3 toDisplay(vec3 c) {
  c = max(c * 0.85, vec3(0.0));
  c = (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);
  return sqrt(clamp(c, 0.0, 1.0));
}

float sunShadow(float ndl) {
  vec3 p = vShadowPos.xyz;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  p.z -= uShadowTexel * (1.5 + 3.0 * (1.0 - clamp(ndl, 0.0, 1.0)));
#if SHADOW_TAPS == 1
  return texture(uShadowMap, p);
#else
  float s = 0.0;
  s += texture(uShadowMap, p + vec3(-0.75, -0.75, 0.0) * uShadowTexel);
  s += texture(uShadowMap, p + vec3(0.75, -0.75, 0.0) * uShadowTexel);
  s += texture(uShadowMap, p + vec3(-0.75, 0.75, 0.0) * uShadowTexel);
  s += texture(uShadowMap, p + vec3(0.75, 0.75, 0.0) * uShadowTexel);
  return s * 0.25;
#endif
}

float hash2(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float vnoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1.0, 0.0)), f.x),
             mix(hash2(i + vec2(0.0, 1.0)), hash2(i + vec2(1.0, 1.0)), f.x), f.y);
}
// Brightness factor of the surface detail: the pattern is laid on the plane
// the surface faces most (floors xz, walls xy or zy), one cell per uPattern.y.
float surfaceDetail(vec3 pos, vec3 n, float eyeDist) {
  vec3 an = abs(n);
  vec2 uv = an.y > max(an.x, an.z) ? pos.xz : (an.x > an.z ? pos.zy : pos.xy);
  uv /= uPattern.x;
#if PATTERN == 1
  float s = texture(uNoise, uv * (1.0 / float(NOISE_CELLS))).r * 2.0 - 1.0;  // about -1..1
#elif PATTERN == 2
  float row = floor(uv.y);
  float fy = fract(uv.y);
  float seam = 1.0 - smoothstep(0.0, 0.07, fy) * smoothstep(1.0, 0.93, fy);
  float grain = vnoise(vec2(uv.x * 0.7 + row * 13.0, fy * 6.0)) * 2.0 - 1.0;
  float s = 0.5 * (hash2(vec2(row, 7.0)) * 2.0 - 1.0) + 0.35 * grain - 1.4 * seam;
#else
  float row = floor(uv.y * 2.0);
  vec2 b = vec2(uv.x + 0.5 * mod(row, 2.0), uv.y * 2.0);
  vec2 f = fract(b);
  float inside = smoothstep(0.0, 0.04, f.x) * smoothstep(1.0, 0.96, f.x) *
                 smoothstep(0.0, 0.08, f.y) * smoothstep(1.0, 0.92, f.y);
  float s = 0.5 * (hash2(floor(b)) * 2.0 - 1.0) + 0.3 * (vnoise(uv * 5.0) * 2.0 - 1.0) -
            1.4 * (1.0 - inside);
#endif
  float fade = 1.0 - smoothstep(30.0, 90.0, eyeDist);
  return max(0.0, 1.0 + uPattern.y * s * fade);
}

void main() {
  vec3 base = toLinear(uColor.rgb);
  // One distance to the eye for the view direction, the pattern's fade and the haze.
  vec3 toEye = uEye - vWorldPos;
  float eyeDist = length(toEye);
#if GROUND
  // The ground's variant: a lit plane facing up, so the compiler folds what
  // does not change across it (it covers half the screen).
  const bool unlit = false;
  const float metallic = 0.0;
#else
  bool unlit = uUnlit == 1;
  float metallic = uMetallic;
#endif
#if PATTERN > 0
#if GROUND
  base *= surfaceDetail(vWorldPos, vec3(0.0, 1.0, 0.0), eyeDist);
#else
  base *= surfaceDetail(vWorldPos, normalize(vNormal), eyeDist);
#endif
#endif
#if GROUND
  {
    // Large soft tiles show motion and distance without noise.
    vec2 tile = floor(vWorldPos.xz / 4.0);
    float checker = mod(tile.x + tile.y, 2.0);
    // Tiles fade out with distance before they can alias.
    float fade = 1.0 - smoothstep(25.0, 70.0, length(uEye.xz - vWorldPos.xz));
    base *= 1.0 - 0.1 * fade * checker;
  }
#endif
  vec3 color;
  if (unlit) {
    color = base + toLinear(uEmission);
  } else {
#if GROUND
    const vec3 n = vec3(0.0, 1.0, 0.0);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#endif
    vec3 v = toEye / max(eyeDist, 1e-4);
    vec3 light = mix(toLinear(uAmbientGround), toLinear(uAmbientSky), n.y * 0.5 + 0.5);
    vec3 spec = vec3(0.0);
    if (uHasSun == 1) {
      vec3 l = -uSunDir;
      float ndl = dot(n, l);
      float band = smoothstep(-0.05, 0.4, ndl);
#if SHADOWS
      float shade = sunShadow(ndl);
#else
      float shade = 1.0;
#endif
      light += uSunColor * band * mix(0.18, 1.0, shade);
      vec3 h = normalize(l + v);
      spec += uSunColor * pow(max(dot(n, h), 0.0), uShininess) * band * shade;
    }
#if POINT_LIGHTS > 0
    for (int i = 0; i < POINT_LIGHTS; ++i) {
      if (i >= uPointCount) break;
      vec3 d = uPointPosRange[i].xyz - vWorldPos;
      float dist = length(d);
      float k = clamp(1.0 - dist / uPointPosRange[i].w, 0.0, 1.0);
      vec3 l = d / max(dist, 1e-4);
      float ndl = max(dot(n, l) * 0.7 + 0.3, 0.0);
      light += uPointColor[i] * (k * k) * ndl;
    }
#endif
    vec3 specColor = mix(vec3(0.04), base, metallic);
    float r = 1.0 - max(dot(n, v), 0.0);
    float rim = r * r * r * 0.25;
    color = base * light * (1.0 - 0.6 * metallic) + spec * specColor * (0.5 + 2.0 * uSmoothness)
          + rim * toLinear(uAmbientSky) * (0.5 + 0.5 * base);
#if !GROUND
    color += toLinear(uEmission);
#endif
  }
  if (uFogDistance > 0.0) {
    float f = clamp(eyeDist / uFogDistance, 0.0, 1.0);
    color = mix(color, toLinear(uHorizon), f * f);
  }
  fragColor = vec4(toDisplay(color), uColor.a);
}
)";

// ---- shadow map ------------------------------------------------------------

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPosition, 1.0); }
)";

// The colour is a constant because the useful result is the depth, which the rasteriser takes from
// gl_Position. There is no discard, so a caster shadows with its full shape whatever its alpha.
// kDepthVertex reads position and model matrix from the same locations as kLitVertex, so a mesh's
// vertex layout can serve both passes. When kLitFragment compares depths, it first pulls its own
// towards the sun by 1.5 to 4.5 times uShadowTexel, more at grazing angles, to keep a surface from
// shadowing itself.
const char* const kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// ---- sky -------------------------------------------------------------------

// The far point of each pixel's ray is linear across the screen (the
// triangle sits at w = 1), so the vertices work it out; the fragment shader
// takes one power for the gradient and squarings for the sun, since a
// software rasteriser evaluates both sides of a branch and every pow in full.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec4 vFar;
void main() {
  // Wound clockwise on screen, the way the scene's front faces reach it.
  vec2 p = vec2(float(gl_VertexID & 2), float((gl_VertexID << 1) & 2)) * 2.0 - 1.0;
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The division by w happens per pixel because only the undivided point interpolates linearly. The
// gradient reaches uTop at a direction height of 0.625 (1 / 1.6) and uBottom at a third below the
// horizon; a height of 0.3 gives 0.48 to the power 0.7, about 60% of the way to uTop. uSunDir is
// the way the light travels, hence the minus sign. The sun is a tight disc of power 400 (three
// times 128 plus 16) over a wide, weak halo of power 12.
const char* const kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform int uHasSun;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - uEye);
  float y = dir.y;
  bool up = y >= 0.0;
  float t = pow(up ? min(y * 1.6, 1.0) : min(-y * 3.0, 1.0), up ? 0.7 : 0.6);
  vec3 c = mix(uHorizon, up ? uTop : uBottom, t);
  if (uHasSun == 1) {
    float s = max(dot(dir, -uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float s128 = s16 * s16;
    s128 *= s128;
    s128 *= s128;  // s^128
    float s400 = s128 * s128 * s128 * s16;
    c += vec3(1.0, 0.95, 0.8) * (s400 * 0.8 + s8 * s4 * 0.12);
  }
  fragColor = vec4(c, 1.0);
}
)";

// ---- particles (soft discs, premultiplied) ---------------------------------

const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec3 aCornerSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCornerSize.xy;
  vColor = aColor;
  vec3 p = aCenter + (uRight * aCornerSize.x + uUp * aCornerSize.y) * (0.5 * aCornerSize.z);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Alpha is full out to a radius of 0.35 and fades to nothing at 1, passing half at 0.675, so a
// quad with corners at plus and minus 1 shows a round disc. With a blend of one and one minus
// source alpha, writing alpha 0 leaves the background whole and adds the colour, while writing a
// covers it. One blend state therefore serves both kinds. The discard skips pixels too faint to
// show.
const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
uniform int uAdditive;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb * a, uAdditive == 1 ? 0.0 : a);
}
)";

// ---- line ribbons ----------------------------------------------------------

const char* const kRibbonVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out float vSide;
void main() {
  vColor = aColor;
  vSide = (gl_VertexID & 1) == 0 ? -1.0 : 1.0;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The middle 60% of the width is solid and each outer fifth fades out, with half the alpha left at
// a vSide of 0.8. kRibbonVertex takes the side from the parity of gl_VertexID, so the vertices
// must alternate between the two edges. Which edge comes first does not matter, since abs() treats
// both alike.
const char* const kRibbonFragment = R"(
in vec4 vColor;
in float vSide;
out vec4 fragColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, abs(vSide)));
  fragColor = vec4(vColor.rgb * a, a);
}
)";

// ---- screen layer: shapes --------------------------------------------------

const char* const kUiVertex = R"(
uniform vec4 uRect;
uniform vec4 uArea;  // the pixels this draw covers: x0, y0, x1, y1
uniform vec2 uScreen;
out vec2 vLocal;
void main() {
  // Corners picked, not interpolated, so that areas sharing an edge share it exactly.
  vec2 p = vec2((gl_VertexID & 1) != 0 ? uArea.z : uArea.x,
                (gl_VertexID & 2) != 0 ? uArea.w : uArea.y);
  vLocal = p - (uRect.xy + 0.5 * uRect.zw);
  gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each shape yields a distance d in pixels, negative inside, and coverage 0.5 - d gives a
// one-pixel soft edge. A 100 by 100 ring has m = 50 and t = 8, so its band runs from radius 42 to
// 50. A uFill of 0.25 on that rect cuts at 25 pixels from the left; at 1 the last pixel keeps full
// coverage. SOLID ignores radius, shape and fill, so it suits only areas wholly inside a shape.
// Without SOLID the caller must define SHAPE, because GLSL does not read an undefined macro as 0.
const char* const kUiFragment = R"(
#ifndef SOLID
#define SOLID 0
#endif
in vec2 vLocal;
uniform vec4 uRect;
uniform vec4 uColor;
uniform float uRadius;
uniform float uFill;
out vec4 fragColor;

float box(vec2 p, vec2 extent, float r) {
  vec2 q = abs(p) - extent + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
#if SOLID
  fragColor = vec4(uColor.rgb * uColor.a, uColor.a);
#else
  vec2 extent = 0.5 * uRect.zw;
  float m = min(extent.x, extent.y);
  // SHAPE is compiled in (one program per shape): a software rasteriser
  // would run every shape's branch for every pixel.
#if SHAPE == 1
  float d = length(vLocal) - m;
#elif SHAPE == 2
  float t = max(2.0, 0.16 * m);
  float d = abs(length(vLocal) - (m - 0.5 * t)) - 0.5 * t;
#elif SHAPE == 3
  float t = max(1.5, 0.09 * m);
  float bars = min(box(vLocal, vec2(m, t), t), box(vLocal, vec2(t, m), t));
  float d = max(bars, -box(vLocal, vec2(0.32 * m), 0.0));
#elif SHAPE == 4
  // Starburst: twelve spikes of two lengths over the rect's ellipse.
  vec2 q = vLocal / max(extent, vec2(1.0));
  float turns = atan(q.y, q.x) * 1.9099 + 0.25;
  float spikes = fract(turns);
  float tip = mod(floor(turns), 2.0) < 1.0 ? 1.0 : 0.84;
  float edge = mix(0.66, tip, 1.0 - abs(spikes * 2.0 - 1.0));
  float d = (length(q) - edge) * m;
#else
  float d = box(vLocal, extent, clamp(uRadius, 0.0, m));
#endif
  float a = clamp(0.5 - d, 0.0, 1.0);
  // Filled images show from the left edge; the cut keeps a soft pixel edge.
  float cut = uRect.z * uFill - (vLocal.x + extent.x);
  a *= clamp(cut + 0.5, 0.0, 1.0);
  a *= uColor.a;
  if (a <= 0.0) discard;
  fragColor = vec4(uColor.rgb * a, a);
#endif
}
)";

// ---- screen layer: text ----------------------------------------------------

const char* const kTextVertex = R"(
layout(location = 0) in vec4 aPosUv;
uniform vec2 uScreen;
uniform vec2 uOffset;
out vec2 vUv;
void main() {
  vUv = aPosUv.zw;
  gl_Position = vec4((aPosUv.xy + uOffset) / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The atlas holds glyph coverage in its red channel, and the colour comes entirely from uColor.
// Coverage 0.5 with alpha 0.8 writes alpha 0.4 and the colour scaled by 0.4, the same
// premultiplied form as kUiFragment. Empty texels are discarded.
const char* const kTextFragment = R"(
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  float a = texture(uAtlas, vUv).r * uColor.a;
  if (a <= 0.0) discard;
  fragColor = vec4(uColor.rgb * a, a);
}
)";

}  // namespace sk::gl_shaders
