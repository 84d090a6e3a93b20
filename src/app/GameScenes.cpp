#include "app/GameScenes.h"

#include "level/GameManager.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {

void InstallGameScenes(World& world, ContentLibrary& library, TemplateRef levelTemplate) {
  world.SetSceneBuilder([&library, levelTemplate](World& w, int buildIndex) {
    std::string error;
    if (!library.LoadScene(w, buildIndex, error)) {
      Log::Error(error);
      return;
    }
    if (!levelTemplate) return;
    // Starts run at the next frame's begin, so the swap lands before the level is picked.
    for (GameManager* gm : w.FindObjectsOfType<GameManager>()) gm->levels = {levelTemplate};
  });
}

}  // namespace sk
