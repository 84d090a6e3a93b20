/*
 * Ties the type and field names used in content to the component classes and their members, so
 * that content can create these props and tune them. The strings are the contract with content: a
 * member can be renamed freely in C++, but a changed string must change in the content too.
 */
#include "props/PropsHazardContent.h"

#include "platform/content/ComponentRegistry.h"
#include "props/Blinker.h"
#include "props/Chain.h"
#include "props/FallingPlatform.h"
#include "props/Link.h"

namespace sk {

void RegisterHazardComponents(ComponentRegistry& registry) {
  // No fields: `locked` is run-time state, which content is not offered.
  registry.Add<Link>("Link");
  registry.Add<Chain>("Chain")
      .Field("otherChain", &Chain::otherChain)
      .Field("brokenLink", &Chain::brokenLink)
      .Field("lockedMaterial", &Chain::lockedMaterial)
      .Field("minTime", &Chain::minTime)
      .Field("maxTime", &Chain::maxTime)
      .Field("explosionRadius", &Chain::explosionRadius)
      .Field("explosionForce", &Chain::explosionForce);
  registry.Add<FallingPlatform>("FallingPlatform");
  registry.Add<Blinker>("Blinker")
      .Field("indexOfToBeBlinkedMaterial", &Blinker::indexOfToBeBlinkedMaterial)
      .Field("secondsBetweenBlinks", &Blinker::secondsBetweenBlinks)
      .Field("blinkTime", &Blinker::blinkTime)
      .Field("materialOn", &Blinker::materialOn)
      .Field("materialOff", &Blinker::materialOff);
}

}  // namespace sk
