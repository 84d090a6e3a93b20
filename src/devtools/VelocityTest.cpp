/*
 * Collects B and N presses in frames and applies them in the physics step, where N is handled
 * after B and so wins when both are pending.
 */
#include "devtools/VelocityTest.h"

#include "platform/core/DevEditor.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

void VelocityTest::Update() {
  const Input* input = world().GetSystem<Input>();
  if (!input || !DevEditor::IsOpen()) return;
  pressedB_ = pressedB_ || input->GetKeyDown(Key::B);
  pressedN_ = pressedN_ || input->GetKeyDown(Key::N);
}

void VelocityTest::FixedUpdate() {
  Rigidbody* body = GetComponent<Rigidbody>();
  if (pressedB_) {
    if (body) body->SetVelocity(transform()->forward() * speed);
    Log::Info("PRESSED B");
  }
  if (pressedN_) {
    if (body) body->SetVelocity(Vector3(0.0f));
    Log::Info("PRESSED N");
  }
  // Cleared even when there is no body, so a press does not wait for one to appear.
  pressedB_ = pressedN_ = false;
}

}  // namespace sk
