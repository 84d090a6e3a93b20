// The developer's L key (in --dev only): the left arm of a ragdoll loses its
// muscles, hangs limp, and is fastened to a test body.
#include "devtools/Dismemberment.h"

#include <gtest/gtest.h>

#include "enemy_rig.h"
#include "platform/core/DevEditor.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"

using namespace sk;
using namespace enemytest;

namespace {

bool ArmRemoved(const EnemyHandle& e) {
  // Muscles other than these three are passed over, so the result turns true only when each arm
  // muscle the puppet has is flagged removed; a puppet with none of the three names would also
  // count as removed.
  for (const Muscle& m : e.puppet->muscles)
    if (m.name == "Arm.L" || m.name == "ForeArm.L" || m.name == "Hand.L")
      if (!m.removed) return false;
  return true;
}

TEST(Dismemberment, TheLKeyCutsTheLeftArmInsideTheEditorOnly) {
  EnemyRig rig;
  ScriptedInput* input =
      rig.world.AddSystem(std::make_unique<Input>())->SetBackend(std::make_unique<ScriptedInput>());
  EnemyHandle e = rig.AddEnemy(Vector3(0, 0, 5));
  GameObject* cubeObj = rig.world.CreateGameObject("Cube");
  cubeObj->transform()->SetPosition(Vector3(-1, 1, 5));
  auto* cube = cubeObj->AddComponent<Rigidbody>();
  cube->isKinematic = true;
  auto* tool = rig.world.CreateGameObject("Tool")->AddComponent<Dismemberment>();
  tool->leftArm = e.Bone("Arm.L");
  tool->cube = cube;
  // Fetched before either key tap, so both checks look at the same joint and see only its
  // connectedBody change.
  auto* joint = e.Bone("Arm.L")->GetComponent<ConfigurableJoint>();
  ASSERT_NE(joint, nullptr);
  rig.Frames(5);

  // The tap without an editor has to come first, because the scope opened further down lasts until
  // the test returns.
  input->TapKey(Key::L);
  rig.Frames(2);
  EXPECT_FALSE(ArmRemoved(e)) << "no editor, no cut";
  EXPECT_NE(joint->connectedBody.Get(), cube);

  DevEditor::Scope editor([] { return Vector2(720, 1280); });
  input->TapKey(Key::L);
  rig.Frames(2);
  EXPECT_TRUE(ArmRemoved(e));
  EXPECT_EQ(joint->connectedBody.Get(), cube);
  // Two muscles outside the left arm show that the cut stops at the shoulder.
  for (const Muscle& m : e.puppet->muscles)
    if (m.name == "Arm.R" || m.name == "Head") {
      EXPECT_FALSE(m.removed) << m.name;
    }
}

}  // namespace
