/*
 * Turns the explode flag into one delayed blast, using the delay rolled in the frame that starts
 * the routine.
 */
#include "props/ExplosiveBarrelScript.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "props/Blast.h"

namespace sk {

namespace {
constexpr float kRemoveDelay = 2.0f;
}

void ExplosiveBarrelScript::Lock() {
  locked = true;
  if (auto* mesh = GetComponent<MeshRenderer>()) {
    std::vector<MaterialRef> list = mesh->GetMaterials();
    // Makes sure slot 0 exists before it is written.
    if (list.empty()) list.resize(1);
    list[0] = lockedMaterial;
    mesh->SetMaterials(std::move(list));
  }
}

void ExplosiveBarrelScript::Update() {
  randomTime = world().random().Range(minTime, maxTime);
  if (explode && !routineStarted) {
    StartCoroutine(Explosion());
    // Stays true, so further requests, even one raised by this barrel's own blast, start no second
    // explosion.
    routineStarted = true;
  }
}

Routine ExplosiveBarrelScript::Explosion() {
  co_await WaitForSeconds(randomTime);
  World& w = world();
  const Vector3 c = transform()->position();
  Blast::At(w, c, explosionRadius, explosionForce);
  Blast::CheckCurrentPlatform(w);
  Blast::GroundEffect(w, explosionPrefab, c);
  gameObject()->SetActive(false);
  w.Destroy(gameObject(), kRemoveDelay);
}

}  // namespace sk
