#include "app/Program.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "app/Autoplay.h"
#include "app/Availability.h"
#include "app/ContentSetup.h"
#include "app/Gallery.h"
#include "app/GameScenes.h"
#include "app/GameSetup.h"
#include "app/GameWindow.h"
#include "app/HeadlessRunner.h"
#include "app/LevelEndings.h"
#include "app/Options.h"
#include "app/WindowRunner.h"
#include "level/LevelRules.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/DevEditor.h"
#include "platform/core/Log.h"
#include "platform/files/DataFolder.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "progress/SaveData.h"

namespace sk {

namespace {

constexpr int kUsageError = 2;

int Refuse(const std::string& what) {
  std::fprintf(stderr, "skewer: %s\n", what.c_str());
  return kUsageError;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "skewer: %s\n", what.c_str());
  return 1;
}

// Opens the content folder and registers everything it may name; null (with a
// one-line message already printed) when the folder or its project is unusable.
std::unique_ptr<ContentLibrary> OpenContent(const Options& options) {
  auto library = std::make_unique<ContentLibrary>(ContentLibrary::FindRoot(options.contentDir));
  RegisterAllContent(*library);
  std::string error;
  if (!library->LoadProject(error)) {
    std::fprintf(stderr, "skewer: content: %s\n", error.c_str());
    return nullptr;
  }
  return library;
}

int CheckContent(const Options& options) {
  auto library = OpenContent(options);
  if (!library) return 1;
  std::string error;
  if (!library->CheckAll(error) || !CheckLevelRules(*library, error)) {
    std::fprintf(stderr, "skewer: content: %s\n", error.c_str());
    return 1;
  }
  Log::Info("Content OK: " + library->root());
  return 0;
}

// Resolves the persistent data folder (--data-dir or the per-user one) and
// makes sure the progress can be kept there: a run that cannot save would
// play on and lose it all.
bool OpenDataFolder(const Options& options) {
  if (!options.dataDir.empty()) DataFolder::SetPath(options.dataDir);
  std::string error;
  if (!DataFolder::Prepare())
    error = DataFolder::error();
  else
    SaveData::CheckSaveFile(DataFolder::path(), error);
  if (!error.empty()) {
    std::fprintf(stderr, "skewer: %s\n", error.c_str());
    return false;
  }
  return true;
}

// What both runs need before the first frame.
struct RunSetup {
  std::unique_ptr<ContentLibrary> library;
  TemplateRef levelTemplate;  // --level-template, else null
};

bool PrepareRun(const Options& options, RunSetup& setup) {
  setup.library = OpenContent(options);
  if (!setup.library) return false;
  // Everything is checked before the first frame: content refused later would
  // only be logged, and the run would play an empty scene.
  std::string refused;
  if (!setup.library->CheckLoads(refused)) {
    std::fprintf(stderr, "skewer: content: %s\n", refused.c_str());
    return false;
  }
  if (!options.levelTemplate.empty()) {
    std::string error;
    setup.levelTemplate = setup.library->LoadTemplate(options.levelTemplate, error);
    if (!setup.levelTemplate) {
      std::fprintf(stderr, "skewer: --level-template: %s\n", error.c_str());
      return false;
    }
  }
  if (!OpenDataFolder(options)) return false;
  // A preview never touches the player's progress.
  if (options.level) SaveData::StartPreview(*options.level);
  return true;
}

void StartGame(World& world, RunSetup& setup) {
  InstallGameScenes(world, *setup.library, setup.levelTemplate);
  world.LoadSceneNow(0);
}

void LogRunStats(long frames, double gameSeconds, double wallSeconds) {
  char line[160];
  std::snprintf(line, sizeof line,
                "stats: %ld frames, %.3f s game time, %.3f s wall time, %.0f fps", frames,
                gameSeconds, wallSeconds,
                wallSeconds > 0.0 ? static_cast<double>(frames) / wallSeconds : 0.0);
  Log::Info(line);
}

// Counts level endings for the runner. The autoplay player counts its own,
// once it has printed the level's line: after the win's payout, so a run that
// stops at the last ending has saved it.
void WatchLevelEndings(World& world, const Options& options, std::function<void()> ended) {
  if (options.autoplay)
    world.AddSystem(std::make_unique<Autoplay>(
        [ended](const Autoplay::LevelReport& report) {
          std::printf("%s\n", Autoplay::ToJson(report).c_str());
          std::fflush(stdout);
          ended();
        },
        options.seed.value_or(1)));
  else
    world.AddSystem(
        std::make_unique<LevelEndings>([ended](bool) { ended(); }, options.levels.has_value()));
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int RunHeadless(const Options& options) {
  RunSetup setup;
  if (!PrepareRun(options, setup)) return 1;
  World world;
  BuildWorld(world, options, DataFolder::path());
  Log::Info(std::string("Skewer ") + SKEWER_VERSION + " headless, seed " +
            std::to_string(*options.seed));
  HeadlessRunner runner(world, options.levels, options.simSeconds);
  WatchLevelEndings(world, options, [&runner] { runner.NotifyLevelEnded(); });
  StartGame(world, setup);
  const auto start = std::chrono::steady_clock::now();
  runner.Run();
  if (options.stats) LogRunStats(runner.frames(), runner.simSeconds(), SecondsSince(start));
  return 0;
}

int RunGalleryWindow(const Options& options) {
  RunSetup setup;
  if (!PrepareRun(options, setup)) return 1;
  return RunGallery(options, *setup.library, setup.levelTemplate);
}

int RunWindow(const Options& options) {
  RunSetup setup;
  if (!PrepareRun(options, setup)) return 1;
  // Declared before the world: the world's renderer frees GL objects in its context.
  GameWindow opened;
  std::string error;
  if (!OpenGameWindow(options, opened, error)) return Fail(error);
  std::unique_ptr<Window> window = std::move(opened.window);
  std::unique_ptr<GlRenderer> gl = std::move(opened.gl);
  const std::string context = GlRenderer::ContextDescription();

  World world;
  BuildWorld(world, options, DataFolder::path(), std::move(gl));
  // The autoplay player drives the pointer itself; the window only shows the game.
  SdlInput* input = nullptr;
  if (options.autoplay)
    world.GetSystem<Input>()->SetBackend(std::make_unique<ScriptedInput>());
  else
    input = world.GetSystem<Input>()->SetBackend(std::make_unique<SdlInput>(
        window->width(), window->height(), window->pixelWidth(), window->pixelHeight()));
  Log::Info(std::string("Skewer ") + SKEWER_VERSION + " window " +
            std::to_string(window->pixelWidth()) + "x" + std::to_string(window->pixelHeight()) +
            ", seed " + std::to_string(*options.seed) + ", " + window->videoDriver() + ", " +
            context);
  // --dev opens the development editor: its game view is the window's drawable.
  std::optional<DevEditor::Scope> devEditor;
  if (options.dev) {
    Window* w = window.get();
    devEditor.emplace([w] {
      return Vector2(static_cast<float>(w->pixelWidth()), static_cast<float>(w->pixelHeight()));
    });
    Log::Info("Developer mode: S screenshot, B / N launch / stop, L cut the left arm");
  }
  WindowRunner runner(world, *window, input, options.levels, options.simSeconds);
  WatchLevelEndings(world, options, [&runner] { runner.NotifyLevelEnded(); });
  StartGame(world, setup);
  const auto start = std::chrono::steady_clock::now();
  runner.Run();
  const double wall = SecondsSince(start);
  int status = 0;
  if (!options.screenshot.empty()) {
    if (CaptureScreenshot(world, options.screenshot))
      Log::Info("Screenshot: " + options.screenshot);
    else
      status = 1;
  }
  if (options.stats) {
    LogRunStats(runner.frames(), runner.simSeconds(), wall);
    Log::Info("frame times: " + runner.frameStats().Summary());
  }
  return status;
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  ParsedOptions parsed = ParseOptions(argc, argv);
  if (!parsed.ok()) return Refuse(parsed.error + "; try --help");
  Options options = parsed.options;
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", VersionText().c_str());
    return 0;
  }
  if (options.checkContent) return CheckContent(options);
  if (std::string missing = UnavailableFeature(options); !missing.empty())
    return Refuse(missing + " is not available yet");
  // An unseeded run still logs its seed, so it can be repeated with --seed.
  if (!options.seed) options.seed = std::random_device{}();
  if (!options.gallery.empty()) return RunGalleryWindow(options);
  return options.headless ? RunHeadless(options) : RunWindow(options);
}

}  // namespace sk
