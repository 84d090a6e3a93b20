#pragma once
// GL objects the renderer keeps: programs, primitive meshes by shape and
// size, render targets and streamed vertex buffers. Internal to render/.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/PrimitiveMesh.h"

namespace sk::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  /// Compiles and links (with #define lines before the body); false with
  /// the compiler's log in error.
  bool Build(const char* name, const char* vertexBody, const char* fragmentBody, bool es,
             std::string& error, const char* defines = "");
  void Use() const { glUseProgram(id_); }
  /// Uniform location, looked up once per name.
  GLint operator[](const char* uniform);
  /// The frame whose shared uniforms the program holds (the renderer's count).
  uint64_t frame = 0;

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

/// One uploaded mesh per primitive shape and size; built on first use.
class MeshCache {
 public:
  ~MeshCache();
  const GpuMesh& Get(const PrimitiveMesh& mesh, MeshDetail detail = MeshDetail::Full);
  size_t size() const { return caches_[0].size(); }

 private:
  std::unordered_map<uint64_t, GpuMesh> caches_[3];  // by MeshDetail
};

/// A framebuffer with a colour and a depth attachment (renderbuffers when
/// multisampled, a colour texture otherwise).
class Target {
 public:
  ~Target();
  /// (Re)allocates when the size or sample count changed; false when incomplete.
  bool Ensure(int width, int height, int samples, bool depth);
  GLuint fbo() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Release();
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  bool colorIsTexture_ = false;
  int width_ = 0, height_ = 0, samples_ = -1;
  bool hasDepth_ = false;
};

/// A depth texture of size x size compared in lookups (sampler2DShadow,
/// filtered), 16 bits: a step is millimetres over the sun's depth range, far
/// below the lookup's bias, and half the bytes to clear and read each frame;
/// and its framebuffer. False when the framebuffer is incomplete.
bool CreateShadowMap(int size, GLuint& texture, GLuint& framebuffer);

/// The framebuffer's colour as RGBA8 rows from the top.
void ReadRgbaTopDown(GLuint framebuffer, int width, int height, std::vector<uint8_t>& rgba);

/// A single-channel 8-bit texture, filtered, with the given wrap mode
/// (GL_CLAMP_TO_EDGE or GL_REPEAT); rows tightly packed.
GLuint CreateTextureR8(int width, int height, const uint8_t* texels, GLint wrap);

/// The lit shader's noise pattern baked into a repeating single-channel
/// texture: two octaves of smooth value noise, the second four times as
/// fine, kCells cells to a side. One filtered read costs a software
/// rasteriser far less than the eight hashed lattice values it replaces.
class NoiseTexture {
 public:
  static constexpr int kCells = 16;
  ~NoiseTexture();
  void Create();
  GLuint id() const { return tex_; }

 private:
  GLuint tex_ = 0;
};

/// A vertex buffer refilled every frame, with its vertex array.
class StreamBuffer {
 public:
  ~StreamBuffer();
  /// Makes the objects; layout is set by the caller while bound.
  void Create();
  /// Binds the vertex array and uploads bytes, growing the store as needed.
  void Upload(const void* data, size_t bytes);
  GLuint vao() const { return vao_; }

 private:
  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
};

}  // namespace sk::gl
