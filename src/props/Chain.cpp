/*
 * Runs a chain's break as a small sequence: Lock picks the link, a request sets break_, Update
 * starts BreakRoutine, and ReplaceLinks swaps the links for pieces. The routine then starts
 * DelayedInteract on the partner, which sets that chain's break_ in turn.
 */
#include "props/Chain.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "props/Link.h"

namespace sk {

namespace {
constexpr float kBrokenLinkLifetime = 10.0f;
constexpr float kPartnerDelay = 1.0f;

Rigidbody* PieceBody(GameObject* piece, int child) {
  Transform* t = piece->transform();
  if (t->childCount() <= child) return nullptr;
  return t->GetChild(child)->gameObject()->GetComponent<Rigidbody>();
}
}  // namespace

void Chain::Lock(GameObject* link) {
  // The first link wins; later calls change neither the target nor any material.
  if (locked || !link) return;
  locked = true;
  targetedLink = link;
  if (auto* renderer = link->GetComponent<Renderer>()) {
    std::vector<MaterialRef> materials = renderer->GetMaterials();
    if (materials.empty())
      materials.push_back(lockedMaterial);
    else
      materials[0] = lockedMaterial;
    renderer->SetMaterials(std::move(materials));
  }
  if (auto* l = link->GetComponent<Link>()) l->LockLink();
}

void Chain::DelayInteract() { StartCoroutine(DelayedInteract()); }

void Chain::Update() {
  randomTime = world().random().Range(minTime, maxTime);
  if (break_ && !routineStarted) {
    StartCoroutine(BreakRoutine());
    // Never cleared, so two chains may name each other as partner: the request that comes back
    // finds this already true and starts nothing.
    routineStarted = true;
  }
}

Routine Chain::BreakRoutine() {
  co_await WaitForSeconds(randomTime);
  // Without a targeted link nothing is cut, and the partner is not told.
  GameObject* target = targetedLink.Get();
  if (!target) co_return;
  ReplaceLinks();
  Chain* partner = otherChain.Get();
  if (partner && partner->gameObject()->activeSelf())
    partner->StartCoroutine(partner->DelayedInteract());
}

void Chain::ReplaceLinks() {
  GameObject* target = targetedLink.Get();
  World& w = world();
  Transform* self = transform();
  const Vector3 centre = self->position();
  // Turns true at the target and stays so: with six links and target 2, children 0 and 1 remain
  // and 2 to 5 are replaced.
  bool cutting = false;
  for (int i = 0; i < self->childCount(); ++i) {
    GameObject* child = self->GetChild(i)->gameObject();
    if (child != target && !cutting) continue;
    cutting = true;
    // The pose is read before the link is destroyed, as the piece must appear in the same place.
    const Vector3 at = child->transform()->position();
    const Quaternion rot = child->transform()->rotation();
    w.Destroy(child);
    // Without a template the links are still removed, but leave no pieces.
    if (!brokenLink) continue;
    GameObject* piece = w.Instantiate(*brokenLink, at, rot);
    w.Destroy(piece, kBrokenLinkLifetime);
    // The upper bound is excluded, so x and z are each -4 to 3. The force starts that far from the
    // chain's own position, not the link's, and is rolled anew for every piece.
    const int x = w.random().Range(-4, 4);
    const int z = w.random().Range(-4, 4);
    const Vector3 from = centre + Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z));
    for (int c = 0; c < 2; ++c)
      if (Rigidbody* body = PieceBody(piece, c))
        body->AddExplosionForce(explosionForce, from, explosionRadius, 0.0f, ForceMode::Force);
  }
}

Routine Chain::DelayedInteract() {
  co_await WaitForSeconds(kPartnerDelay);
  break_ = true;
}

}  // namespace sk
