/*
 * Fills one ContentLibrary so that content files can be resolved against it. Each subsystem adds
 * its own types through a registration function: most get the library's component registry, while
 * render and audio assets get the whole library. The AnimatorController loader is the exception,
 * registered here directly. OpenContent in the program calls this before it loads the project.
 */
#include "app/ContentSetup.h"

#include "aim/AimContent.h"
#include "audio/AudioComponents.h"
#include "devtools/DevtoolsContent.h"
#include "enemies/EnemyContent.h"
#include "level/EnemyManager.h"
#include "level/LevelContent.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioContent.h"
#include "platform/camera/CameraContent.h"
#include "platform/content/ContentLibrary.h"
#include "platform/path/PathContent.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/ragdoll/Puppet.h"
#include "platform/render/RenderContent.h"
#include "platform/ui/Ui.h"
#include "progress/HudContent.h"
#include "progress/SaveData.h"
#include "props/ExplosivesContent.h"
#include "props/PropsHazardContent.h"
#include "services/ServicesComponents.h"

namespace sk {

void RegisterAllContent(ContentLibrary& library) {
  // A reference, so the registrations below land in the library's own registry and not in a copy.
  ComponentRegistry& r = library.components();
  // Engine
  RegisterAnimationComponents(r);
  RegisterCameraComponents(r);
  RegisterPathComponents(r);
  RegisterPhysicsComponents(r);
  RegisterRagdollComponents(r);
  RegisterRenderContent(library);
  RegisterUiComponents(r);
  RegisterAudioAssets(library);
  // The explicit std::function type spells out the loader's shape: a string to read, a second
  // string it can write to, and a shared pointer to a const controller as the result.
  library.RegisterAssetLoader<AnimatorController>(
      std::function<std::shared_ptr<const AnimatorController>(const std::string&, std::string&)>(
          &AnimatorController::Load));
  // Game
  RegisterAudioComponents(r);
  RegisterProgressSaveComponents(r);
  RegisterServicesComponents(r);
  RegisterEnemyComponents(r);
  RegisterLevelComponents(r);
  RegisterEnemyPlatformComponents(r);
  RegisterHudComponents(r);
  RegisterAimComponents(r);
  RegisterExplosiveComponents(r);
  RegisterHazardComponents(r);
  RegisterDevtoolsComponents(r);
}

}  // namespace sk
