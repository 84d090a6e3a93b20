#pragma once
// Walks an enemy root on the horizontal plane towards its target (the lost
// wall of its platform), turning smoothly and never tilting.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"
#include "platform/path/VertexPath.h"

namespace sk {

class ComponentRegistry;

class EnemyMove : public Component {
 public:
  /// World units per second (content).
  float speed = 0.0f;
  /// Share of the remaining turn covered per second (factor clamped to 1 per frame).
  float rotationSpeed = 60.0f;
  /// Content only; walking does not read it.
  EndOfPathInstruction end = EndOfPathInstruction::Stop;
  /// Content only; walking does not read it.
  TemplateRef pathTransformPrefab;
  /// The enemy walks while set.
  bool active = false;

  /// Walk towards t from the next frame on.
  void Activate(Transform* t);
  /// Sets the target and walks at once.
  void SetTarget(Transform* t);
  /// A vertex path through points in world space (no owning transform).
  static VertexPath GeneratePath(const std::vector<Vector3>& points, bool closedPath);

  Transform* target() const { return target_.Get(); }
  void Update() override;

 private:
  Routine StartCo(Ref<Transform> t);
  float dstTravelled_ = 0.0f;
  VertexPath vertexPath_;
  Ref<Transform> pathTransform_;
  Ref<Transform> target_;
};

void RegisterEnemyMove(ComponentRegistry& registry);

}  // namespace sk
