/*
 * Update waits for the key while the developer editor is open. The cut then goes from the arm's
 * MuscleLink to its puppet, removes the muscle there and ties the arm's joint to the test body.
 */
#include "devtools/Dismemberment.h"

#include "platform/core/DevEditor.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/ragdoll/Puppet.h"

namespace sk {

void Dismemberment::Update() {
  const Input* input = world().GetSystem<Input>();
  if (input && DevEditor::IsOpen() && input->GetKeyDown(Key::L)) DimemberLeftArm();
}

void Dismemberment::DimemberLeftArm() {
  GameObject* arm = leftArm.Get();
  if (!arm) return;
  auto* link = arm->GetComponent<MuscleLink>();
  Puppet* puppet = link ? link->puppet.Get() : nullptr;
  // The index comes from the link but is used on the puppet's list, so both ends are tested first.
  if (!puppet || link->muscleIndex < 0 ||
      link->muscleIndex >= static_cast<int>(puppet->muscles.size()))
    return;
  puppet->RemoveMuscleRecursive(puppet->muscles[static_cast<size_t>(link->muscleIndex)].joint.Get(),
                                true, true, MuscleRemoveMode::Numb);
  // Looked up after the removal, so a joint that the removal took away is not touched.
  if (auto* joint = arm->GetComponent<ConfigurableJoint>()) joint->connectedBody = cube.Get();
}

}  // namespace sk
