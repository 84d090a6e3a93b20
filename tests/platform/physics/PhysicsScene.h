#pragma once
// A real World with its PhysicsWorld, and helpers that build bodies and
// colliders the way content does (components on objects).
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sk::test {

/// Writes what the physics world tells its object, one line per callback.
class Recorder : public Component {
 public:
  std::vector<std::string> log;
  Collision lastCollision;
  std::vector<float> breaks;
  Vector3 positionAtLastEvent{0.0f};
  void OnTriggerEnter(Collider* other) override { Note("enter " + other->gameObject()->name); }
  void OnTriggerExit(Collider* other) override { Note("exit " + other->gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override {
    lastCollision = c;
    Note("hit " + c.collider->gameObject()->name);
  }
  void OnJointBreak(float force) override { breaks.push_back(force); }

 private:
  void Note(const std::string& line) {
    log.push_back(line);
    positionAtLastEvent = transform()->position();
  }
};

struct PhysicsScene {
  World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);

  GameObject* Object(const std::string& name, const Vector3& pos, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent);
    go->transform()->SetPosition(pos);
    return go;
  }
  BoxCollider* Box(GameObject* go, const Vector3& size, bool trigger = false) {
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  SphereCollider* Sphere(GameObject* go, float radius, bool trigger = false) {
    auto* c = go->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
  }
  Rigidbody* Body(GameObject* go, float mass = 1.0f, bool kinematic = false) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->isKinematic = kinematic;
    return rb;
  }
  /// A static box whose top face is at y = 0.
  GameObject* Ground(const std::string& name = "ground") {
    GameObject* g = Object(name, Vector3(0, -0.5f, 0));
    Box(g, Vector3(40, 1, 40));
    return g;
  }
  void Run(float seconds) { world.Run(seconds); }
};

}  // namespace sk::test
