#include "app/Program.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "app/Autoplay.h"
#include "app/Availability.h"
#include "app/ContentSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/files/DataFolder.h"
#include "app/GameSetup.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "platform/core/Log.h"

namespace sk {

namespace {

constexpr int kUsageError = 2;

int Refuse(const std::string& what) {
  std::fprintf(stderr, "skewer: %s\n", what.c_str());
  return kUsageError;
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
  if (!library->CheckAll(error)) {
    std::fprintf(stderr, "skewer: content: %s\n", error.c_str());
    return 1;
  }
  Log::Info("Content OK: " + library->root());
  return 0;
}

// Resolves the persistent data folder (--data-dir or the per-user one).
bool OpenDataFolder(const Options& options) {
  if (!options.dataDir.empty()) DataFolder::SetPath(options.dataDir);
  if (!DataFolder::Prepare()) {
    std::fprintf(stderr, "skewer: %s\n", DataFolder::error().c_str());
    return false;
  }
  return true;
}

int RunHeadless(const Options& options) {
  auto library = OpenContent(options);
  if (!library || !OpenDataFolder(options)) return 1;
  World world;
  BuildWorld(world, options, DataFolder::path());
  Log::Info(std::string("Skewer ") + SKEWER_VERSION + " headless, seed " +
            std::to_string(*options.seed));
  library->InstallSceneBuilder(world);
  world.LoadSceneNow(0);
  HeadlessRunner runner(world, options.levels, options.simSeconds);
  if (options.autoplay)
    world.AddSystem(std::make_unique<Autoplay>([&runner](const Autoplay::LevelReport& report) {
      std::printf("%s\n", Autoplay::ToJson(report).c_str());
      std::fflush(stdout);
      runner.NotifyLevelEnded();
    }));
  const auto start = std::chrono::steady_clock::now();
  runner.Run();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (options.stats) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "stats: %ld frames, %.3f s game time, %.3f s wall time, %.0f fps",
                  runner.frames(), runner.simSeconds(), wall,
                  wall > 0.0 ? static_cast<double>(runner.frames()) / wall : 0.0);
    Log::Info(line);
  }
  return 0;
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
  return RunHeadless(options);
}

}  // namespace sk
