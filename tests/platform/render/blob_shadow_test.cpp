// Ground shadows under moving bodies: they follow the target over the ground
// and shrink and fade with its height, each on its own copy of the material.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace sk {
namespace {

struct ShadowRig {
  GameObject* body;
  GameObject* shadow;
  BlobShadow* blob;
  MeshRenderer* disc;
};

ShadowRig Make(World& world, const MaterialRef& material, const Vector3& at) {
  ShadowRig r;
  GameObject* root = world.CreateGameObject("Enemy");
  root->transform()->SetPosition(at);
  r.shadow = world.CreateGameObject("Shadow", root->transform());
  r.shadow->transform()->SetLocalPosition(Vector3(0, 0.005f, 0));
  r.disc = r.shadow->AddComponent<MeshRenderer>();
  r.disc->SetMaterials({material});
  r.body = world.CreateGameObject("Hips", root->transform());
  r.body->transform()->SetLocalPosition(Vector3(0, 0.95f, 0));
  r.blob = r.shadow->AddComponent<BlobShadow>();
  r.blob->target = Ref<Transform>(r.body->transform());
  return r;
}

TEST(BlobShadow, FollowsItsBodyOverTheGroundShrinkingAndFadingWithHeight) {
  World world;
  auto material = std::make_shared<Material>();
  material->color = Vector4(0, 0, 0, 0.4f);
  material->transparent = true;
  ShadowRig a = Make(world, material, Vector3(0, 2, 10));
  ShadowRig b = Make(world, material, Vector3(3, 2, 10));
  world.Frame(1.0f / 60.0f);

  struct Case {
    const char* what;
    Vector3 hips;  // world position of a's hips
    float minSize, maxSize, minAlpha, maxAlpha;
  } cases[] = {
      {"standing", Vector3(0, 2.95f, 10), 0.99f, 1.01f, 0.399f, 0.401f},
      {"fallen forward", Vector3(0.4f, 2.15f, 11.2f), 1.1f, 1.4f, 0.399f, 0.401f},
      {"flung up and away", Vector3(-1, 4.95f, 16), 0.0f, 0.5f, 0.0f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.body->transform()->SetPosition(c.hips);
    world.Frame(1.0f / 60.0f);
    const Vector3 p = a.shadow->transform()->position();
    EXPECT_NEAR(p.x, c.hips.x, 1e-4f);
    EXPECT_NEAR(p.z, c.hips.z, 1e-4f);
    EXPECT_NEAR(p.y, 2.005f, 1e-4f) << "stays on the ground it started on";
    const float size = a.shadow->transform()->localScale().x;
    EXPECT_GE(size, c.minSize);
    EXPECT_LE(size, c.maxSize);
    const float alpha = a.disc->MaterialAt(0).color.a;
    EXPECT_GE(alpha, c.minAlpha);
    EXPECT_LE(alpha, c.maxAlpha);
    // The other enemy's shadow and the shared material are untouched.
    EXPECT_NEAR(b.disc->MaterialAt(0).color.a, 0.4f, 1e-6f);
    EXPECT_NEAR(b.shadow->transform()->position().x, 3.0f, 1e-4f);
    EXPECT_EQ(material->color.a, 0.4f);
  }
  // A body that is gone leaves its shadow where it was.
  const Vector3 last = a.shadow->transform()->position();
  world.Destroy(a.body);
  world.Frame(1.0f / 60.0f);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(a.shadow->transform()->position(), last);
}

}  // namespace
}  // namespace sk
