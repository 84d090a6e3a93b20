#pragma once
// Draws of one mesh (and, for the scene, one material) gathered into a single
// instanced draw: a software rasteriser pays per draw call, and enemies are
// built from many equal bone segments.
#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/render/DrawList.h"

namespace sk::gl {

/// Attribute locations of the per-instance model matrix (four columns).
constexpr GLuint kInstanceModelAttrib = 2;

class InstanceBatches {
 public:
  struct Batch {
    const MeshDraw* first;  ///< its mesh and material stand for the whole batch
    GLsizei count;
    size_t offset;  ///< of its first matrix in the instance buffer, in bytes
    bool coarse;    ///< drawn with the coarse mesh
  };
  /// Which draws take the coarse mesh (null: none).
  using CoarseTest = std::function<bool(const MeshDraw&)>;

  ~InstanceBatches();
  /// Groups the draws by mesh (and material unless byMeshOnly), keeping each
  /// group's order and ordering the groups by their first member, and uploads
  /// every model matrix in batch order in one go.
  void Build(const std::vector<MeshDraw>& draws, bool byMeshOnly, const CoarseTest& coarse = {});
  const std::vector<Batch>& batches() const { return batches_; }
  /// Points the bound vertex array's instance attributes at a batch.
  void BindInstances(const Batch& b) const;
  /// One draw with no instance buffer: the model as constant attributes of
  /// the bound vertex array.
  static void BindSingle(const Matrix4& model);

 private:
  GLuint vbo_ = 0;
  size_t capacity_ = 0;
  std::vector<Batch> batches_;
  std::vector<Matrix4> models_;
  std::vector<uint32_t> order_, groupOf_;
  std::vector<bool> groupCoarse_;
  std::vector<uint32_t> groupCount_, groupStart_;
  struct Key {
    uint64_t mesh;
    const void* material;
    bool coarse;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>{}(k.mesh) ^ (std::hash<const void*>{}(k.material) << 1) ^
             (k.coarse ? 0x9E3779B97F4A7C15ull : 0);
    }
  };
  std::unordered_map<Key, uint32_t, KeyHash> groups_;
};

}  // namespace sk::gl
