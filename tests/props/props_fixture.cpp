/*
 * Creates the objects that the prop tests act on and counts what a break leaves behind. The
 * constructor prepares two materials and the broken-link template, which AddChain hands to its
 * chains, so one world's chains share them. The handle from AddChain keeps the links by index, and
 * HangWeight ties a loose body to one of them. PieceCount finds the pieces by name among the
 * world's roots, so the template's name and the counted name must agree.
 */
#include "props/props_fixture.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "props/Chain.h"
#include "props/Link.h"

using namespace sk;

namespace propstest {

MaterialRef MakeMaterial(const char* name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  return m;
}

// Gives null for a link that has been destroyed, but an index beyond the chain throws, because
// at() checks it.
Link* ChainHandle::LinkAt(size_t i) const {
  GameObject* go = links.at(i).Get();
  return go ? go->GetComponent<Link>() : nullptr;
}

PropsWorld::PropsWorld()
    : linkMaterial(MakeMaterial("link")), lockedMaterial(MakeMaterial("locked")) {
  PhysicsWorld::Of(world);
  brokenLink =
      std::make_shared<testsupport::CodeTemplate>("BrokenLink", [](World& w, Transform* parent) {
        GameObject* root = w.CreateGameObject("BrokenLink", parent);
        for (int i = 0; i < 2; ++i) {
          GameObject* half = w.CreateGameObject(i == 0 ? "Half A" : "Half B", root->transform());
          // The centres are 0.2 apart and the radii add up to 0.16, so the halves start without
          // overlap and do not push each other away.
          half->transform()->SetLocalPosition(Vector3(i == 0 ? -0.1f : 0.1f, 0.0f, 0.0f));
          half->AddComponent<SphereCollider>()->radius = 0.08f;
          half->AddComponent<Rigidbody>()->mass = 0.2f;
        }
        return root;
      });
}

ChainHandle PropsWorld::AddChain(const Vector3& top, int n) {
  ChainHandle h;
  h.root = world.CreateGameObject("Chain");
  h.root->transform()->SetPosition(top);
  h.chain = h.root->AddComponent<Chain>();
  h.chain->brokenLink = brokenLink;
  h.chain->lockedMaterial = lockedMaterial;
  for (int i = 0; i < n; ++i) {
    GameObject* link = world.CreateGameObject("Link " + std::to_string(i), h.root->transform());
    link->tag = "Link";
    link->transform()->SetLocalPosition(Vector3(0.0f, -0.5f * static_cast<float>(i), 0.0f));
    link->AddComponent<BoxCollider>()->size = Vector3(0.1f, 0.4f, 0.1f);
    link->AddComponent<Rigidbody>()->isKinematic = true;
    auto* mr = link->AddComponent<MeshRenderer>();
    // Two slots with the same material let a test see that a lock changes the first one only.
    mr->SetMaterials({linkMaterial, linkMaterial});
    link->AddComponent<Link>();
    h.links.emplace_back(link);
  }
  return h;
}

Rigidbody* PropsWorld::HangWeight(GameObject* link) {
  GameObject* weight = world.CreateGameObject("Weight");
  weight->transform()->SetPosition(link->transform()->position() + Vector3(0.0f, -0.6f, 0.0f));
  weight->AddComponent<SphereCollider>()->radius = 0.2f;
  auto* body = weight->AddComponent<Rigidbody>();
  auto* hinge = weight->AddComponent<HingeJoint>();
  // The anchor lies 0.4 above a weight placed 0.6 below the link, so the hinge sits 0.2 below the
  // link's centre, at the lower edge of its box.
  hinge->anchor = Vector3(0.0f, 0.4f, 0.0f);
  hinge->connectedBody = link->GetComponent<Rigidbody>();
  return body;
}

int PropsWorld::PieceCount() const {
  int n = 0;
  for (Transform* root : world.roots())
    if (root->gameObject()->name == "BrokenLink (Clone)" && !root->gameObject()->destroyRequested())
      ++n;
  return n;
}

}  // namespace propstest
