#pragma once
// Bullet's collision dispatcher, counting changes to its set of manifolds.
// Private to physics/.
#include <btBulletCollisionCommon.h>

#include <cstdint>

namespace sk {

/// Every narrowphase pass and every manifold made, released or cleared bumps
/// manifoldChanges(): while it stands still, the manifolds and their contact
/// points are as they were.
class ContactDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;

  btPersistentManifold* getNewManifold(const btCollisionObject* b0,
                                       const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  void clearManifold(btPersistentManifold* manifold) override;
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;

  uint64_t manifoldChanges() const { return changes_; }

 private:
  uint64_t changes_ = 0;
};

}  // namespace sk
