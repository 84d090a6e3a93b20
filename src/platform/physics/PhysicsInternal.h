#pragma once
// Bullet-side state of a PhysicsWorld. Private to physics/: only its .cpp
// files include this header.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactDispatcher.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

class Component;
class GameObject;
class Joint;
class PhysicsWorld;
class Rigidbody;
class World;

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 ToGlm(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion ToGlm(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

/// An object's world pose without scale.
btTransform RigidPose(const Transform* t);

// Broadphase groups. Every pair rule of the simulation lives in MaskOf:
// statics meet dynamic bodies and body triggers; kinematic bodies meet
// dynamic bodies and every trigger; static triggers meet anything with a
// body; body triggers meet everything.
namespace group {
constexpr int kDynamic = 1;
constexpr int kStatic = 2;
constexpr int kKinematic = 4;
constexpr int kTriggerStatic = 8;
constexpr int kTriggerBody = 16;
int MaskOf(int g);
}  // namespace group

/// What a btCollisionObject's user index points at (kept in userIndex2).
enum ObjectKind : int { kKindCollider = 1, kKindBody = 2 };

// Share of a joint's error corrected per step. Bullet's 0.2 lets chains of
// locked joints sag by decimetres under gravity; 0.8 keeps them within cm.
// Limits keep the softer value so that bodies do not bounce off them.
constexpr float kLockedStopErp = 0.8f;
constexpr float kLimitStopErp = 0.2f;

/// The frames a joint's constraint is built from (see Joint::CreateConstraint).
struct JointBuild {
  btRigidBody* a = nullptr;  ///< this object's body
  btRigidBody* b = nullptr;  ///< the connected body, or Bullet's fixed body
  btTransform frameA;        ///< joint frame in a's centre-of-mass frame; x = primary axis
  btTransform frameB;  ///< the same frame in b's centre-of-mass frame (world for the fixed body)
  float dt = 0.02f;
};

struct ColliderSlot {
  Collider* collider = nullptr;  // null: free slot
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;   // static colliders and triggers
  const btCollisionObject* ignored = nullptr;  // body the own object skips
  bool objectInWorld = false;
  int objectGroup = 0;
  ColliderShape builtShape;
  Vector3 builtScale{0.0f};
  Vector3 builtCenter{0.0f};
  bool builtTrigger = false;
  btTransform relObj = btTransform::getIdentity();       // frame in the body object's rigid frame
  btTransform frameInBody = btTransform::getIdentity();  // frame in the body's centre-of-mass frame
  // World-size geometry for queries: box half extents; sphere (r); capsule (r, half segment, axis).
  Vector3 geom{0.0f};
  int body = -1;
  uint64_t seenVersion = 0;
  bool inSim = false;
};

struct BodySettings {
  float mass = 1.0f, drag = 0.0f, angularDrag = 0.0f;
  bool useGravity = true, isKinematic = false;
  uint32_t constraints = 0;
  float sleepThreshold = 0.0f, dt = 0.0f;
  bool operator==(const BodySettings&) const = default;
};

struct BodySlot {
  Rigidbody* rb = nullptr;  // null: free slot
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<int> solids;                       // collider slots, in compound child order
  std::vector<int> triggers;                     // attached trigger collider slots
  btTransform com = btTransform::getIdentity();  // centre-of-mass frame in the object's rigid frame
  btVector3 unitInertia{0.1f, 0.1f, 0.1f};       // principal inertia per kg
  BodySettings applied;
  bool appliedValid = false;
  uint64_t seenVersion = 0;
  uint64_t stamp = 0;
  int depth = 0;
  uint32_t generation = 0;
  bool inWorld = false;
  bool wantSim = false;
  bool shapeDirty = true;
  bool moveP = false, moveR = false, movedThisStep = false;
  Vector3 movePos{0.0f};
  Quaternion moveRot{1.0f, 0.0f, 0.0f, 0.0f};
};

struct JointFrameKey {
  Vector3 anchor{0.0f}, axis{0.0f}, secondary{0.0f}, connectedAnchor{0.0f};
  bool autoConfigure = false;
  Rigidbody* connected = nullptr;
  bool operator==(const JointFrameKey&) const = default;
};

struct JointSlot {
  Joint* joint = nullptr;  // null: free slot
  std::unique_ptr<btTypedConstraint> constraint;
  std::unique_ptr<btJointFeedback> feedback;
  Ref<Rigidbody> ownBody;
  bool ownResolved = false;
  int a = -1, b = -1;  // body slots the constraint was built on (b -1: world)
  uint32_t genA = 0, genB = 0;
  bool appliedCollision = false;
  bool connectedLost = false;  // the connected body was destroyed
  bool broken = false;
  bool warned = false;
  bool framesValid = false;
  JointFrameKey key;
  // In the objects' rigid frames (B: world without a body), and as handed to Bullet.
  btTransform frameAObj = btTransform::getIdentity(), frameBObj = btTransform::getIdentity();
  btTransform frameA = btTransform::getIdentity(), frameB = btTransform::getIdentity();
  struct JointProjectionCache {
    bool any = false, rotation = false;
    float distance = 0.1f, angle = 3.14159f;
    bool linear[3] = {false, false, false};
    bool angularLocked = false;
  } projection;
};

/// A callback waiting for delivery, seen from the receiving collider.
struct PhysicsEvent {
  enum class Type : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };
  Type type;
  Ref<Collider> receiver;
  Ref<Collider> other;
  Ref<GameObject> receiverBodyObject;  // the receiver's body object when it differs
  Ref<Rigidbody> otherBody;
};

/// An overlapping (trigger, collider) or touching (collider, collider) pair.
struct ContactPair {
  uint64_t key;  // lower collider slot << 32 | higher
  float distance;
  bool trigger;
};

struct PhysicsWorldImpl {
  explicit PhysicsWorldImpl(PhysicsWorld* owner);
  ~PhysicsWorldImpl();

  PhysicsWorld* owner;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<ContactDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> dynamics;
  btEmptyShape emptyShape;
  btVector3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<ColliderSlot> colliders;
  std::vector<int> freeColliders;
  std::vector<BodySlot> bodies;
  std::vector<int> freeBodies;
  std::vector<JointSlot> joints;
  std::vector<int> freeJoints;
  std::vector<int> writeOrder;
  std::vector<ContactPair> pairs, found, next;
  std::vector<ContactPair> lastFound;  // found before sorting, as the last diff saw it
  bool pairsEdited = false;            // pairs changed outside the diff since
  // What the last scan of the manifolds saw: the dispatcher's change count,
  // and whether a collider's attachment has changed since (it maps manifolds to pairs).
  uint64_t scannedManifolds = ~uint64_t{0};
  bool contactMapDirty = true;
  std::vector<PhysicsEvent> queue;
  std::deque<std::vector<PhysicsEvent>> delivering;  // per nesting level
  std::deque<std::vector<Component*>> receivers;
  int deliverDepth = 0;
  struct Broken {
    Ref<Joint> joint;
    float value;
  };
  std::vector<Broken> broken;
  std::vector<std::unique_ptr<btCollisionShape>> retired;
  bool orderDirty = true;
  bool hierarchyDirty = true;
  bool needsSync = true;
  bool aabbsStale = false;

  float FixedDt() const;

  // ---- registration (components' Awake / OnDestroy)
  int AddCollider(Collider* c);
  void RemoveCollider(int slot);
  int AddBody(Rigidbody* rb);
  void RemoveBody(int slot);
  int AddJoint(Joint* j);
  void RemoveJoint(int slot);

  // ---- the step (PhysicsSync.cpp)
  void Step(float dt);
  void Sync();
  void SyncBodies();
  void SyncColliders();
  void RebuildBody(int bi);
  void SyncBodyPoses();
  void PlaceAttachedTriggers();
  void WriteBack();
  void ResortOrder();
  /// dt: the fixed step (taken once per sync rather than per body).
  void ApplyBodySettings(BodySlot& b, float dt);
  void ApplyMass(BodySlot& b);
  void ApplySleepThresholds(BodySlot& b);
  void AddBodyToWorld(BodySlot& b);
  void RemoveBodyFromWorld(int bi);
  void Detach(int ci);
  void PlaceOwnObject(int ci, const btTransform& frame, bool rebuild);
  int ResolveBody(const ColliderSlot& c) const;
  /// Gets a body ready for an operation: settings applied. Null when it has no Bullet body.
  btRigidBody* Prepare(int slot);

  // ---- joints (PhysicsJoints.cpp)
  void SyncJoints();
  void BuildConstraint(JointSlot& j, int a, int b);
  void RemoveConstraint(JointSlot& j);
  void ProjectJoints();
  void CheckBreaks();
  void DeliverBreaks();

  // ---- contacts (PhysicsContacts.cpp)
  int ColliderOf(const btCollisionObject* o, int childIndex) const;
  void UpdatePairs();
  /// Queues the exits of every trigger pair involving the collider and drops its pairs.
  void ExitPairs(int ci, bool destroyed);
  void QueueEvent(PhysicsEvent::Type type, int receiver, int other);
  void DeliverQueued();

  // ---- queries (PhysicsQueries.cpp)
  void PrepareQueries();
};

}  // namespace sk
