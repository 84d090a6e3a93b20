#pragma once
// Position, rotation and scale of a GameObject, relative to its parent.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Types.h"

namespace sk {

/// Every GameObject has exactly one; it cannot be removed.
/// World values are cached and recomputed after a local change above them.
class Transform : public Component {
 public:
  Transform();

  Transform* parent() const { return parent_; }
  /// Re-parents; keeps the world pose when worldPositionStays (the default).
  /// Null detaches to the top level. Re-parenting below a descendant is refused.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  /// Detaches every child to the top level, keeping their world poses.
  void DetachChildren();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& children() const { return children_; }
  /// Index among the parent's children (or among top-level objects: -1).
  int GetSiblingIndex() const;
  /// The top of this hierarchy.
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;
  /// Number of objects below this one, at any depth.
  int CountDescendants() const;
  /// First direct child of that name, or null.
  Transform* Find(const std::string& childName) const;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& r);
  void SetLocalScale(const Vector3& s);
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r);

  Vector3 position() const;
  Quaternion rotation() const;
  /// World scale, ignoring any skew from rotated non-uniform parents.
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& r);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& r);

  /// Euler angles in degrees (applied z, then x, then y).
  Vector3 eulerAngles() const;
  Vector3 localEulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  void SetLocalEulerAngles(const Vector3& degrees);

  Vector3 right() const;    ///< world +x of this object
  Vector3 up() const;       ///< world +y
  Vector3 forward() const;  ///< world +z
  /// Rotates so that forward points at the target, with world up.
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
  void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const;
  Vector3 InverseTransformDirection(const Vector3& world) const;
  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;

  /// Bumped on every pose change of this transform or a parent; lets
  /// followers (physics, renderers) skip unchanged objects.
  uint64_t poseVersion() const { return version_; }

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void Refresh() const;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};
  mutable Matrix4 world_{1.0f};
  mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool dirty_ = true;
  // The inverse of world_, made on first use after each refresh.
  mutable Matrix4 inverseWorld_{1.0f};
  mutable bool inverseValid_ = false;
  uint64_t version_ = 0;
};

}  // namespace sk
