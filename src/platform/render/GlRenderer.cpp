#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <utility>

#include "platform/render/FrameBuilder.h"
#include "platform/render/GlInstances.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/GlResources.h"
#include "platform/ui/Font.h"

namespace sk {

namespace {

constexpr int kShadowSize = FrameBuilder::kShadowMapSize;
// At low quality (a software rasteriser), below this radius on screen (pixels)
// a round mesh takes its coarse tessellation.
constexpr float kCoarseBelowPixels = 24.0f;

void SetVec3(GLint loc, const Vector3& v) { glUniform3f(loc, v.x, v.y, v.z); }
void SetVec4(GLint loc, const Vector4& v) { glUniform4f(loc, v.x, v.y, v.z, v.w); }
void SetMat4(GLint loc, const Matrix4& m) {
  glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}
Vector3 Rgb(const Vector4& c) { return Vector3(c); }

struct ParticleVertex {
  Vector3 center;
  Vector3 cornerSize;  // corner x, y in -1..1 and the diameter
  Vector4 color;
};

}  // namespace

struct GlRenderer::Impl {
  GlRendererSettings settings;
  gl::Programs programs;
  uint64_t frameCount = 0;
  const FrameDrawList* frame = nullptr;  // the one being drawn
  gl::MeshCache meshes;
  gl::NoiseTexture noise;  // on texture unit 1 while the scene draws
  gl::InstanceBatches shadowBatches, opaqueBatches;
  gl::Target scene;    // multisampled when asked
  gl::Target resolve;  // what is shown and captured, unless drawn straight into the window
  // At low quality a frame for the window is drawn into it, with no copy
  // (a software rasteriser copies every pixel); needs a window with depth.
  bool windowHasDepth = false;
  bool direct = false;  // this frame is drawn straight into the window
  GLuint shadowFbo[2] = {0, 0}, shadowTex[2] = {0, 0};
  int shadowDrawn = 0;  // the map this frame's shadow pass draws
  // The other map holds last frame's pass, drawn with this matrix.
  bool haveLastShadows = false;
  Matrix4 lastShadowMatrix{1.0f};
  GLuint shadedTex = 0;  // what this frame's scene samples
  Matrix4 shadedMatrix{1.0f};
  GLuint emptyVao = 0;
  gl::StreamBuffer particleBuf, ribbonBuf, textBuf;
  std::vector<ParticleVertex> particleVerts;
  std::vector<uint32_t> quadIndices;
  GLuint quadIbo = 0;
  std::vector<float> textVerts;
  std::unordered_map<uint64_t, GLuint> atlases;  // font id -> texture
  int width = 0, height = 0;
  bool shadowsThisFrame = false;
  bool haveFrame = false;
  Matrix4 viewProj{1.0f};

  ~Impl() {
    for (auto& [id, tex] : atlases) glDeleteTextures(1, &tex);
    if (shadowFbo[0]) glDeleteFramebuffers(2, shadowFbo);
    if (shadowTex[0]) glDeleteTextures(2, shadowTex);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (quadIbo) glDeleteBuffers(1, &quadIbo);
  }

  bool Init(std::string& error);
  // The lit variant for a material (or the ground's), in use and holding
  // this frame's uniforms.
  gl::Program& UseLit(const Material& m, bool ground);
  void SetFrameUniformsOn(gl::Program& p, const FrameDrawList& f);
  void SetMaterial(gl::Program& lit, const Material& m);
  bool DrawMeshWith(const PrimitiveMesh& mesh, const Matrix4& model);
  int DrawBatches(const gl::InstanceBatches& batches, bool materials);
  GLuint AtlasFor(const BakedFont& font);
  // Where the finished frame goes (0: the window) and where the scene draws.
  GLuint frameFbo() const { return direct ? 0 : resolve.fbo(); }
  GLuint sceneFbo() const { return settings.msaaSamples > 1 ? scene.fbo() : frameFbo(); }
};

namespace {
bool DefaultFramebufferHasDepth() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint type = GL_NONE, bits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type != GL_NONE)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
  while (glGetError() != GL_NO_ERROR) {
  }
  return type != GL_NONE && bits >= 16;
}

bool SoftwareRasteriser() {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = r ? r : "";
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("SwiftShader") != std::string::npos;
}

// Square corners on whole pixels, drawn whole: every pixel is inside or out,
// so the edge's antialiasing has nothing to do (the fades and dims cover the screen).
bool SolidRect(const UiDrawItem& item) {
  const auto whole = [](float v) { return v == std::floor(v); };
  return item.shape == UiShape::Rect && item.cornerRadius <= 0.0f && item.fill >= 1.0f &&
         whole(item.rect.x) && whole(item.rect.y) && whole(item.rect.z) && whole(item.rect.w);
}

// The whole pixels of a whole rectangle a pixel or more inside its rounded
// edge, where the edge maths give full cover; empty when too small to pay.
Vector4 SolidInside(const UiDrawItem& item) {
  if (item.shape != UiShape::Rect || item.fill < 1.0f) return {};
  const Vector4& r = item.rect;
  const float inset =
      std::clamp(item.cornerRadius, 0.0f, 0.5f * std::min(r.z, r.w)) + 1.0f;
  const Vector4 in(std::ceil(r.x + inset), std::ceil(r.y + inset),
                   std::floor(r.x + r.z - inset), std::floor(r.y + r.w - inset));
  constexpr float kWorthIt = 16.0f;  // four more draws for the edge strips
  return in.z - in.x >= kWorthIt && in.w - in.y >= kWorthIt ? in : Vector4();
}
}  // namespace

bool GlRenderer::Impl::Init(std::string& error) {
  const bool es = settings.esShaders;
  if (settings.quality == RenderQuality::Auto)
    settings.quality = SoftwareRasteriser() ? RenderQuality::Low : RenderQuality::High;
  if (settings.msaaSamples < 0)
    settings.msaaSamples = settings.quality == RenderQuality::High ? 4 : 0;
  if (!programs.Build(es, settings.quality == RenderQuality::High ? 4 : 1, error)) return false;
  windowHasDepth = DefaultFramebufferHasDepth();

  glGenVertexArrays(1, &emptyVao);
  noise.Create();

  // Two shadow maps, depth textures compared in the shader (hardware 2x2
  // filtering). A frame draws one and shades with the other, drawn the frame
  // before: sampling a map drawn in the same frame makes a software rasteriser
  // finish the shadow pass before it may bin the scene, and that wait was half
  // the frame. The shadows lag one frame.
  for (int i = 0; i < 2; ++i)
    if (!gl::CreateShadowMap(kShadowSize, shadowTex[i], shadowFbo[i])) {
      error = "the shadow map framebuffer is incomplete";
      return false;
    }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  particleBuf.Create();
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, center)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, cornerSize)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
  glGenBuffers(1, &quadIbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);  // recorded in the particle vertex array

  ribbonBuf.Create();
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        reinterpret_cast<void*>(offsetof(RibbonVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        reinterpret_cast<void*>(offsetof(RibbonVertex, color)));

  textBuf.Create();
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

gl::Program& GlRenderer::Impl::UseLit(const Material& m, bool ground) {
  const size_t points = frame->lights.points.size();
  gl::Program& lit = ground ? programs.Ground(shadowsThisFrame, points)
                            : programs.Lit(shadowsThisFrame, points, m.pattern);
  lit.Use();
  if (lit.frame != frameCount) {
    lit.frame = frameCount;
    SetFrameUniformsOn(lit, *frame);
  }
  SetMaterial(lit, m);
  return lit;
}

void GlRenderer::Impl::SetFrameUniformsOn(gl::Program& lit, const FrameDrawList& f) {
  const Environment& env = f.environment;
  const LightingData& l = f.lights;
  SetMat4(lit["uViewProj"], viewProj);
  SetMat4(lit["uShadowMatrix"], shadedMatrix);
  SetVec3(lit["uEye"], f.view.position);
  glUniform1i(lit["uHasSun"], l.hasSun ? 1 : 0);
  SetVec3(lit["uSunDir"], l.sunDirection);
  SetVec3(lit["uSunColor"], l.sunColor);
  glUniform1i(lit["uShadowMap"], 0);
  glUniform1i(lit["uNoise"], 1);
  glUniform1f(lit["uShadowTexel"], 1.0f / static_cast<float>(kShadowSize));
  const int n = static_cast<int>(std::min<size_t>(l.points.size(), LightingData::kMaxPointLights));
  glUniform1i(lit["uPointCount"], n);
  Vector4 posRange[LightingData::kMaxPointLights];
  Vector3 colors[LightingData::kMaxPointLights];
  for (int i = 0; i < n; ++i) {
    posRange[i] =
        Vector4(l.points[static_cast<size_t>(i)].position, l.points[static_cast<size_t>(i)].range);
    colors[i] = l.points[static_cast<size_t>(i)].color;
  }
  if (n > 0) {
    glUniform4fv(lit["uPointPosRange[0]"], n, glm::value_ptr(posRange[0]));
    glUniform3fv(lit["uPointColor[0]"], n, glm::value_ptr(colors[0]));
  }
  SetVec3(lit["uAmbientSky"], Rgb(env.ambientSkyColor));
  SetVec3(lit["uAmbientGround"], Rgb(env.ambientGroundColor));
  SetVec3(lit["uHorizon"], Rgb(env.skyHorizonColor));
  glUniform1f(lit["uFogDistance"], env.fogDistance);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadedTex);
}

void GlRenderer::Impl::SetMaterial(gl::Program& lit, const Material& m) {
  SetVec4(lit["uColor"], m.color);
  SetVec3(lit["uEmission"], m.emission);
  glUniform1f(lit["uSmoothness"], m.smoothness);
  glUniform1f(lit["uShininess"], std::exp2(9.0f * m.smoothness + 2.0f));
  glUniform1f(lit["uMetallic"], m.metallic);
  glUniform1i(lit["uUnlit"], m.unlit ? 1 : 0);
  glUniform2f(lit["uPattern"], m.patternScale, m.patternStrength);
}

bool GlRenderer::Impl::DrawMeshWith(const PrimitiveMesh& mesh, const Matrix4& model) {
  const gl::GpuMesh& g = meshes.Get(mesh);
  if (g.indexCount == 0) return false;
  glBindVertexArray(g.vao);
  gl::InstanceBatches::BindSingle(model);
  glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
  return true;
}

int GlRenderer::Impl::DrawBatches(const gl::InstanceBatches& batches, bool materials) {
  int drawn = 0;
  bool culling = false;
  for (const gl::InstanceBatches::Batch& b : batches.batches()) {
    // The shadow pass takes its own, coarsest tessellation.
    const MeshDetail detail = !materials ? MeshDetail::Shadow
                              : b.coarse ? MeshDetail::Coarse
                                         : MeshDetail::Full;
    const gl::GpuMesh& g = meshes.Get(b.first->mesh, detail);
    if (g.indexCount == 0) continue;
    if (materials) {
      UseLit(*b.first->material, false);
    } else {
      const PrimitiveShape shape = b.first->mesh.shape;
      const bool closed = shape != PrimitiveShape::Plane && shape != PrimitiveShape::Quad;
      if (closed != culling) {
        culling = closed;
        if (closed)
          glEnable(GL_CULL_FACE);
        else
          glDisable(GL_CULL_FACE);
      }
    }
    glBindVertexArray(g.vao);
    batches.BindInstances(b);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    drawn += b.count;
  }
  return drawn;
}

GLuint GlRenderer::Impl::AtlasFor(const BakedFont& font) {
  auto it = atlases.find(font.id);
  if (it != atlases.end()) return it->second;
  const GLuint tex =
      gl::CreateTextureR8(font.atlasWidth, font.atlasHeight, font.atlas.data(), GL_CLAMP_TO_EDGE);
  atlases.emplace(font.id, tex);
  return tex;
}

// ---- the backend -----------------------------------------------------------

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(const GlRendererSettings& settings,
                                               std::string& error) {
  if (!glGetString(GL_VERSION)) {
    error = "no current OpenGL context";
    return nullptr;
  }
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->impl_->settings = settings;
  if (!r->impl_->Init(error)) return nullptr;
  return r;
}

RenderQuality GlRenderer::quality() const { return impl_->settings.quality; }
int GlRenderer::msaaSamples() const { return std::max(0, impl_->settings.msaaSamples); }

std::string GlRenderer::ContextDescription() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(version ? version : "?") + ", " + (renderer ? renderer : "?");
}

void GlRenderer::BeginFrame(const FrameDrawList& f) {
  Impl& m = *impl_;
  m.width = std::max(1, static_cast<int>(f.view.screenSize.x));
  m.height = std::max(1, static_cast<int>(f.view.screenSize.y));
  const int samples = m.settings.msaaSamples > 1 ? m.settings.msaaSamples : 0;
  if (samples) m.scene.Ensure(m.width, m.height, samples, true);
  m.direct = samples == 0 && m.settings.present && m.settings.quality == RenderQuality::Low &&
             m.windowHasDepth;
  if (!m.direct) m.resolve.Ensure(m.width, m.height, 0, samples == 0);
  m.viewProj = f.view.projection * f.view.view;
  m.frame = &f;
  ++m.frameCount;
  m.shadowsThisFrame = DrawsShadows(f);
  if (m.shadowsThisFrame) {
    // The first frame with shadows has no earlier map: it waits for its own.
    m.shadedTex = m.shadowTex[m.haveLastShadows ? 1 - m.shadowDrawn : m.shadowDrawn];
    m.shadedMatrix = m.haveLastShadows ? m.lastShadowMatrix : f.shadowMatrix;
    m.lastShadowMatrix = f.shadowMatrix;
  }

  // Stream this frame's particles and ribbons once; batches draw ranges of them.
  m.particleVerts.clear();
  for (const Billboard& b : f.billboards) {
    static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : kCorners)
      m.particleVerts.push_back({b.position, {c[0], c[1], b.size}, b.color});
  }
  if (!m.particleVerts.empty()) {
    m.particleBuf.Upload(m.particleVerts.data(), m.particleVerts.size() * sizeof(ParticleVertex));
    const size_t quads = f.billboards.size();
    if (m.quadIndices.size() < quads * 6) {
      m.quadIndices.clear();
      for (uint32_t q = 0; q < std::max<size_t>(quads, 256) * 2; ++q) {
        const uint32_t v = q * 4;
        m.quadIndices.insert(m.quadIndices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.quadIbo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(m.quadIndices.size() * sizeof(uint32_t)),
                   m.quadIndices.data(), GL_STATIC_DRAW);
    }
  }
  if (!f.ribbonVertices.empty())
    m.ribbonBuf.Upload(f.ribbonVertices.data(), f.ribbonVertices.size() * sizeof(RibbonVertex));
  glBindVertexArray(0);
}

void GlRenderer::BeginShadowPass(const FrameDrawList& f) {
  Impl& m = *impl_;
  // Starts the rasteriser on what the scene pass sent so far.
  glFlush();
  glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo[m.shadowDrawn]);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Closed shapes cast from their faces towards the sun only (the nearest
  // anyway), one-sided planes from both; the offset keeps lit faces from
  // shadowing themselves. The light's view does not mirror: outward faces
  // reach the map counter-clockwise.
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  m.programs.depth.Use();
  SetMat4(m.programs.depth["uLightViewProj"], f.shadowMatrix);
}

bool GlRenderer::DrawShadowCaster(const FrameDrawList&, const MeshDraw& d) {
  return impl_->DrawMeshWith(d.mesh, d.model);
}

int GlRenderer::DrawShadowCasters(const FrameDrawList& f) {
  Impl& m = *impl_;
  // A shadow texel spans centimetres: the shadow tessellation casts the same shadows.
  m.shadowBatches.Build(f.shadowCasters, true);
  return m.DrawBatches(m.shadowBatches, false);
}

int GlRenderer::DrawOpaqueMeshes(const FrameDrawList& f) {
  Impl& m = *impl_;
  // At low quality, meshes that cover only a few pixels take the coarse
  // tessellation: a software rasteriser shades vertices on the submitting thread.
  gl::InstanceBatches::CoarseTest small;
  if (m.settings.quality == RenderQuality::Low) {
    const float pixelsPerUnit = 0.5f * static_cast<float>(m.height) * f.view.projection[1][1];
    small = [pixelsPerUnit](const MeshDraw& d) {
      const Matrix4& w = d.model;
      const float scale = std::sqrt(std::max({glm::dot(Vector3(w[0]), Vector3(w[0])),
                                              glm::dot(Vector3(w[1]), Vector3(w[1])),
                                              glm::dot(Vector3(w[2]), Vector3(w[2]))}));
      return d.depth > 0.0f &&
             d.mesh.BoundingRadius() * scale * pixelsPerUnit < kCoarseBelowPixels * d.depth;
    };
  }
  m.opaqueBatches.Build(f.opaque, false, small);
  return m.DrawBatches(m.opaqueBatches, true);
}

bool GlRenderer::GroundFirst(const FrameDrawList& f) const {
  // Only with last frame's map to shade with; a tiling GPU would rather not
  // leave the scene's framebuffer and come back.
  const Impl& m = *impl_;
  return m.settings.quality == RenderQuality::Low && m.haveLastShadows && DrawsShadows(f);
}

void GlRenderer::BeginScenePass(const FrameDrawList& f) {
  Impl& m = *impl_;
  glBindFramebuffer(GL_FRAMEBUFFER, m.sceneFbo());
  const Vector4 clear = f.environment.skyHorizonColor;
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ResumeScenePass(f);
}

void GlRenderer::ResumeScenePass(const FrameDrawList&) {
  Impl& m = *impl_;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, m.sceneFbo());
  glViewport(0, 0, m.width, m.height);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The world is left-handed (x right, y up, z forward) and the eye matrix
  // mirrors it into GL's right-handed eye space, so outward faces (wound
  // counter-clockwise by the right-hand rule) reach the screen clockwise.
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m.noise.id());
  glActiveTexture(GL_TEXTURE0);
}

bool GlRenderer::DrawMesh(const FrameDrawList&, const MeshDraw& d, bool transparent) {
  Impl& m = *impl_;
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  }
  m.UseLit(*d.material, false);
  const bool drawn = m.DrawMeshWith(d.mesh, d.model);
  if (transparent) {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  return drawn;
}

bool GlRenderer::DrawGround(const FrameDrawList& f) {
  Impl& m = *impl_;
  Material ground;
  ground.color = f.environment.groundColor;
  ground.smoothness = 0.05f;
  ground.pattern = SurfacePattern::Noise;
  ground.patternScale = 2.5f;
  ground.patternStrength = 0.14f;
  m.UseLit(ground, true);
  // Far beyond the haze in every direction, following the eye.
  const Vector3 eye = f.view.position;
  const Matrix4 model = glm::translate(
      Matrix4(1.0f), Vector3(std::round(eye.x), f.environment.groundHeight, std::round(eye.z)));
  return m.DrawMeshWith(PrimitiveMesh{PrimitiveShape::Plane, Vector3(4000.0f, 0.0f, 4000.0f)},
                        model);
}

bool GlRenderer::DrawSky(const FrameDrawList& f) {
  Impl& m = *impl_;
  // A software rasteriser shades every sky pixel (about 2.5 ms a frame on two
  // threads): at low quality the horizon colour the frame is cleared to stands
  // in for it, and it counts as shown.
  if (m.settings.quality == RenderQuality::Low) return true;
  const Environment& env = f.environment;
  m.programs.sky.Use();
  SetMat4(m.programs.sky["uInvViewProj"], glm::inverse(m.viewProj));
  SetVec3(m.programs.sky["uEye"], f.view.position);
  SetVec3(m.programs.sky["uTop"], Rgb(env.skyTopColor));
  SetVec3(m.programs.sky["uHorizon"], Rgb(env.skyHorizonColor));
  SetVec3(m.programs.sky["uBottom"], Rgb(env.skyBottomColor));
  glUniform1i(m.programs.sky["uHasSun"], f.lights.hasSun ? 1 : 0);
  SetVec3(m.programs.sky["uSunDir"], f.lights.sunDirection);
  glDepthMask(GL_FALSE);
  glBindVertexArray(m.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  return true;
}

bool GlRenderer::DrawBillboards(const FrameDrawList& f, const BillboardBatch& b) {
  Impl& m = *impl_;
  if (b.count == 0) return false;
  // Eye right and up in world space: the first two rows of the view rotation.
  const Matrix4& v = f.view.view;
  m.programs.particle.Use();
  SetMat4(m.programs.particle["uViewProj"], m.viewProj);
  SetVec3(m.programs.particle["uRight"], Vector3(v[0][0], v[1][0], v[2][0]));
  SetVec3(m.programs.particle["uUp"], Vector3(v[0][1], v[1][1], v[2][1]));
  glUniform1i(m.programs.particle["uAdditive"], b.additive ? 1 : 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(m.particleBuf.vao());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(b.first) * 6 * sizeof(uint32_t)));
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  return true;
}

bool GlRenderer::DrawRibbon(const FrameDrawList&, const RibbonDraw& r) {
  Impl& m = *impl_;
  if (r.count < 4) return false;
  m.programs.ribbon.Use();
  SetMat4(m.programs.ribbon["uViewProj"], m.viewProj);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(m.ribbonBuf.vao());
  glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  return true;
}

void GlRenderer::BeginUiPass(const FrameDrawList& f) {
  Impl& m = *impl_;
  if (m.settings.msaaSamples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scene.fbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolve.fbo());
    glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m.frameFbo());
  glViewport(0, 0, m.width, m.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(m.emptyVao);
  const Vector2 screen(static_cast<float>(m.width), static_cast<float>(m.height));
  for (int shape = 0; shape < gl::Programs::kShapes; ++shape) {
    gl::Program& ui = m.programs.Shape(shape);
    ui.Use();
    glUniform2f(ui["uScreen"], screen.x, screen.y);
  }
  m.programs.solidRect.Use();
  glUniform2f(m.programs.solidRect["uScreen"], screen.x, screen.y);
  m.programs.text.Use();
  glUniform2f(m.programs.text["uScreen"], screen.x, screen.y);
  glUniform1i(m.programs.text["uAtlas"], 0);
  // Every glyph of the frame in one upload; each label draws its range.
  m.textVerts.clear();
  for (const UiGlyphQuad& g : f.ui.glyphs) {
    const float x0 = g.rect.x, y0 = g.rect.y, x1 = g.rect.x + g.rect.z, y1 = g.rect.y + g.rect.w;
    // Screen y grows upwards, atlas v downwards: the quad's top takes v0.
    const float quad[6][4] = {{x0, y0, g.uv.x, g.uv.w}, {x1, y0, g.uv.z, g.uv.w},
                              {x1, y1, g.uv.z, g.uv.y}, {x0, y0, g.uv.x, g.uv.w},
                              {x1, y1, g.uv.z, g.uv.y}, {x0, y1, g.uv.x, g.uv.y}};
    for (const auto& v : quad) m.textVerts.insert(m.textVerts.end(), v, v + 4);
  }
  if (!m.textVerts.empty())
    m.textBuf.Upload(m.textVerts.data(), m.textVerts.size() * sizeof(float));
}

bool GlRenderer::DrawUi(const FrameDrawList&, const UiDrawItem& item) {
  Impl& m = *impl_;
  if (item.kind == UiDrawItem::Kind::Shape) {
    glBindVertexArray(m.emptyVao);
    const Vector4& r = item.rect;
    const auto use = [&](gl::Program& ui) -> gl::Program& {
      ui.Use();
      SetVec4(ui["uRect"], r);
      SetVec4(ui["uColor"], item.color);
      glUniform1f(ui["uRadius"], item.cornerRadius);
      glUniform1f(ui["uFill"], item.fill);
      return ui;
    };
    // The area's location is looked up once per program, not once per strip.
    const auto cover = [](GLint area, float x0, float y0, float x1, float y1) {
      glUniform4f(area, x0, y0, x1, y1);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };
    if (SolidRect(item)) {
      cover(use(m.programs.solidRect)["uArea"], r.x, r.y, r.x + r.z, r.y + r.w);
      return true;
    }
    // One pixel of margin for the antialiased edge.
    const float x0 = r.x - 1.0f, y0 = r.y - 1.0f, x1 = r.x + r.z + 1.0f, y1 = r.y + r.w + 1.0f;
    const GLint edge = use(m.programs.Shape(static_cast<int>(item.shape)))["uArea"];
    const Vector4 in = SolidInside(item);
    if (in.z <= in.x) {
      cover(edge, x0, y0, x1, y1);
      return true;
    }
    // A big panel pays the edge maths only on its rim: four strips around a
    // plain fill, sharing edges so that no pixel is drawn twice.
    cover(edge, x0, y0, x1, in.y);
    cover(edge, x0, in.w, x1, y1);
    cover(edge, x0, in.y, in.x, in.w);
    cover(edge, in.z, in.y, x1, in.w);
    cover(use(m.programs.solidRect)["uArea"], in.x, in.y, in.z, in.w);
    return true;
  }
  if (!item.font || item.glyphCount == 0) return false;
  m.programs.text.Use();
  SetVec4(m.programs.text["uColor"], item.color);
  glUniform2f(m.programs.text["uOffset"], item.offset.x, item.offset.y);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.AtlasFor(*item.font));
  glBindVertexArray(m.textBuf.vao());
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(item.firstGlyph * 6),
               static_cast<GLsizei>(item.glyphCount * 6));
  return true;
}

void GlRenderer::EndFrame(const FrameDrawList&) {
  Impl& m = *impl_;
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  // A frame drawn into the window leaves nothing here to read back.
  m.haveFrame = !m.direct;
  m.haveLastShadows = m.shadowsThisFrame;
  if (m.shadowsThisFrame) m.shadowDrawn = 1 - m.shadowDrawn;
  if (!m.settings.present || m.direct) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolve.fbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::LastFrameOnlyInWindow() const { return impl_->direct; }

bool GlRenderer::SetPresenting(bool present) {
  return std::exchange(impl_->settings.present, present);
}

bool GlRenderer::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
  Impl& m = *impl_;
  if (!m.haveFrame) return false;
  width = m.width;
  height = m.height;
  gl::ReadRgbaTopDown(m.resolve.fbo(), width, height, rgba);
  // The frame is opaque whatever the blending left in alpha.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace sk
