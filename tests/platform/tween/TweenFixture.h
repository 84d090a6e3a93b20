#pragma once
// A real world with its tween system, driven one 1/60 s frame at a time.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"

namespace sk::testing {

constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  /// Runs n frames of 1/60 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  Transform* NewTransform(const char* name = "t", const Vector3& pos = Vector3(0.0f)) {
    Transform* t = world.CreateGameObject(name)->transform();
    t->SetPosition(pos);
    return t;
  }
  /// A float tween over a plain variable.
  Tween FloatTo(float& v, float end, float duration, Object* target = nullptr) {
    return tw.To(
        target, [&v] { return v; }, [&v](float x) { v = x; }, end, duration);
  }

  World world;
  TweenSystem& tw = TweenSystem::Of(world);
};

}  // namespace sk::testing
