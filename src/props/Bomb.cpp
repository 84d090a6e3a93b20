/*
 * Watches the hinge each frame to release the bomb, and turns a qualifying contact into a blast.
 */
#include "props/Bomb.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "props/Blast.h"

namespace sk {

namespace {
constexpr float kRemoveDelay = 2.0f;
}

void Bomb::Start() { hj = GetComponent<HingeJoint>(); }

void Bomb::Update() {
  HingeJoint* joint = hj.Get();
  if (!joint) return;
  // A link destroyed, or only its body, reads as missing here alike.
  if (joint->connectedBodyMissing() || !joint->connectedBody->gameObject()->activeInHierarchy()) {
    world().Destroy(joint);
    hj.Reset();
    // A body that came to rest while hanging may be asleep, and would stay in the air without
    // this.
    if (auto* rb = GetComponent<Rigidbody>()) rb->WakeUp();
  }
}

void Bomb::OnCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject;
  // Explode deactivates the object but removal comes 2 s later; this test keeps contacts in
  // between from exploding it again.
  if (!other || !gameObject()->activeInHierarchy()) return;
  if (other->CompareTag("Link") || other->CompareTag("Arrow")) return;
  Explode();
}

void Bomb::Explode() {
  World& w = world();
  const Vector3 c = transform()->position();
  Blast::At(w, c, explosionRadius, explosionForce);
  Blast::GroundEffect(w, explosionPrefab, c);
  Blast::CheckCurrentPlatform(w);
  gameObject()->SetActive(false);
  w.Destroy(gameObject(), kRemoveDelay);
}

}  // namespace sk
