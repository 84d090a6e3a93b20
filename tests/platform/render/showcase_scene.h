/*
 * Fills a caller's world with a fixed scene and hands back pointers to the few parts a caller may
 * want to change or inspect. BuildShowcase creates the camera and sun first, then the level, the
 * figure, the effects and finally the HUD, using the helpers of the fixture header and AddUi.
 * Positions are constants and nothing here draws random numbers, so the layout is the same on each
 * call. No frame is run: the sparks appear only after the caller has stepped a world that has a
 * render system.
 */
#pragma once
// A scene shaped like a level of the game: platforms in a row, a wall, a
// figure built of per-bone pieces, barrels, a burst of sparks, an arrow trail
// and the HUD. Used to look at the renderer's output and to compare backends.
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Ui.h"
#include "render_fixture.h"

namespace sk::testing {

// These point into objects that belong to the world passed to BuildShowcase, so they must not
// outlive it.
struct Showcase {
  SkinnedMeshRenderer* figure = nullptr;
  ParticleSystem* sparks = nullptr;
  Image* crosshair = nullptr;
  Text* coins = nullptr;
};

// Places a rectangle of fixed size relative to one point of its parent. The anchor is a fraction
// of the parent, with (1, 1) as the top right corner, and pos is an offset from there: the coins
// panel uses (-70, -40) to sit left of and below that corner.
inline GameObject* AddUi(World& world, const std::string& name, Transform* parent, Vector2 anchor,
                         Vector2 pos, Vector2 size) {
  GameObject* go = world.CreateGameObject(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  // With both anchors on the same point the rectangle does not stretch with its parent, so
  // sizeDelta is its whole size.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return go;
}

inline Showcase BuildShowcase(World& world) {
  Showcase s;
  AddCamera(world, Vector3(0, 4.2f, -9.0f), Vector3(0, 1.6f, 6.0f));

  GameObject* sun = world.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vector3(50, -35, 0));
  auto* light = sun->AddComponent<Light>();
  light->type = LightType::Directional;
  light->color = Vector4(1.0f, 0.96f, 0.88f, 1);
  light->intensity = 1.1f;

  auto stone = MakeMaterial(Vector4(0.86f, 0.84f, 0.8f, 1));
  auto stoneDark = MakeMaterial(Vector4(0.62f, 0.6f, 0.58f, 1));
  auto wood = MakeMaterial(Vector4(0.72f, 0.5f, 0.32f, 1));
  auto barrelRed = MakeMaterial(Vector4(0.9f, 0.22f, 0.16f, 1));
  auto body = MakeMaterial(Vector4(0.95f, 0.78f, 0.3f, 1));
  auto locked = MakeMaterial(Vector4(0.95f, 0.12f, 0.12f, 1));
  auto head = MakeMaterial(Vector4(0.98f, 0.85f, 0.45f, 1));

  for (int i = 0; i < 3; ++i) {
    // Platform centres fall at z = 4, 16 and 28. Each is 10 long, so the first spans -1 to 9 and
    // the next starts at 11, leaving gaps of 2.
    const float z = 4.0f + 12.0f * static_cast<float>(i);
    // Half a unit thick and centred at -0.25, the slab has its top at y = 0, the floor height that
    // everything else stands on.
    AddMesh(world, PrimitiveShape::Box, Vector3(0, -0.25f, z), Vector3(8, 0.5f, 10), stone);
    // The wall is 0.4 thick and centred 5.2 past the platform's centre, so it starts exactly at
    // the platform's far edge.
    AddMesh(world, PrimitiveShape::Box, Vector3(0, 2.0f, z + 5.2f), Vector3(8, 4, 0.4f), stoneDark);
    AddMesh(world, PrimitiveShape::Box, Vector3(-3.2f, 0.6f, z + 2.0f), Vector3(1.2f, 1.2f, 1.2f),
            wood);
  }
  // Barrels 0.8 wide at x = 2.4 and 3.4 leave a gap of 0.2 and end at 3.8, just inside the
  // platform's edge at 4. Half their height of 1.2 puts their base on the floor.
  for (float x : {2.4f, 3.4f}) {
    auto* b = AddMesh(world, PrimitiveShape::Cylinder, Vector3(x, 0.6f, 6.5f),
                      Vector3(0.8f, 1.2f, 0.8f), barrelRed);
    b->castShadows = true;
  }

  // A figure of capsules on bones, walking towards the camera.
  GameObject* root = world.CreateGameObject("Enemy");
  root->transform()->SetPosition(Vector3(-0.6f, 0, 5.0f));
  root->transform()->SetEulerAngles(Vector3(0, 180, 0));
  s.figure = root->AddComponent<SkinnedMeshRenderer>();
  // Passing a null parent hangs the bone on the figure's root. Positions are relative to the
  // parent, so heights add up: hips 1.0, chest 1.45, head 2.0.
  auto bone = [&](const char* name, Vector3 local, Transform* parent) {
    GameObject* b = world.CreateGameObject(name, parent ? parent : root->transform());
    b->transform()->SetLocalPosition(local);
    return b->transform();
  };
  Transform* hips = bone("Hips", Vector3(0, 1.0f, 0), nullptr);
  Transform* chest = bone("Chest", Vector3(0, 0.45f, 0), hips);
  Transform* headBone = bone("Head", Vector3(0, 0.55f, 0), chest);
  Transform* armL = bone("Arm.L", Vector3(-0.35f, 0.3f, 0), chest);
  Transform* armR = bone("Arm.R", Vector3(0.35f, 0.3f, 0), chest);
  Transform* legL = bone("UpperLeg.L", Vector3(-0.16f, -0.1f, 0), hips);
  Transform* legR = bone("UpperLeg.R", Vector3(0.16f, -0.1f, 0), hips);
  armL->SetLocalEulerAngles(Vector3(0, 0, -25));
  armR->SetLocalEulerAngles(Vector3(20, 0, 25));
  // The segments use slots up to 13, so the list needs at least 14 entries. Slots 1 and 10 differ
  // from the rest and colour the head and the right arm.
  std::vector<MaterialRef> slots(15, body);
  slots[1] = head;
  slots[10] = locked;
  s.figure->SetMaterials(slots);
  using Seg = SkinnedMeshRenderer::Segment;
  // The values follow the order of the segment's fields: bone, mesh, offset, rotation, material
  // slot. The offset shifts a piece away from its joint so that limbs hang from it. A leg bone
  // sits at y = 0.9 and its capsule is centred 0.45 lower, so with a length of 0.95 it just
  // reaches the floor.
  s.figure->segments = {
      Seg{chest, {PrimitiveShape::Capsule, Vector3(0.5f, 0.8f, 0.5f)}, Vector3(0, 0.1f, 0), {}, 2},
      Seg{headBone, {PrimitiveShape::Sphere, Vector3(0.42f)}, Vector3(0, 0.05f, 0), {}, 1},
      Seg{armL,
          {PrimitiveShape::Capsule, Vector3(0.18f, 0.75f, 0.18f)},
          Vector3(0, -0.3f, 0),
          {},
          3},
      Seg{armR,
          {PrimitiveShape::Capsule, Vector3(0.18f, 0.75f, 0.18f)},
          Vector3(0, -0.3f, 0),
          {},
          10},
      Seg{legL,
          {PrimitiveShape::Capsule, Vector3(0.22f, 0.95f, 0.22f)},
          Vector3(0, -0.45f, 0),
          {},
          6},
      Seg{legR,
          {PrimitiveShape::Capsule, Vector3(0.22f, 0.95f, 0.22f)},
          Vector3(0, -0.45f, 0),
          {},
          13},
  };

  // Sparks of an explosion beside the barrels.
  GameObject* fx = world.CreateGameObject("Explosion");
  // x = 2.9 lies midway between the two barrels, and z = 8 is 1.5 behind them, well within the
  // light's range of 6.
  fx->transform()->SetPosition(Vector3(2.9f, 1.0f, 8.0f));
  fx->transform()->SetEulerAngles(Vector3(-90, 0, 0));
  auto* flash = fx->AddComponent<Light>();
  flash->type = LightType::Point;
  flash->color = Vector4(1.0f, 0.6f, 0.25f, 1);
  flash->intensity = 2.5f;
  flash->range = 6.0f;
  s.sparks = fx->AddComponent<ParticleSystem>();
  s.sparks->burstCount = 60;
  s.sparks->shape = ParticleShape::Sphere;
  s.sparks->shapeRadius = 0.3f;
  s.sparks->startSpeed = Vector2(2, 6);
  // The burst comes with the first step and its first particles may die after 0.6 s, so a picture
  // of all 60 sparks must be taken before then. By 1.2 s that burst is gone.
  s.sparks->startLifetime = Vector2(0.6f, 1.2f);
  s.sparks->startSize = 0.35f;
  s.sparks->startColor = Vector4(1.0f, 0.8f, 0.3f, 1);
  s.sparks->endColor = Vector4(0.9f, 0.2f, 0.05f, 0);
  s.sparks->endSizeFactor = 0.3f;
  s.sparks->gravity = 0.5f;
  s.sparks->additive = true;

  // The trail of an arrow in flight.
  GameObject* trail = world.CreateGameObject("Trail");
  auto* line = trail->AddComponent<LineRenderer>();
  // 13 points with both ends included, so t runs from exactly 0 to exactly 1. The height starts at
  // 2.6, peaks near 3.0 about halfway, where 3t is close to a quarter turn, and ends near 2.66.
  for (int i = 0; i <= 12; ++i) {
    const float t = static_cast<float>(i) / 12.0f;
    line->positions.push_back(
        Vector3(1.5f - 2.5f * t, 2.6f + std::sin(t * 3.0f) * 0.4f, -2.0f + 9.0f * t));
  }
  line->startWidth = 0.02f;
  line->endWidth = 0.12f;
  // The first point is transparent and the last nearly opaque, so the trail fades in and widens
  // towards its far end.
  line->startColor = Vector4(1, 1, 1, 0);
  line->endColor = Vector4(1, 1, 1, 0.85f);

  // HUD: coins, the progress strip, the crosshair.
  GameObject* canvas = world.CreateGameObject("Canvas");
  auto* crt = canvas->AddComponent<RectTransform>();
  // Anchors on opposite corners with no extra size make the canvas cover the whole screen, and the
  // HUD parts below are placed against that area.
  crt->anchorMin = Vector2(0, 0);
  crt->anchorMax = Vector2(1, 1);
  crt->sizeDelta = Vector2(0, 0);
  Transform* c = canvas->transform();
  GameObject* coinsPanel =
      AddUi(world, "Coins", c, Vector2(1, 1), Vector2(-70, -40), Vector2(120, 44));
  auto* pimg = coinsPanel->AddComponent<Image>();
  pimg->color = Vector4(0, 0, 0, 0.35f);
  // Half the panel's height of 44, which rounds its ends into semicircles. The strip does the same
  // with 7 for a height of 14.
  pimg->cornerRadius = 22;
  GameObject* coinIcon = AddUi(world, "CoinIcon", coinsPanel->transform(), Vector2(0, 0.5f),
                               Vector2(22, 0), Vector2(30, 30));
  auto* icon = coinIcon->AddComponent<Image>();
  icon->shape = "circle";
  icon->color = Vector4(1.0f, 0.8f, 0.15f, 1);
  GameObject* coinsText = AddUi(world, "CoinsText", coinsPanel->transform(), Vector2(0.5f, 0.5f),
                                Vector2(14, 0), Vector2(80, 40));
  s.coins = coinsText->AddComponent<Text>();
  s.coins->text = "177";
  s.coins->fontSize = 28;
  s.coins->bold = true;
  s.coins->shadowColor = Vector4(0, 0, 0, 0.35f);

  GameObject* strip =
      AddUi(world, "Progress", c, Vector2(0.5f, 1), Vector2(0, -100), Vector2(300, 14));
  auto* back = strip->AddComponent<Image>();
  back->color = Vector4(1, 1, 1, 0.45f);
  back->cornerRadius = 7;
  GameObject* fill = AddUi(world, "Fill", strip->transform(), Vector2(0.5f, 0.5f), Vector2(0, 0),
                           Vector2(300, 14));
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->color = Vector4(0.35f, 0.85f, 0.4f, 1);
  fillImg->cornerRadius = 7;
  fillImg->filled = true;
  // The fill has the same size as the strip and shows half of it, so progress is changed through
  // this value and not through the rectangle.
  fillImg->fillAmount = 0.5f;
  for (int i = 0; i < 5; ++i) {
    GameObject* slot = AddUi(world, "Slot", strip->transform(), Vector2(0.5f, 0.5f),
                             Vector2(-120.0f + 60.0f * static_cast<float>(i), 0), Vector2(40, 40));
    auto* img = slot->AddComponent<Image>();
    img->shape = "circle";
    // Slots 0 and 1 are green, 2 is white, 3 is grey and 4 is red.
    img->color =
        i < 2 ? Vector4(0.35f, 0.85f, 0.4f, 1)
              : (i == 2 ? Vector4(1, 1, 1, 1)
                        : (i == 4 ? Vector4(0.9f, 0.25f, 0.2f, 1) : Vector4(0.8f, 0.8f, 0.8f, 1)));
    // The first four slots are numbered 6 to 9, and the red last one carries no number.
    if (i < 4) {
      auto* num = AddUi(world, "Num", slot->transform(), Vector2(0.5f, 0.5f), Vector2(0, 0),
                        Vector2(40, 40))
                      ->AddComponent<Text>();
      num->text = std::to_string(i + 6);
      num->fontSize = 20;
      num->bold = true;
      // The white slot gets dark digits without a shadow, since white ones would vanish on it.
      num->shadowColor = Vector4(0, 0, 0, i == 2 ? 0.0f : 0.25f);
      num->color = i == 2 ? Vector4(0.2f, 0.2f, 0.25f, 1) : Vector4(1, 1, 1, 1);
    }
  }
  GameObject* cross =
      AddUi(world, "Crosshair", c, Vector2(0.5f, 0.5f), Vector2(40, -60), Vector2(64, 64));
  s.crosshair = cross->AddComponent<Image>();
  s.crosshair->shape = "ring";
  s.crosshair->color = Vector4(1, 1, 1, 0.9f);
  // The cross is a child of the ring, so moving the crosshair returned to the caller moves both.
  auto* plus =
      AddUi(world, "Cross", cross->transform(), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(40, 40))
          ->AddComponent<Image>();
  plus->shape = "cross";
  plus->color = Vector4(1, 1, 1, 0.9f);
  return s;
}

}  // namespace sk::testing
