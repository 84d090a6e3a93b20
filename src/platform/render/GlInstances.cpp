/*
 * Sorts a draw list into batches that share a mesh and uploads their model matrices into one
 * buffer, so that a batch costs a single instanced draw. Build must run first; the caller then
 * walks the batches, binds a vertex array and calls BindInstances before drawing. The scratch
 * vectors are members so that their memory is reused from pass to pass.
 */
#include "platform/render/GlInstances.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/PrimitiveMesh.h"

namespace sk::gl {

InstanceBatches::~InstanceBatches() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
}

void InstanceBatches::Build(const std::vector<MeshDraw>& draws, bool byMeshOnly,
                            const CoarseTest& coarse) {
  batches_.clear();
  groups_.clear();
  groupOf_.resize(draws.size());
  groupCount_.clear();
  groupCoarse_.clear();
  for (size_t i = 0; i < draws.size(); ++i) {
    const bool c = coarse && coarse(draws[i]);
    // The coarse flag is part of the key because a batch is drawn with one tessellation: near and
    // far draws of the same mesh must not mix.
    const Key key{PrimitiveKey(draws[i].mesh), byMeshOnly ? nullptr : draws[i].material, c};
    auto [it, fresh] = groups_.try_emplace(key, static_cast<uint32_t>(groupCount_.size()));
    if (fresh) {
      groupCount_.push_back(0);
      groupCoarse_.push_back(c);
    }
    groupOf_[i] = it->second;
    ++groupCount_[it->second];
  }
  // A stable bucket sort: groups in order of their first draw, draws in list order.
  groupStart_.assign(groupCount_.size(), 0);
  for (size_t g = 1; g < groupCount_.size(); ++g)
    groupStart_[g] = groupStart_[g - 1] + groupCount_[g - 1];
  order_.resize(draws.size());
  std::vector<uint32_t>& next = groupCount_;  // reused as the fill cursor
  // Counts of 2 and 1 give starts 0 and 2; once filled, the cursors stand at 2 and 3, each group's
  // end, which the batch loop reads.
  for (size_t g = 0; g < next.size(); ++g) next[g] = groupStart_[g];
  for (size_t i = 0; i < draws.size(); ++i) order_[next[groupOf_[i]]++] = static_cast<uint32_t>(i);
  models_.resize(draws.size());
  for (size_t k = 0; k < order_.size(); ++k) models_[k] = draws[order_[k]].model;
  for (size_t g = 0; g < groupStart_.size(); ++g) {
    const uint32_t begin = groupStart_[g], end = next[g];
    // The batch points into the caller's vector, which must stay alive and unchanged until the
    // batches are drawn.
    batches_.push_back({&draws[order_[begin]], static_cast<GLsizei>(end - begin),
                        static_cast<size_t>(begin) * sizeof(Matrix4), groupCoarse_[g]});
  }
  if (models_.empty()) return;
  if (!vbo_) glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = models_.size() * sizeof(Matrix4);
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  // Orphaned each time, so the driver need not wait for the last pass's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), models_.data());
}

void InstanceBatches::BindInstances(const Batch& b) const {
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  for (GLuint c = 0; c < 4; ++c) {
    const GLuint a = kInstanceModelAttrib + c;
    glEnableVertexAttribArray(a);
    // The batch's start is baked into the pointers, 16 bytes further per column, so this must be
    // repeated for each batch.
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                          reinterpret_cast<void*>(b.offset + c * sizeof(Vector4)));
    glVertexAttribDivisor(a, 1);
  }
}

void InstanceBatches::BindSingle(const Matrix4& model) {
  for (GLuint c = 0; c < 4; ++c) {
    const GLuint a = kInstanceModelAttrib + c;
    // The constant value counts only while the array is disabled, and an earlier BindInstances may
    // have left it enabled on this vertex array.
    glDisableVertexAttribArray(a);
    glVertexAttrib4fv(a, glm::value_ptr(model[static_cast<int>(c)]));
  }
}

}  // namespace sk::gl
