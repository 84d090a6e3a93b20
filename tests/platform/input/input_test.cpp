/*
 * Checks how queued pointer and key events become the state that game code reads during a frame. A
 * test queues events on ScriptedInput and then runs World::Frame; Input takes them in at the
 * frame's beginning and holds the result steady until the next one. PointerProbe samples that
 * state from inside Update and FixedUpdate, and the tests compare its records with the expected
 * ones. Events must therefore be queued before the frame that should show them.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"

namespace sk {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct PointerSample {
  bool held, down, up;
  bool operator==(const PointerSample&) const = default;
};

// Lets gtest print readable values when a comparison fails.
std::ostream& operator<<(std::ostream& os, const PointerSample& s) {
  return os << "{held " << s.held << ", down " << s.down << ", up " << s.up << "}";
}

// Reads the pointer as game code does, in Update and in every fixed step.
class PointerProbe : public Component {
 public:
  std::vector<PointerSample> perFrame;
  std::vector<PointerSample> perFixedStep;
  std::function<void()> onUpdate;

  void Update() override {
    // Sampled before onUpdate runs, so events queued by the callback cannot affect this frame's
    // record.
    perFrame.push_back(Sample());
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override { perFixedStep.push_back(Sample()); }

 private:
  PointerSample Sample() const {
    const Input* in = world().GetSystem<Input>();
    return {in->GetMouseButton(0), in->GetMouseButtonDown(0), in->GetMouseButtonUp(0)};
  }
};

// The World owns the system and the object, and Input owns the backend; the raw pointers are valid
// only while the Rig lives. Input is added before the probe, whose samples look it up in the
// world.
struct Rig {
  World world;
  Input* input;
  ScriptedInput* script;
  PointerProbe* probe;
  Rig() {
    input = world.AddSystem(std::make_unique<Input>());
    script = input->SetBackend(std::make_unique<ScriptedInput>());
    probe = world.CreateGameObject("probe")->AddComponent<PointerProbe>();
  }
};

using Gesture = std::function<void(ScriptedInput&)>;

struct LatchCase {
  std::string name;
  // Each entry leads to one frame, so expected needs the same number of samples.
  std::vector<Gesture> frames;  // what is queued before each frame
  std::vector<PointerSample> expected;
};

TEST(InputLatching, PointerStatePerFrame) {
  const Vector3 p(100, 200, 0);
  auto press = [p](ScriptedInput& s) { s.Press(p); };
  auto release = [](ScriptedInput& s) { s.Release(); };
  // Both events land in one frame, so held is already false when game code looks; only down and up
  // tell that a tap happened.
  auto tap = [p](ScriptedInput& s) {
    s.Press(p);
    s.Release();
  };
  auto idle = [](ScriptedInput&) {};
  auto releaseAndPress = [p](ScriptedInput& s) {
    s.Release();
    s.Press(p);
  };
  auto twoTaps = [p](ScriptedInput& s) {
    s.Press(p);
    s.Release();
    s.Press(p);
    s.Release();
  };
  // Samples read {held, down, up}. Held is the state after the frame's last event, while down and
  // up record whether such a change occurred at all. Releasing and pressing again therefore gives
  // all three true, and two taps look the same as one: {false, true, true}. Repeated downs and
  // stray ups change nothing, so they set no flag.
  const std::vector<LatchCase> cases = {
      {"press and release in one frame", {tap, idle}, {{false, true, true}, {false, false, false}}},
      {"press in one frame, release in the next",
       {press, release, idle},
       {{true, true, false}, {false, false, true}, {false, false, false}}},
      {"held across frames",
       {press, idle, idle, release},
       {{true, true, false}, {true, false, false}, {true, false, false}, {false, false, true}}},
      {"release and press again in one frame",
       {press, releaseAndPress, idle},
       {{true, true, false}, {true, true, true}, {true, false, false}}},
      {"two taps in one frame end released", {twoTaps}, {{false, true, true}}},
      {"a second down while held is not a new press",
       {press, press},
       {{true, true, false}, {true, false, false}}},
      {"a stray up with nothing held is not a release",
       {release, idle},
       {{false, false, false}, {false, false, false}}},
  };
  for (const LatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so a button left held by one cannot leak into the next.
    Rig rig;
    for (const Gesture& g : c.frames) {
      g(*rig.script);
      rig.world.Frame(kFrame);
    }
    EXPECT_EQ(rig.probe->perFrame, c.expected);
  }
}

TEST(InputLatching, FixedStepsSeeTheFramesState) {
  Rig rig;
  rig.script->Press(Vector3(1, 2, 0));
  // 0.05 s holds two steps of 0.02 s, with 0.01 s left over.
  rig.world.Frame(0.05f);  // two fixed steps in this frame
  ASSERT_EQ(rig.probe->perFixedStep.size(), 2u);
  // Down stays true in both steps, so code that counts presses in FixedUpdate would count this one
  // twice.
  for (const PointerSample& s : rig.probe->perFixedStep)
    EXPECT_EQ(s, (PointerSample{true, true, false}));
}

TEST(InputLatching, EventsQueuedDuringAFrameApplyAtTheNextFrameBegin) {
  Rig rig;
  int updates = 0;
  rig.probe->onUpdate = [&] {
    // Queues on the first Update only; otherwise the second frame would leave another event
    // pending.
    if (++updates == 1) rig.script->Press(Vector3(5, 6, 0));
  };
  rig.world.Frame(kFrame);
  EXPECT_FALSE(rig.input->GetMouseButton(0));
  // Still waiting after the frame has ended, as Input had taken its events before Update ran.
  EXPECT_EQ(rig.script->pending(), 1u);
  rig.world.Frame(kFrame);
  EXPECT_EQ(rig.probe->perFrame.back(), (PointerSample{true, true, false}));
  EXPECT_EQ(rig.input->mousePosition, Vector3(5, 6, 0));
}

TEST(InputLatching, OnlyThePrimaryButtonIsReported) {
  Rig rig;
  rig.script->Press(Vector3(0));
  rig.world.Frame(kFrame);
  EXPECT_TRUE(rig.input->GetMouseButton(0));
  // The primary button is held at this point, so these buttons must not simply mirror it; a
  // negative index also reads as not pressed.
  for (int b : {1, 2, -1}) {
    EXPECT_FALSE(rig.input->GetMouseButton(b));
    EXPECT_FALSE(rig.input->GetMouseButtonDown(b));
  }
}

TEST(InputPointer, PositionFollowsTheLastEventAndStays) {
  Rig rig;
  rig.script->MoveTo(Vector3(10, 10, 0));  // hovering moves the pointer too
  rig.world.Frame(kFrame);
  EXPECT_EQ(rig.input->mousePosition, Vector3(10, 10, 0));
  EXPECT_FALSE(rig.input->GetMouseButton(0));

  // Three events in one frame: the position after the last move wins, and the place of the press
  // is not kept.
  rig.script->Press(Vector3(20, 30, 0));
  rig.script->MoveTo(Vector3(25, 35, 0));
  rig.script->MoveTo(Vector3(40, 50, 0));
  rig.world.Frame(kFrame);
  EXPECT_EQ(rig.input->mousePosition, Vector3(40, 50, 0));

  rig.world.Frame(kFrame);  // no events: the pointer stays put
  EXPECT_EQ(rig.input->mousePosition, Vector3(40, 50, 0));

  // Release takes no position, so the pointer must stay at (40,50,0) from two frames earlier.
  rig.script->Release();  // lifts where the pointer last was
  rig.world.Frame(kFrame);
  EXPECT_TRUE(rig.input->GetMouseButtonUp(0));
  EXPECT_EQ(rig.input->mousePosition, Vector3(40, 50, 0));
}

TEST(InputKeys, KeyDownOnlyInTheFrameItWentDown) {
  Rig rig;
  const Key all[] = {Key::R, Key::S, Key::B, Key::N, Key::L, Key::Escape};
  for (Key pressed : all) {
    rig.script->TapKey(pressed);
    rig.world.Frame(kFrame);
    // Checks the other keys too, so a tap that marks the wrong key or several keys fails.
    for (Key k : all) EXPECT_EQ(rig.input->GetKeyDown(k), k == pressed) << static_cast<int>(k);
    // Nothing is queued for this frame, so the key's down state must clear by itself.
    rig.world.Frame(kFrame);
    EXPECT_FALSE(rig.input->GetKeyDown(pressed));
  }
  rig.script->TapKey(Key::B);
  rig.script->TapKey(Key::N);
  // B is queued twice around N: the repeat must neither cancel B nor hide N.
  rig.script->TapKey(Key::B);
  rig.world.Frame(kFrame);
  EXPECT_TRUE(rig.input->GetKeyDown(Key::B));
  EXPECT_TRUE(rig.input->GetKeyDown(Key::N));
  EXPECT_FALSE(rig.input->GetKeyDown(Key::S));
}

TEST(InputBackendless, NothingIsEverPressed) {
  World world;
  Input* input = world.AddSystem(std::make_unique<Input>());
  world.Frame(kFrame);
  EXPECT_FALSE(input->GetMouseButton(0));
  EXPECT_FALSE(input->GetKeyDown(Key::R));
  // With no backend set the lookup gives null, so callers must check it before use.
  EXPECT_EQ(input->backend<ScriptedInput>(), nullptr);
}

}  // namespace
}  // namespace sk
