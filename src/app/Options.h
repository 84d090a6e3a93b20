#pragma once
// The command line: `skewer [options]`. Parsing never exits or prints; the
// caller reports the error as "skewer: <error>; try --help" with status 2.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sk {

struct Options {
  bool headless = false;             ///< no window, no sound device, 1/60 s frames
  bool autoplay = false;             ///< the built-in player aims and shoots
  std::optional<int> levels;         ///< stop after this many level endings (>= 1)
  std::optional<double> simSeconds;  ///< stop after this much game time (> 0 s)
  std::optional<uint32_t> seed;      ///< seed of the game's random generator
  std::string dataDir;               ///< persistent data folder; empty: the per-user one
  std::string contentDir;            ///< content folder; empty: the one beside the program
  std::string screenshot;            ///< PNG written at exit; empty: none
  std::string levelTemplate;  ///< developer: play only this level template; empty: the scene's
  int windowWidth = 0;        ///< developer: window size in window units; 0: the default
  int windowHeight = 0;
  std::optional<int> level;   ///< play this level number; the save file is left alone
  std::string gallery;        ///< render every level template's first platform here and exit
  bool checkContent = false;  ///< validate all content and exit
  bool stats = false;         ///< print run statistics at exit
  bool dev = false;           ///< developer mode of a window run: developer keys, screenshots
  bool adsOffline = false;    ///< --ads offline: the local ad network fails every load
  bool help = false;
  bool version = false;
};

/// The options, or a one-line description of what is wrong (no "skewer:"
/// prefix, no hint): exactly one of the two is meaningful.
struct ParsedOptions {
  Options options;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// Parses the arguments after the program name. Both "--opt value" and
/// "--opt=value" are accepted; the first problem found is reported.
ParsedOptions ParseOptions(const std::vector<std::string>& args);
/// Same, from main's argc/argv (argv[0] is skipped).
ParsedOptions ParseOptions(int argc, const char* const* argv);

/// The option table printed by --help (several lines, ends with a newline).
std::string HelpText();
/// "skewer <version>".
std::string VersionText();

}  // namespace sk
