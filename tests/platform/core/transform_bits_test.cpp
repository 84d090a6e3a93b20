// World matrices and their inverses are worked out with hand-vectorised steps; they must be
// bit for bit what glm's own product and inverse give, or the game would play differently.
#include <gtest/gtest.h>

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include "platform/core/World.h"

using namespace sk;

namespace {

Matrix4 GlmLocal(const Transform* t) {
  return glm::translate(Matrix4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
         glm::scale(Matrix4(1.0f), t->localScale());
}

bool SameBits(const Matrix4& a, const Matrix4& b) {
  return std::memcmp(&a, &b, sizeof(Matrix4)) == 0;
}

TEST(TransformBits, WorldMatricesAndInversesEqualGlmsBitForBit) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> coord(-50.0f, 50.0f), unit(-1.0f, 1.0f), size(0.2f, 3.0f);
  // Zeros of both signs, and exact values, are where a shortcut would show.
  const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, -1e-30f};
  auto pick = [&](std::uniform_real_distribution<float>& d) {
    return rng() % 4 == 0 ? special[rng() % 6] : d(rng);
  };
  World world;
  for (int chain = 0; chain < 200; ++chain) {
    std::vector<Transform*> ts;
    Transform* parent = nullptr;
    for (int depth = 0; depth < 5; ++depth) {
      Transform* t = world.CreateGameObject("t", parent)->transform();
      Quaternion q(pick(unit), pick(unit), pick(unit), pick(unit));
      if (glm::dot(q, q) < 1e-6f) q = Quaternion(1, 0, 0, 0);
      t->SetLocalPositionAndRotation(Vector3(pick(coord), pick(coord), pick(coord)), q);
      t->SetLocalScale(Vector3(pick(size), pick(size), pick(size)));
      ts.push_back(t);
      parent = t;
    }
    Matrix4 expected(1.0f);
    for (size_t i = 0; i < ts.size(); ++i) {
      expected = i == 0 ? GlmLocal(ts[i]) : expected * GlmLocal(ts[i]);
      ASSERT_TRUE(SameBits(ts[i]->localToWorldMatrix(), expected))
          << "chain " << chain << " depth " << i;
      ASSERT_TRUE(SameBits(ts[i]->worldToLocalMatrix(), glm::inverse(expected)))
          << "inverse, chain " << chain << " depth " << i;
    }
  }
}

}  // namespace
