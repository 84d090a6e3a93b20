/*
 * Looks up the world's client set and adds one on first use.
 */
#include "platform/clients/Clients.h"

#include "platform/core/World.h"

namespace sk {

Clients& Clients::Of(World& world) {
  if (auto* c = world.GetSystem<Clients>()) return *c;
  return *world.AddSystem(std::make_unique<Clients>());
}

}  // namespace sk
