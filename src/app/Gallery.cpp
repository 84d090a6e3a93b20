/*
 * Renders one PNG per entry of the game scene's level list. It prepares the folder and window,
 * builds a world that is headless in input and sound but has a real renderer, then for each level
 * number starts a preview, loads scene 0, runs a fixed number of frames and captures the picture.
 * The first failure ends the run, leaving pictures already written in place.
 */
#include "app/Gallery.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/GameScenes.h"
#include "app/GameSetup.h"
#include "app/GameWindow.h"
#include "app/Options.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/files/DataFolder.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "progress/SaveData.h"

namespace sk {

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "skewer: --gallery: %s\n", what.c_str());
  return 1;
}

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

int RunGallery(const Options& options, ContentLibrary& library, TemplateRef levelTemplate) {
  // create_directories also returns false when the folder already exists, so its result is
  // ignored; the error code and the is_directory test decide instead.
  std::error_code ec;
  std::filesystem::create_directories(options.gallery, ec);
  if (ec || !std::filesystem::is_directory(options.gallery))
    return Fail("cannot make the folder " + options.gallery +
                (ec ? " (" + ec.message() + ")" : std::string()));

  GameWindow opened;
  std::string error;
  if (!OpenGameWindow(options, opened, error)) return Fail(error);
  // Declared before the world and so destroyed after it: the renderer moved into the world still
  // has its GL context when it is torn down.
  std::unique_ptr<Window> window = std::move(opened.window);
  std::unique_ptr<GlRenderer> gl = std::move(opened.gl);

  // Nobody plays and nobody listens: scripted input, the silent mix.
  Options quiet = options;
  // Selects ScriptedInput and the headless audio mode in BuildWorld. Drawing stays on all the
  // same, because BuildWorld turns it off only when no renderer is passed.
  quiet.headless = true;
  World world;
  BuildWorld(world, quiet, DataFolder::path(), std::move(gl));
  InstallGameScenes(world, library, levelTemplate);

  SaveData::StartPreview(0);
  world.LoadSceneNow(0);
  const GameManager* first = world.FindObjectOfType<GameManager>();
  if (!first || first->levels.empty()) return Fail("the game scene has no level templates");
  const int count = static_cast<int>(first->levels.size());
  // Adding 0.5 rounds to the nearest frame. 1.2 divided by the float 1/60 comes out just under 72,
  // which plain truncation would turn into 71.
  const int frames = static_cast<int>(kGallerySeconds / kFrame + 0.5);
  for (int k = 0; k < count; ++k) {
    // Level 0 is already loaded, since its GameManager supplied the count. Later levels set the
    // preview number first, then rebuild the scene.
    if (k > 0) {
      SaveData::StartPreview(k);
      world.LoadSceneNow(0);
    }
    for (int f = 0; f < frames; ++f) {
      if (!window->PollEvents()) return Fail("the window was closed");
      world.Frame(kFrame);
      window->SwapBuffers();
    }
    const std::string file =
        (std::filesystem::path(options.gallery) / ("level_" + std::to_string(k) + ".png")).string();
    if (!CaptureScreenshot(world, file)) return Fail("cannot write " + file);
    // Each load brings a fresh GameManager: the first one is gone by now.
    GameManager* now = world.FindObjectOfType<GameManager>();
    const TemplateRef played =
        now && k < static_cast<int>(now->levels.size()) ? now->levels[k] : nullptr;
    Log::Info("Gallery: " + file + " (" + (played ? played->name() : std::string("?")) + ")");
  }
  return 0;
}

}  // namespace sk
