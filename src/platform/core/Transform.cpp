/*
 * Keeps each object's local pose as the source of truth and derives world values from it on
 * demand. Setters write local fields, turning world input into the parent's space first, and then
 * call MarkDirty, which invalidates the whole subtree. Getters go through Refresh, which pulls the
 * parent chain up to date before composing this level, so a burst of writes costs no matrix work
 * until something reads. Hierarchy edits keep each transform either in its parent's child list or
 * in the world's root list.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"
#include "platform/core/World.h"

namespace sk {

namespace {
// One counter shared by all transforms: each bump gives a value not used before, so a follower
// need only compare for inequality.
uint64_t g_poseClock = 0;

Quaternion FromEuler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }

// a * b with glm's own sums, column by column ((a0*b0 + a1*b1) + a2*b2) + a3*b3,
// four rows at once: the same float operations, so the same bits, at a third
// of the instructions.
Matrix4 Mul(const Matrix4& a, const Matrix4& b) {
#if defined(__SSE__)
  const __m128 a0 = _mm_loadu_ps(&a[0][0]), a1 = _mm_loadu_ps(&a[1][0]);
  const __m128 a2 = _mm_loadu_ps(&a[2][0]), a3 = _mm_loadu_ps(&a[3][0]);
  Matrix4 r;
  // Column i of the result is the columns of a weighted by the four entries of column i of b.
  // Unaligned loads and stores are used because the matrix type need not be 16-byte aligned.
  for (int i = 0; i < 4; ++i) {
    const float* c = &b[i][0];
    __m128 sum = _mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(c[0])), _mm_mul_ps(a1, _mm_set1_ps(c[1])));
    sum = _mm_add_ps(sum, _mm_mul_ps(a2, _mm_set1_ps(c[2])));
    sum = _mm_add_ps(sum, _mm_mul_ps(a3, _mm_set1_ps(c[3])));
    _mm_storeu_ps(&r[i][0], sum);
  }
  return r;
#else
  return a * b;
#endif
}

#if defined(__SSE__)
// glm's cofactor inverse, its vector steps four lanes at once (same operations, same bits).
__m128 Cofactors(const Matrix4& m, int x, int y) {
  // (c2, c2, c1, c1) of row x times (c3, c3, c3, c2) of row y, less the crossed pair.
  const __m128 a = _mm_setr_ps(m[2][x], m[2][x], m[1][x], m[1][x]);
  const __m128 b = _mm_setr_ps(m[3][y], m[3][y], m[3][y], m[2][y]);
  const __m128 c = _mm_setr_ps(m[3][x], m[3][x], m[3][x], m[2][x]);
  const __m128 d = _mm_setr_ps(m[2][y], m[2][y], m[1][y], m[1][y]);
  return _mm_sub_ps(_mm_mul_ps(a, b), _mm_mul_ps(c, d));
}
#endif

// Lane i of each inv vector leaves out column i of m, and inv0 to inv3 leave out rows 0 to 3, so
// together they hold the sixteen cofactors before the division by the determinant.
Matrix4 Inverse(const Matrix4& m) {
#if defined(__SSE__)
  // One set of 2x2 minors for each of the six row pairs; every set is used by two of the inv
  // vectors below.
  const __m128 fac0 = Cofactors(m, 2, 3), fac1 = Cofactors(m, 1, 3), fac2 = Cofactors(m, 1, 2);
  const __m128 fac3 = Cofactors(m, 0, 3), fac4 = Cofactors(m, 0, 2), fac5 = Cofactors(m, 0, 1);
  const __m128 vec0 = _mm_setr_ps(m[1][0], m[0][0], m[0][0], m[0][0]);
  const __m128 vec1 = _mm_setr_ps(m[1][1], m[0][1], m[0][1], m[0][1]);
  const __m128 vec2 = _mm_setr_ps(m[1][2], m[0][2], m[0][2], m[0][2]);
  const __m128 vec3 = _mm_setr_ps(m[1][3], m[0][3], m[0][3], m[0][3]);
  auto term = [](__m128 va, __m128 fa, __m128 vb, __m128 fb, __m128 vc, __m128 fc) {
    return _mm_add_ps(_mm_sub_ps(_mm_mul_ps(va, fa), _mm_mul_ps(vb, fb)), _mm_mul_ps(vc, fc));
  };
  // The checkerboard signs of the cofactors; neighbouring columns start with opposite signs.
  const __m128 signA = _mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f);
  const __m128 signB = _mm_setr_ps(-1.0f, 1.0f, -1.0f, 1.0f);
  const __m128 inv0 = _mm_mul_ps(term(vec1, fac0, vec2, fac1, vec3, fac2), signA);
  const __m128 inv1 = _mm_mul_ps(term(vec0, fac0, vec2, fac3, vec3, fac4), signB);
  const __m128 inv2 = _mm_mul_ps(term(vec0, fac1, vec1, fac3, vec3, fac5), signA);
  const __m128 inv3 = _mm_mul_ps(term(vec0, fac2, vec1, fac4, vec2, fac5), signB);
  // Row 0 of the adjugate against column 0 of m: the determinant, summed as glm does.
  const __m128 row0 = _mm_unpacklo_ps(_mm_unpacklo_ps(inv0, inv2), _mm_unpacklo_ps(inv1, inv3));
  alignas(16) float dot[4];
  _mm_store_ps(dot, _mm_mul_ps(_mm_loadu_ps(&m[0][0]), row0));
  const float oneOverDeterminant = 1.0f / ((dot[0] + dot[1]) + (dot[2] + dot[3]));
  const __m128 k = _mm_set1_ps(oneOverDeterminant);
  Matrix4 r;
  _mm_storeu_ps(&r[0][0], _mm_mul_ps(inv0, k));
  _mm_storeu_ps(&r[1][0], _mm_mul_ps(inv1, k));
  _mm_storeu_ps(&r[2][0], _mm_mul_ps(inv2, k));
  _mm_storeu_ps(&r[3][0], _mm_mul_ps(inv3, k));
  return r;
#else
  return glm::inverse(m);
#endif
}
Vector3 ToEuler(const Quaternion& q) { return EulerAngles(q); }
}  // namespace

// World::RegisterComponent reads this flag and leaves transforms out of behaviours_, so the frame
// loop spends no time on them.
Transform::Transform() { frameCallbacks_ = false; }

void Transform::MarkDirty() {
  // Set even when already dirty, so that followers see every change and not just the first one
  // since the last read.
  version_ = ++g_poseClock;
  if (dirty_) {
    // Children may still be clean if they were read since; walk anyway when they exist.
    for (Transform* c : children_) c->MarkDirty();
    return;
  }
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::Refresh() const {
  if (!dirty_) return;
  // Translation times rotation times scale: a point is scaled first, then rotated, then moved.
  Matrix4 local =
      Mul(Mul(glm::translate(Matrix4(1.0f), localPosition_), glm::mat4_cast(localRotation_)),
          glm::scale(Matrix4(1.0f), localScale_));
  if (parent_) {
    // This call refreshes the parent first, and so on up to the nearest clean ancestor.
    world_ = Mul(parent_->localToWorldMatrix(), local);
    // Rotation is composed apart from the matrix, because scale in world_ would distort a rotation
    // extracted from it. Normalizing stops rounding from building up down a deep chain.
    worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
  inverseValid_ = false;
}

const Matrix4& Transform::localToWorldMatrix() const {
  Refresh();
  return world_;
}
Matrix4 Transform::worldToLocalMatrix() const {
  // Must come before the inverseValid_ test, since a refresh is what clears that flag.
  Refresh();
  if (!inverseValid_) {
    inverseWorld_ = Inverse(world_);
    inverseValid_ = true;
  }
  return inverseWorld_;
}

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }
Quaternion Transform::rotation() const {
  Refresh();
  return worldRotation_;
}
// Multiplies the local scales up to the root on each call, without a cache: a child scaled 3 under
// a parent scaled 2 gives 6.
Vector3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& r) {
  // Quaternions are stored at unit length, because mat4_cast would turn any other length into
  // unwanted scale.
  localRotation_ = glm::normalize(r);
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r) {
  localPosition_ = p;
  localRotation_ = glm::normalize(r);
  MarkDirty();
}

// With an unrotated parent at (10, 0, 0) scaled by 2, the world point (14, 0, 0) is stored as
// local (2, 0, 0).
void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkDirty();
}
void Transform::SetRotation(const Quaternion& r) {
  // World rotation is parent times local, so the parent's inverse goes on the left to solve for
  // local.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : glm::normalize(r);
  MarkDirty();
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(p);
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * r);
  } else {
    localPosition_ = p;
    localRotation_ = glm::normalize(r);
  }
  MarkDirty();
}

Vector3 Transform::eulerAngles() const { return ToEuler(rotation()); }
Vector3 Transform::localEulerAngles() const { return ToEuler(localRotation_); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(FromEuler(d)); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(FromEuler(d)); }

Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // Closer than about 1e-6 units there is no usable direction, and normalizing would divide by
  // almost zero; the rotation stays as it was.
  if (glm::dot(dir, dir) < 1e-12f) return;
  dir = glm::normalize(dir);
  Vector3 up = worldUp;
  // Within about 0.8 degrees of the up axis, either way, the sideways axis cannot be derived from
  // up, so +z stands in for it.
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vector3(0, 0, 1);
  // glm::quatLookAtLH gives +z forward, matching this engine's forward.
  SetRotation(glm::quatLookAtLH(dir, up));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
// Applies rotation alone, so the length of d survives any scale and position has no effect.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return glm::inverse(rotation()) * d;
}

// Does nothing when the parent is unchanged or when the move would make a loop, which would leave
// the upward walks without an end.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && (newParent == this || newParent->IsChildOf(this))) return;
  // The world pose has to be read before relinking; afterwards a refresh would use the new parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  World& w = world();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  } else {
    w.RemoveRoot(this);
  }
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    w.AddRoot(this);
  }
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      Vector3 ps = parent_->lossyScale();
      // Divides out the new parent's scale on each axis: world scale 6 under a parent scaled 2
      // becomes local 3. An axis where the parent's scale is zero takes the world value instead of
      // dividing by zero.
      localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // Needed even when the local values were kept, since the same local pose now means a different
  // world pose.
  MarkDirty();
  // The new ancestors may differ in active state from the old ones; a top-level object has none
  // above it to switch it off.
  gameObject()->RefreshActive(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

// Each SetParent call removes the entry from children_, so the loop takes from the back until the
// list is empty instead of iterating over it. The last child therefore reaches the root list
// first.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return -1;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// The walk starts at this transform, so a transform counts as a child of itself; null gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// Two children, one of which has a child of its own, give (1 + 1) + (1 + 0) = 3.
int Transform::CountDescendants() const {
  int n = 0;
  for (Transform* c : children_) n += 1 + c->CountDescendants();
  return n;
}

// Compares names only, so inactive children and those waiting to be destroyed are found too,
// unlike in World::Find.
Transform* Transform::Find(const std::string& childName) const {
  for (Transform* c : children_)
    if (c->gameObject()->name == childName) return c;
  return nullptr;
}

}  // namespace sk
