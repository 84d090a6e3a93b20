/*
 * Makes the developer tools known to the content system and ties their content fields to members.
 * The strings are the contract with scene content: a class or member can be renamed freely, but
 * changing a string breaks the content that uses it.
 */
#include "devtools/DevtoolsContent.h"

#include "devtools/CameraFollow.h"
#include "devtools/Curver.h"
#include "devtools/Dismemberment.h"
#include "devtools/PropGenerator.h"
#include "devtools/SSUtility.h"
#include "devtools/ScreenshotMaker.h"
#include "devtools/VelocityTest.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

void RegisterDevtoolsComponents(ComponentRegistry& registry) {
  registry.Add<ScreenshotMaker>("ScreenshotMaker");
  registry.Add<SSUtility>("SSUtility")
      .Field("captureEveryNSeconds", &SSUtility::captureEveryNSeconds)
      .Field("qualityMultiplier", &SSUtility::qualityMultiplier);
  registry.Add<VelocityTest>("VelocityTest").Field("speed", &VelocityTest::speed);
  registry.Add<Dismemberment>("Dismemberment")
      .Field("leftArm", &Dismemberment::leftArm)
      .Field("cube", &Dismemberment::cube);
  registry.Add<CameraFollow>("CameraFollow")
      .Field("player", &CameraFollow::player)
      .Field("offset", &CameraFollow::offset);
  // Works from its child objects alone, so it has no field to set.
  registry.Add<PropGenerator>("PropGenerator");
  // The line renderer is not a field, as Start finds it on the same object.
  registry.Add<Curver>("Curver").Field("smoothness", &Curver::smoothness);
}

}  // namespace sk
