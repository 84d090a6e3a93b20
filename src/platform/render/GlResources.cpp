/*
 * Creates the GL objects that drawing needs and frees most of them through owning classes, whose
 * destructors issue GL calls and so need the context still current. Program links two compiled
 * stages, while MeshCache and Target build on demand and reuse what they hold until the key or the
 * format differs. NoiseTexture computes its texels on the CPU and uploads them through
 * CreateTextureR8. StreamBuffer needs Create, then the caller's attribute layout, before Upload.
 * The free functions hand raw names to the caller, who must delete them. Many calls change the
 * current bindings, so callers should bind what they need afterwards.
 */
#include "platform/render/GlResources.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/GlShaders.h"

namespace sk::gl {

namespace {

// Returns a shader the caller must delete, or 0 with error filled in. On success error is left
// untouched, so Build judges by the returned name and not by the text.
GLuint Compile(GLenum stage, const char* body, bool es, const char* defines, const char* name,
               std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* src = gl_shaders::Versioned(body, es, defines);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // GL cuts a longer log to fit and ends it with a null; the zero fill keeps the string valid if
    // nothing is written.
    char log[2048] = {0};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A lattice value in 0..1, repeating every period cells.
float Lattice(int x, int y, int period, uint32_t seed) {
  // The second modulo brings negative cells into range: with period 16, -1 % 16 is -1, plus 16
  // gives 15. Cell 16 becomes 0, which is what makes opposite edges of the texture meet.
  const auto wrap = [period](int v) { return static_cast<uint32_t>(((v % period) + period) % period); };
  // Unsigned arithmetic wraps by definition, so the hash gives the same pattern on each platform.
  uint32_t h = wrap(x) * 374761393u + wrap(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits is the most a float holds exactly, so the top value divides to exactly 1.
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffffu);
}

// Blends the four lattice corners around the point, first along x and then along y. The result
// stays within 0..1 because the corners and weights do.
float ValueNoise(float u, float v, int period, uint32_t seed) {
  const float fu = std::floor(u), fv = std::floor(v);
  const int x = static_cast<int>(fu), y = static_cast<int>(fv);
  float tu = u - fu, tv = v - fv;
  // Smoothstep flattens the slope at cell borders, hiding the grid creases that a straight blend
  // would show; 0.25 becomes about 0.156.
  tu = tu * tu * (3.0f - 2.0f * tu);
  tv = tv * tv * (3.0f - 2.0f * tv);
  const auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
  return mix(mix(Lattice(x, y, period, seed), Lattice(x + 1, y, period, seed), tu),
             mix(Lattice(x, y + 1, period, seed), Lattice(x + 1, y + 1, period, seed), tu), tv);
}

}  // namespace

NoiseTexture::~NoiseTexture() {
  if (tex_) glDeleteTextures(1, &tex_);
}

void NoiseTexture::Create() {
  constexpr int kSize = 512;  // 32 texels a cell, 8 to a cell of the fine octave
  std::vector<uint8_t> texels(static_cast<size_t>(kSize) * kSize);
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) {
      // Samples at texel centres: i = 0 gives 0.0156 and i = 511 gives 15.984, so the step across
      // the repeat seam equals the step inside.
      const float u = (static_cast<float>(i) + 0.5f) * kCells / kSize;
      const float v = (static_cast<float>(j) + 0.5f) * kCells / kSize;
      // The weights add up to 1, keeping n in byte range. The fine octave's period must be kCells
      // * 4 because its coordinates span 64 cells; the shift by 11 moves its lattice off the
      // coarse one without breaking the wrap.
      const float n = ValueNoise(u, v, kCells, 1) * 0.6f +
                      ValueNoise(u * 4.0f + 11.0f, v * 4.0f + 11.0f, kCells * 4, 2) * 0.4f;
      texels[static_cast<size_t>(j) * kSize + static_cast<size_t>(i)] =
          static_cast<uint8_t>(std::lround(n * 255.0f));
    }
  tex_ = CreateTextureR8(kSize, kSize, texels.data(), GL_REPEAT);
}

// Both names are written even when the result is false, so the caller has them to delete either
// way. Framebuffer 0 is bound on return.
bool CreateShadowMap(int size, GLuint& texture, GLuint& framebuffer) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With compare mode on, a lookup returns the comparison result, and linear filtering blends
  // neighbouring results into a soft edge. LEQUAL passes when the reference depth is no farther
  // than the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so colour drawing and reading are switched off; desktop GL 3.3
  // would otherwise report the framebuffer incomplete.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

// The framebuffer must be single-sampled, since glReadPixels refuses multisampled ones. Leaves the
// read binding at 0 and the pack alignment at 1.
void ReadRgbaTopDown(GLuint framebuffer, int width, int height, std::vector<uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up; images run top-down.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from both ends in place. With height 5 it swaps 0 with 4 and 1 with 3, and the
  // middle row stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

GLuint CreateTextureR8(int width, int height, const uint8_t* texels, GLint wrap) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Rows are tightly packed: at width 5 the default alignment of 4 would step 8 bytes a row and
  // skew the image. The default is put back after the upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Only level 0 exists, and the default minifying filter expects mipmaps, which would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return tex;
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::Build(const char* name, const char* vertexBody, const char* fragmentBody, bool es,
                    std::string& error, const char* defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, es, defines, name, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, es, defines, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here and live on until the program goes, so this
  // covers a failed link too.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    error = std::string(name) + " program: " + log;
    return false;
  }
  return true;
}

// Needs a successful Build first. A missing uniform's -1 is cached as well, and glUniform calls
// silently ignore that location.
GLint Program::operator[](const char* uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  const GLint loc = glGetUniformLocation(id_, uniform);
  locations_.emplace(uniform, loc);
  return loc;
}

MeshCache::~MeshCache() {
  for (auto& cache : caches_)
    for (auto& [key, m] : cache) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
}

// The returned reference stays valid as later meshes are added, because unordered_map does not
// move its elements when it rehashes. Leaves vertex array 0 bound after an upload, but does not
// touch the binding on a hit.
const GpuMesh& MeshCache::Get(const PrimitiveMesh& mesh, MeshDetail detail) {
  auto& cache = caches_[static_cast<size_t>(detail)];
  const uint64_t key = PrimitiveKey(mesh);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const MeshData data = BuildPrimitive(mesh, detail);
  GpuMesh g;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glGenBuffers(1, &g.ibo);
  // The vertex array records this binding, so it must be made while g.vao is bound and the array
  // unbound before another index buffer is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
               GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(data.indices.size());
  glBindVertexArray(0);
  return cache.emplace(key, g).first->second;
}

Target::~Target() { Release(); }

// Zeroing the names makes a repeated call harmless and forces Ensure to allocate again.
void Target::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorIsTexture_)
    glDeleteTextures(1, &color_);
  else if (color_)
    glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
}

// A reallocation leaves the new framebuffer bound, while the early return leaves the binding
// alone, so callers must bind fbo() themselves.
bool Target::Ensure(int width, int height, int samples, bool depth) {
  if (fbo_ && width == width_ && height == height_ && samples == samples_ && depth == hasDepth_)
    return true;
  // Must run before colorIsTexture_ is rewritten, as that flag picks the delete call for the old
  // colour attachment.
  Release();
  width_ = width;
  height_ = height;
  samples_ = samples;
  hasDepth_ = depth;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  colorIsTexture_ = samples <= 1;
  if (colorIsTexture_) {
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  } else {
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  }
  if (depth) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Colour and depth must have matching sample counts for the framebuffer to be complete.
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                       height);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

StreamBuffer::~StreamBuffer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Leaves both objects bound so that the caller's attribute pointers are recorded against this
// buffer.
void StreamBuffer::Create() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

// Replaces the whole contents and leaves the vertex array bound for drawing. The buffer name never
// changes, so the recorded layout survives growth.
void StreamBuffer::Upload(const void* data, size_t bytes) {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  if (bytes > capacity_) {
    // At least doubles, so slowly rising sizes rarely grow the store: from 1000 bytes, a request
    // for 1200 gives 2000 and one for 5000 gives 5000.
    capacity_ = std::max<size_t>(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  // Orphaning each frame keeps the driver from waiting on the last draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace sk::gl
