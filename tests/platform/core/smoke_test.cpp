/*
 * Checks that a Ref turns false after its object is destroyed and a frame runs.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"

TEST(WorldSmoke, CreatesAndFreesObjects) {
  sk::World world;
  sk::GameObject* go = world.CreateGameObject("a");
  sk::Ref<sk::GameObject> ref(go);
  EXPECT_TRUE(ref);
  world.Destroy(go);
  world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(ref);
}
