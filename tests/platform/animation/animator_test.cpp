// The animation state machine on real bones in a real world loop.
#include "platform/animation/Animator.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/World.h"

using namespace sk;

namespace {

// A rotation key is a time in seconds followed by degrees about x, y and z. Idle moves only the
// arm and walk only the leg, so the tests can tell which clip is driving the bones. OneArm reuses
// the walk clip under another state name.
const char* kController = R"({
  "parameters": {"walk": "trigger", "idle": "trigger", "lostLeftArm": "trigger", "armCount": "int"},
  "clips": {
    "idle": {"length": 1.0, "loop": true, "bones": {"Arm": {"rot": [[0, 0, 0, 0], [0.5, 0, 0, 90]]}}},
    "walk": {"length": 1.0, "loop": true, "bones": {"Leg": {"rot": [[0, 40, 0, 0], [1.0, 40, 0, 0]]}}},
    "limp": {"length": 0.5, "loop": false, "bones": {"Arm": {"rot": [[0, 0, 0, 0], [0.5, 0, 0, -90]]}}}
  },
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "Walk", "clip": "walk"},
             {"name": "Limp", "clip": "limp"}, {"name": "OneArm", "clip": "walk"}],
  "transitions": [
    {"from": "Idle", "to": "Walk", "trigger": "walk", "duration": 0},
    {"from": "Any", "to": "Idle", "trigger": "idle", "duration": 0},
    {"from": "Any", "to": "Limp", "trigger": "lostLeftArm", "duration": 0},
    {"from": "Limp", "to": "OneArm", "exitTime": 1.0, "conditions": [{"int": "armCount", "equals": 1}], "duration": 0}
  ]
})";

// A character with two bones and an animator, in a world of its own; the pointers are valid while
// the rig lives.
struct Rig {
  explicit Rig(const std::string& json = kController);
  World world;
  GameObject* character;
  Transform* arm;
  Transform* leg;
  Animator* anim;
  // glm::roll is the turn about z, the axis on which the idle and limp clips move the arm.
  float ArmZ() const { return glm::degrees(glm::roll(arm->localRotation())); }
};

// The bone objects carry the names that the clips use. The armature sits between them and the
// character, so they are not its direct children.
Rig::Rig(const std::string& json) {
  character = world.CreateGameObject("Character");
  auto* armature = world.CreateGameObject("Armature", character->transform());
  arm = world.CreateGameObject("Arm", armature->transform())->transform();
  leg = world.CreateGameObject("Leg", armature->transform())->transform();
  std::string error;
  auto controller = AnimatorController::FromJson(nlohmann::json::parse(json), ".", "test", error);
  // A fatal assertion cannot be used in a constructor, so a refused controller is recorded as a
  // failure and the code goes on.
  EXPECT_TRUE(controller) << error;
  // Built by hand instead of with AddComponent, so that the controller is already in place when
  // the component is attached.
  auto a = std::make_unique<Animator>();
  a->controller = controller;
  anim = static_cast<Animator*>(character->AttachComponent(std::move(a)));
}

}  // namespace

TEST(Animator, PlaysDefaultStateAndInterpolatesKeys) {
  Rig rig;
  EXPECT_EQ(rig.anim->currentStateName(), "Idle");
  // 0.25 s is half of the way to the key at 0.5 s.
  rig.world.Run(0.25f);
  EXPECT_NEAR(rig.ArmZ(), 45.0f, 2.0f);  // halfway between 0 and 90 degrees about z
}

TEST(Animator, TriggersSwitchStatesAndAreConsumed) {
  Rig rig;
  rig.world.Frame(1 / 60.0f);
  rig.anim->SetTrigger("walk");
  rig.world.Frame(1 / 60.0f);
  EXPECT_EQ(rig.anim->currentStateName(), "Walk");
  EXPECT_FALSE(rig.anim->IsTriggerSet("walk"));
  // Both walk keys hold 40 degrees about x, so the expected angle does not depend on how far the
  // clip has played.
  EXPECT_NEAR(glm::degrees(glm::pitch(rig.leg->localRotation())), 40.0f, 0.5f);
  // Bones the new state does not key go back to their rest pose.
  EXPECT_NEAR(rig.ArmZ(), 0.0f, 0.5f);
  // A trigger no transition of the current state uses stays set.
  rig.anim->SetTrigger("walk");
  // No transition out of Walk listens to this trigger, so nothing consumes it.
  rig.world.Frame(1 / 60.0f);
  EXPECT_TRUE(rig.anim->IsTriggerSet("walk"));
}

TEST(Animator, IntConditionsAndExitTimeGateTransitions) {
  Rig rig;
  rig.anim->SetTrigger("lostLeftArm");
  rig.world.Frame(1 / 60.0f);
  EXPECT_EQ(rig.anim->currentStateName(), "Limp");
  // The limp clip lasts 0.5 s, so exit time 1.0 is reached; the transition needs the integer
  // condition as well.
  rig.world.Run(0.6f);  // past the clip's end, but armCount is 0
  EXPECT_EQ(rig.anim->currentStateName(), "Limp");
  // The exit time stays fulfilled after the clip has ended, so setting the integer is enough for
  // the next frame to switch.
  rig.anim->SetInteger("armCount", 1);
  rig.world.Frame(1 / 60.0f);
  EXPECT_EQ(rig.anim->currentStateName(), "OneArm");
  // Unlike a trigger, an integer is not used up by the transition that tests it.
  EXPECT_EQ(rig.anim->GetInteger("armCount"), 1);
}

TEST(Animator, PlayCurrentStateFromNormalisedTime) {
  Rig rig;
  // State 0 with layer -1 stands for the state already running; only its time changes, and at
  // once, before any frame.
  rig.anim->Play(0, -1, 0.5f);
  EXPECT_NEAR(rig.anim->normalizedTime(), 0.5f, 1e-6f);
  // This frame carries the arm slightly past the key at 0.5 s: 90 - 90 * (1/60) / 0.5 = 87
  // degrees.
  rig.world.Frame(1 / 60.0f);
  EXPECT_EQ(rig.anim->currentStateName(), "Idle");
  // At 0.5 s of a 1 s loop the arm key is 90; it then blends back to 0 at the loop end.
  EXPECT_NEAR(rig.ArmZ(), 90.0f - 90.0f * (1 / 60.0f) / 0.5f, 2.0f);
}

TEST(Animator, BlockedBonesAreLeftAlone) {
  Rig rig;
  rig.world.Run(0.1f);
  rig.anim->BlockBone(rig.arm);
  // Idle keys this bone, so without the block the following frames would overwrite the rotation
  // set here.
  rig.arm->SetLocalRotation(glm::angleAxis(glm::radians(-30.0f), Vector3(0, 0, 1)));
  rig.world.Run(0.3f);
  EXPECT_NEAR(rig.ArmZ(), -30.0f, 0.01f);
}

TEST(Animator, MalformedControllersAreRefusedWithTheirPath) {
  // Each document has one fault, and expect is the JSON path the error must contain. In the last
  // case the key lies at 2 s in a clip of 1 s.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"states": []})", "/parameters"},
      {R"({"parameters": {"a": "float"}, "states": [{"name": "S"}]})", "/parameters/a"},
      {R"({"parameters": {}, "states": [{"name": "S", "clip": "nope"}]})", "/states/0/clip"},
      {R"({"parameters": {}, "states": [{"name": "S"}], "transitions": [{"from": "S", "to": "X", "exitTime": 1}]})",
       "/transitions/0/to"},
      {R"({"parameters": {"n": "int"}, "states": [{"name": "S"}], "transitions": [{"from": "S", "to": "S", "trigger": "n"}]})",
       "/transitions/0/trigger"},
      {R"({"parameters": {}, "clips": {"c": {"length": 1, "bones": {"A": {"rot": [[2, 0, 0, 0]]}}}}, "states": [{"name": "S", "clip": "c"}]})",
       "/clips/c"},
  };
  for (const auto& c : cases) {
    std::string error;
    // A refusal gives back no controller and fills error, starting with the name passed as the
    // fourth argument.
    auto ctl = AnimatorController::FromJson(nlohmann::json::parse(c.json), ".", "bad.json", error);
    EXPECT_FALSE(ctl) << c.json;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
  }
}

TEST(Animator, AnyStateTransitionThatMayNotReenterLeavesTheRunningStateAlone) {
  std::string json = kController;
  const std::string from = R"("to": "Idle", "trigger": "idle", "duration": 0})";
  // The text must match the controller above exactly, spacing included; otherwise find returns
  // npos and replace throws.
  json.replace(json.find(from), from.size(),
               R"("to": "Idle", "trigger": "idle", "duration": 0, "canTransitionToSelf": false})");
  for (bool mayReenter : {true, false}) {
    SCOPED_TRACE(mayReenter);
    Rig rig(mayReenter ? std::string(kController) : json);
    // The clip lasts 1 s, so normalised time equals seconds. Starting at 0.3, two frames of 0.1 s
    // give 0.5 if the state is left alone, while re-entering it sets the time back to 0.
    rig.anim->Play("Idle", 0.3f);
    rig.world.Frame(0.1f);
    rig.anim->SetTrigger("idle");
    rig.world.Frame(0.1f);
    EXPECT_FALSE(rig.anim->IsTriggerSet("idle")) << "used up either way";
    EXPECT_NEAR(rig.anim->normalizedTime(), mayReenter ? 0.0f : 0.5f, 1e-4f);
    // The way back from another state is unchanged.
    rig.anim->SetTrigger("walk");
    rig.world.Frame(0.1f);
    ASSERT_EQ(rig.anim->currentStateName(), "Walk");
    rig.world.Frame(0.2f);
    rig.anim->SetTrigger("idle");
    // Coming from Walk this is no transition to self, so both variants must enter Idle at time 0.
    rig.world.Frame(0.1f);
    EXPECT_EQ(rig.anim->currentStateName(), "Idle");
    EXPECT_NEAR(rig.anim->normalizedTime(), 0.0f, 1e-4f);
    // A later walk trigger still leaves Idle: no stale idle trigger pulls it back.
    rig.anim->SetTrigger("walk");
    // The first frame takes the transition to Walk; the second gives a leftover idle trigger the
    // chance to show itself.
    rig.world.Frame(0.1f);
    rig.world.Frame(0.1f);
    EXPECT_EQ(rig.anim->currentStateName(), "Walk");
  }
}
