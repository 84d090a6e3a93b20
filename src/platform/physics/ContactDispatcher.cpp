/*
 * Each override raises one shared counter and then hands the call to Bullet unchanged, so two
 * equal readings of the counter mean that nothing passed through here between them.
 */
#include "platform/physics/ContactDispatcher.h"

namespace sk {

btPersistentManifold* ContactDispatcher::getNewManifold(const btCollisionObject* b0,
                                                        const btCollisionObject* b1) {
  ++changes_;
  return btCollisionDispatcher::getNewManifold(b0, b1);
}

// One release raises the count twice, since Bullet's releaseManifold calls clearManifold; compare
// readings for equality, not by difference.
void ContactDispatcher::releaseManifold(btPersistentManifold* manifold) {
  ++changes_;
  btCollisionDispatcher::releaseManifold(manifold);
}

void ContactDispatcher::clearManifold(btPersistentManifold* manifold) {
  ++changes_;
  btCollisionDispatcher::clearManifold(manifold);
}

void ContactDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                  const btDispatcherInfo& info,
                                                  btDispatcher* dispatcher) {
  ++changes_;
  btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
}

}  // namespace sk
