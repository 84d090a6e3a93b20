/*
 * Turns the command line into an Options value, or into one error message. A single table of rows
 * drives both the parser and the help text: a row either points at a bool to set or names a setter
 * that checks and stores a value. ParseOptions walks the arguments from left to right and stops at
 * the first problem; only when all of them pass does it check combinations, so the order in which
 * options were given does not matter there.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace sk {

namespace {

using Setter = std::string (*)(Options&, const std::string& value);

/// One row of the command line: a flag sets its bool; an option with a value
/// hands it to its setter, which returns what is wrong with it or "".
struct OptionRow {
  const char* name;
  const char* valueName;  // empty for a flag
  const char* help;
  // A pointer to member, which lets the table name a field before any Options exists. Non-null
  // marks the row as a flag; when it is null, set must be non-null, because the parser then calls
  // it without a test.
  bool Options::*flag;
  Setter set;
  bool developer = false;  // listed apart in --help
};

// Accepts decimal digits up to max; leading zeros are fine, so "007" gives 7. With a max of
// 4294967295, "4294967296" parses but fails the last comparison, while a number too big for 64
// bits fails through ec. Callers use out only on success.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
  // Digits only: no sign, no spaces, no hex.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

std::string Got(const std::string& value) { return " (got '" + value + "')"; }

std::string SetLevels(Options& o, const std::string& v) {
  uint64_t n = 0;
  // ParseUnsigned lets 0 through, so the lower bound is tested here. Its upper bound is the
  // largest int, which keeps the cast below from overflowing.
  if (!ParseUnsigned(v, std::numeric_limits<int>::max(), n) || n < 1)
    return "--levels must be a whole number from 1 to " +
           std::to_string(std::numeric_limits<int>::max()) + Got(v);
  o.levels = static_cast<int>(n);
  return "";
}

std::string SetSimSeconds(Options& o, const std::string& v) {
  double t = 0.0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), t);
  // from_chars also reads "inf" and "nan", hence the isfinite test. The end test refuses trailing
  // text such as "5s", while "1e3" is accepted as 1000.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(t) || t <= 0.0)
    return "--sim-seconds must be a number of seconds greater than 0" + Got(v);
  o.simSeconds = t;
  return "";
}

std::string SetSeed(Options& o, const std::string& v) {
  uint64_t n = 0;
  // 0 is a valid seed: the field is optional, and RunProgram picks a random seed only when it is
  // unset.
  if (!ParseUnsigned(v, std::numeric_limits<uint32_t>::max(), n))
    return "--seed must be a whole number from 0 to 4294967295" + Got(v);
  o.seed = static_cast<uint32_t>(n);
  return "";
}

// Paths are checked by whoever opens them, where the error can name the file.
std::string SetDataDir(Options& o, const std::string& v) {
  o.dataDir = v;
  return "";
}
std::string SetContent(Options& o, const std::string& v) {
  o.contentDir = v;
  return "";
}
std::string SetScreenshot(Options& o, const std::string& v) {
  o.screenshot = v;
  return "";
}
std::string SetLevelTemplate(Options& o, const std::string& v) {
  o.levelTemplate = v;
  return "";
}

std::string SetLevel(Options& o, const std::string& v) {
  uint64_t n = 0;
  if (!ParseUnsigned(v, std::numeric_limits<int>::max(), n))
    return "--level must be a level number from 0 to " +
           std::to_string(std::numeric_limits<int>::max()) + Got(v);
  o.level = static_cast<int>(n);
  return "";
}
std::string SetGallery(Options& o, const std::string& v) {
  o.gallery = v;
  return "";
}
std::string SetAds(Options& o, const std::string& v) {
  if (v != "offline" && v != "online") return "--ads must be 'offline' or 'online'" + Got(v);
  o.adsOffline = v == "offline";
  return "";
}

// Row order is also the order in --help. Rows that leave out the last field are ordinary options,
// since developer defaults to false.
const OptionRow kOptions[] = {
    {"--headless", "", "no window, no sound device; 1/60 s frames as fast as possible",
     &Options::headless, nullptr},
    {"--autoplay", "", "the built-in player aims and shoots", &Options::autoplay, nullptr},
    {"--levels", "N", "stop after N level endings (N >= 1)", nullptr, SetLevels},
    {"--sim-seconds", "T", "stop after T seconds of game time (T > 0)", nullptr, SetSimSeconds},
    {"--seed", "N", "seed of the game's random generator (0 to 4294967295)", nullptr, SetSeed},
    {"--data-dir", "DIR", "persistent data folder (default: the per-user data folder)", nullptr,
     SetDataDir},
    {"--content", "DIR", "content folder (default: the one built beside the program)", nullptr,
     SetContent},
    {"--screenshot", "FILE", "write a PNG of the last rendered frame at exit (window run)", nullptr,
     SetScreenshot},
    {"--check-content", "", "validate all content and exit", &Options::checkContent, nullptr},
    {"--level", "N",
     "play level number N (0-based, as saved) this run; the save file is neither read nor "
     "written",
     nullptr, SetLevel},
    {"--stats", "", "print frames, game and wall time (and, in a window, frame times) at exit",
     &Options::stats, nullptr},
    {"--help", "", "print this table and exit", &Options::help, nullptr},
    {"--version", "", "print the version and exit", &Options::version, nullptr},
    {"--ads", "MODE", "offline: every ad load fails, to watch the failure path (default: online)",
     nullptr, SetAds},
    {"--dev", "", "developer mode of a window run: the developer keys below, screenshots",
     &Options::dev, nullptr, true},
    {"--level-template", "PATH",
     "play only this level template (content path, e.g. templates/levels/x.json)", nullptr,
     SetLevelTemplate, true},
    {"--gallery", "DIR",
     "render the first platform of every level template to DIR/level_K.png and exit (window "
     "run)",
     nullptr, SetGallery, true},
};

// Combinations that cannot work, whatever order they came in.
std::string CheckCombination(const Options& o) {
  if (o.headless && o.dev)
    return "--dev needs the window run (drop --headless; SDL_VIDEODRIVER=offscreen renders with "
           "no display)";
  if (o.headless && !o.screenshot.empty())
    return "--screenshot needs the window run (drop --headless; SDL_VIDEODRIVER=offscreen "
           "renders with no display)";
  if (!o.gallery.empty()) {
    if (o.headless)
      return "--gallery needs the window run (drop --headless; SDL_VIDEODRIVER=offscreen "
             "renders with no display)";
    // Tests whether the option was given, not its number, so --level 0 is refused too.
    if (o.level) return "--gallery renders every level itself; drop --level";
  }
  return "";
}

// Matches the whole name, so "--level" does not find "--levels" and abbreviations are unknown. The
// returned pointer stays valid because the table is static.
const OptionRow* FindOption(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name) return &row;
  return nullptr;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions out;
  std::set<std::string> seenValues;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0 || arg == "--") {
      // Only words the wording: "-x" is called an unknown option, while "x", "-" and "--" are
      // unexpected arguments.
      const bool looksLikeOption = arg.size() > 1 && arg[0] == '-' && arg != "--";
      out.error = (looksLikeOption ? "unknown option '" : "unexpected argument '") + arg + "'";
      return out;
    }
    const size_t eq = arg.find('=');
    // Without '=', eq is npos and substr returns the whole argument.
    const std::string name = arg.substr(0, eq);
    const OptionRow* row = FindOption(name);
    if (!row) {
      out.error = "unknown option '" + name + "'";
      return out;
    }
    if (row->flag) {
      if (eq != std::string::npos) {
        out.error = name + " takes no value";
        return out;
      }
      // Flags never reach the duplicate check below, so repeating one is harmless.
      out.options.*row->flag = true;
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      // Splits at the first '=' only, so the value may itself contain more of them.
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      // Takes the next argument and skips it in the loop. One starting with "--" is left alone:
      // "--levels --stats" reports a missing value, and such a value has to be written as
      // --opt=value. A single dash is taken, so "--sim-seconds -1" gets the setter's range error.
      value = args[++i];
    }
    // Also catches "--opt=", so setters never see an empty string, which in the path fields means
    // not given.
    if (value.empty()) {
      out.error = name + " needs a value (" + name + " " + row->valueName + ")";
      return out;
    }
    // Two values for one setting: which one was meant is anyone's guess.
    if (!seenValues.insert(name).second) {
      out.error = name + " is given more than once";
      return out;
    }
    std::string error = row->set(out.options, value);
    if (!error.empty()) {
      out.error = error;
      return out;
    }
  }
  out.error = CheckCombination(out.options);
  return out;
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to pass over the program name; with no further arguments the list is empty and the
  // defaults stand.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseOptions(args);
}

std::string HelpText() {
  std::string text = "usage: skewer [options]\n";
  // Two passes over the same table, ordinary rows first and developer rows second.
  for (bool developer : {false, true}) {
    text += developer ? "\ndeveloper options:\n" : "\noptions:\n";
    for (const OptionRow& row : kOptions) {
      if (row.developer != developer) continue;
      std::string left = std::string("  ") + row.name;
      if (row.valueName[0]) left += std::string(" ") + row.valueName;
      // Help text starts at column 22 when the left part is shorter than that: "  --headless" is
      // 12 characters and gets 10 spaces. "  --level-template PATH" is 23, so it gets two spaces
      // and its help starts further right.
      if (left.size() < 22)
        left.resize(22, ' ');
      else
        left += "  ";
      text += left + row.help + "\n";
    }
  }
  text +=
      "\ndeveloper keys (with --dev):\n"
      "  S                   screenshot of the game view into Screenshots/<w>x<h>_<hms>.png\n"
      "  B / N               launch / stop the body of a VelocityTest\n"
      "  L                   cut the left arm of a Dismemberment's ragdoll\n"
      "  R                   reset the saved progress (any run)\n";
  text +=
      "\nLog lines go to stderr. With --autoplay, each finished level prints one JSON\n"
      "object on stdout. Bad options exit with status 2.\n";
  return text;
}

std::string VersionText() { return std::string("skewer ") + SKEWER_VERSION; }

}  // namespace sk
