/*
 * Checks the command line parser and the texts printed for help and version. Tables of argument
 * lists go through ParseOptions: good ones must come back ok with the expected Options, bad ones
 * must give one exact error line. The list form takes the arguments alone, while the argc and argv
 * form also gets the program name and must skip it. The error texts are compared in full, so a
 * change of wording in the parser has to be made here too.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

using Args = std::vector<std::string>;

// The check is a function because each case looks at different fields; what is the label printed
// when it fails.
struct GoodCase {
  Args args;
  std::function<bool(const Options&)> holds;
  const char* what;
};

// The cases cover both ways to give a value, the ends of the number ranges, and options that may
// stand together.
TEST(OptionsParse, AcceptsTheWholeCommandLine) {
  const GoodCase cases[] = {
      {{},
       [](const Options& o) {
         // Number options are empty when not given, so the negation here asks whether they are
         // absent and not whether they are zero. That is why "--seed 0" further down can be told
         // from no seed at all: an empty optional never equals 0u.
         return !o.headless && !o.autoplay && !o.levels && !o.simSeconds && !o.seed &&
                o.dataDir.empty() && o.contentDir.empty() && o.screenshot.empty() &&
                o.levelTemplate.empty() && !o.checkContent && !o.stats && !o.help && !o.version;
       },
       "nothing given, nothing set"},
      {{"--headless", "--autoplay", "--levels", "5"},
       [](const Options& o) { return o.headless && o.autoplay && o.levels == 5; },
       "the autoplay run"},
      {{"--levels=1"}, [](const Options& o) { return o.levels == 1; }, "--opt=value form"},
      {{"--levels", "2147483647"},
       [](const Options& o) { return o.levels == 2147483647; },
       "int max"},
      {{"--sim-seconds", "1"},
       [](const Options& o) { return o.simSeconds == 1.0; },
       "whole seconds"},
      {{"--sim-seconds", "0.25"},
       [](const Options& o) { return o.simSeconds == 0.25; },
       "fraction"},
      {{"--sim-seconds=2e1"}, [](const Options& o) { return o.simSeconds == 20.0; }, "exponent"},
      {{"--seed", "0"}, [](const Options& o) { return o.seed == 0u; }, "seed 0 is a seed"},
      {{"--seed", "4294967295"}, [](const Options& o) { return o.seed == 4294967295u; }, "u32 max"},
      {{"--data-dir", "/tmp/a b", "--content", "c", "--screenshot", "out.png"},
       [](const Options& o) {
         // The blank in "/tmp/a b" is kept since the shell has already split the arguments; the
         // parser must not split or trim them again.
         return o.dataDir == "/tmp/a b" && o.contentDir == "c" && o.screenshot == "out.png";
       },
       "paths kept verbatim"},
      {{"--data-dir=x=y"},
       [](const Options& o) { return o.dataDir == "x=y"; },
       "only the first = splits"},
      {{"--check-content", "--stats", "--help", "--version"},
       [](const Options& o) { return o.checkContent && o.stats && o.help && o.version; },
       "flags"},
      {{"--level-template", "templates/levels/a.json", "--screenshot", "s.png"},
       [](const Options& o) {
         // --level-template is allowed with a window option such as --screenshot, though the help
         // text lists it under the developer options.
         return o.levelTemplate == "templates/levels/a.json" && o.screenshot == "s.png";
       },
       "a developer option beside a window option"},
      {{"--level", "0", "--level-template", "templates/levels/a.json"},
       [](const Options& o) { return o.level == 0 && !o.levelTemplate.empty(); },
       "a level number beside a template: the strip shows that number"},
      {{"--level=2147483647"}, [](const Options& o) { return o.level == 2147483647; }, "int max"},
      {{"--gallery", "docs/levels", "--level-template", "templates/levels/a.json"},
       [](const Options& o) { return o.gallery == "docs/levels" && !o.level; },
       "the gallery of one template"},
      {{"--headless", "--headless"},
       [](const Options& o) { return o.headless; },
       "a repeated flag is harmless"},
      {{"--dev", "--ads", "offline"},
       [](const Options& o) { return o.dev && o.adsOffline; },
       "developer mode with the ads offline"},
      {{"--headless", "--ads=online"},
       [](const Options& o) { return !o.dev && !o.adsOffline; },
       "ads online is the default"},
  };
  for (const GoodCase& c : cases) {
    ParsedOptions p = ParseOptions(c.args);
    // The error text is part of the failure message, so a refused good line shows at once what the
    // parser objected to.
    EXPECT_TRUE(p.ok()) << c.what << ": " << p.error;
    EXPECT_TRUE(c.holds(p.options)) << c.what;
  }
}

// Each case has one expected message, compared word for word, that names the option and, for a bad
// value, repeats what was typed.
TEST(OptionsParse, RefusesBadCommandLinesWithOneClearLine) {
  struct BadCase {
    Args args;
    std::string error;
  };
  // A following argument that starts with two dashes is not taken as a value, so "--data-dir
  // --headless" lacks one, but "-3" is taken and then fails the range check. A flag takes no
  // value, so the 5 after "--headless" is a stray argument. Numbers must fill the whole text:
  // "3x", " 3" and "0x10" are refused, and "1e999" is too large for a double. An option with a
  // value may be given once, even if the value is the same, while a flag may be repeated.
  const BadCase cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=3"}, "unknown option '--bogus'"},
      {{"-h"}, "unknown option '-h'"},
      {{"levels"}, "unexpected argument 'levels'"},
      {{"--headless", "5"}, "unexpected argument '5'"},
      {{"--"}, "unexpected argument '--'"},
      {{"--levels"}, "--levels needs a value (--levels N)"},
      {{"--levels="}, "--levels needs a value (--levels N)"},
      {{"--data-dir", "--headless"}, "--data-dir needs a value (--data-dir DIR)"},
      {{"--screenshot", ""}, "--screenshot needs a value (--screenshot FILE)"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--levels", "0"}, "--levels must be a whole number from 1 to 2147483647 (got '0')"},
      {{"--levels", "-3"}, "--levels must be a whole number from 1 to 2147483647 (got '-3')"},
      {{"--levels", "2147483648"},
       "--levels must be a whole number from 1 to 2147483647 (got '2147483648')"},
      {{"--levels", "3x"}, "--levels must be a whole number from 1 to 2147483647 (got '3x')"},
      {{"--levels", "2.5"}, "--levels must be a whole number from 1 to 2147483647 (got '2.5')"},
      {{"--levels", " 3"}, "--levels must be a whole number from 1 to 2147483647 (got ' 3')"},
      {{"--seed", "4294967296"},
       "--seed must be a whole number from 0 to 4294967295 (got '4294967296')"},
      {{"--seed", "-1"}, "--seed must be a whole number from 0 to 4294967295 (got '-1')"},
      {{"--seed", "0x10"}, "--seed must be a whole number from 0 to 4294967295 (got '0x10')"},
      {{"--seed", "99999999999999999999999"},
       "--seed must be a whole number from 0 to 4294967295 (got '99999999999999999999999')"},
      {{"--sim-seconds", "0"},
       "--sim-seconds must be a number of seconds greater than 0 (got '0')"},
      {{"--sim-seconds", "-1"},
       "--sim-seconds must be a number of seconds greater than 0 (got '-1')"},
      {{"--sim-seconds", "abc"},
       "--sim-seconds must be a number of seconds greater than 0 (got 'abc')"},
      {{"--sim-seconds", "nan"},
       "--sim-seconds must be a number of seconds greater than 0 (got 'nan')"},
      {{"--sim-seconds", "inf"},
       "--sim-seconds must be a number of seconds greater than 0 (got 'inf')"},
      {{"--sim-seconds", "1e999"},
       "--sim-seconds must be a number of seconds greater than 0 (got '1e999')"},
      {{"--sim-seconds", "1s"},
       "--sim-seconds must be a number of seconds greater than 0 (got '1s')"},
      {{"--levels", "2", "--levels", "3"}, "--levels is given more than once"},
      {{"--seed=1", "--seed", "1"}, "--seed is given more than once"},
      {{"--data-dir", "a", "--data-dir=b"}, "--data-dir is given more than once"},
      {{"--screenshot", "a.png", "--headless"},
       "--screenshot needs the window run (drop --headless; SDL_VIDEODRIVER=offscreen renders "
       "with no display)"},
      {{"--level-template"}, "--level-template needs a value (--level-template PATH)"},
      {{"--level", "-1"}, "--level must be a level number from 0 to 2147483647 (got '-1')"},
      {{"--level", "2147483648"},
       "--level must be a level number from 0 to 2147483647 (got '2147483648')"},
      {{"--level", "four"}, "--level must be a level number from 0 to 2147483647 (got 'four')"},
      {{"--level", "1", "--level", "2"}, "--level is given more than once"},
      {{"--gallery"}, "--gallery needs a value (--gallery DIR)"},
      {{"--gallery", "g", "--headless"},
       "--gallery needs the window run (drop --headless; SDL_VIDEODRIVER=offscreen renders with "
       "no display)"},
      {{"--gallery", "g", "--level", "3"}, "--gallery renders every level itself; drop --level"},
      {{"--dev", "--headless"},
       "--dev needs the window run (drop --headless; SDL_VIDEODRIVER=offscreen renders with no "
       "display)"},
      {{"--ads", "off"}, "--ads must be 'offline' or 'online' (got 'off')"},
      {{"--ads"}, "--ads needs a value (--ads MODE)"},
      // The first problem is the one reported.
      {{"--levels", "0", "--bogus"},
       "--levels must be a whole number from 1 to 2147483647 (got '0')"},
  };
  for (const BadCase& c : cases) {
    // The brackets keep an empty argument visible: "--screenshot" with an empty value is shown as
    // [--screenshot][].
    std::string joined;
    for (auto& a : c.args) joined += "[" + a + "]";
    ParsedOptions p = ParseOptions(c.args);
    EXPECT_FALSE(p.ok()) << joined;
    EXPECT_EQ(p.error, c.error) << joined;
    // The message must fit on one line even though it may quote the user's own text.
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << joined;
  }
}

// The count of 4 includes the program name. If it were parsed as well, "/path/to/skewer" would be
// refused as an unexpected argument and the check for ok would fail.
TEST(OptionsParse, ArgvSkipsTheProgramName) {
  const char* argv[] = {"/path/to/skewer", "--headless", "--seed", "7"};
  ParsedOptions p = ParseOptions(4, argv);
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_TRUE(p.options.headless);
  EXPECT_EQ(p.options.seed, 7u);
}

TEST(OptionsText, HelpListsEveryOptionAndVersionNamesTheBuild) {
  const std::string help = HelpText();
  // The names are searched with their value placeholders, so "--levels N" also fixes how the value
  // is written in the help.
  for (const char* name :
       {"--headless", "--autoplay", "--levels N", "--sim-seconds T", "--seed N", "--data-dir DIR",
        "--content DIR", "--screenshot FILE", "--check-content", "--stats", "--help", "--version"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
  // Developer options come after the player's, under their own heading.
  const size_t developer = help.find("\ndeveloper options:\n");
  // The test stops here if the heading is missing, because npos is the largest position and the
  // order checks below would then compare against a place that does not exist.
  ASSERT_NE(developer, std::string::npos);
  EXPECT_GT(help.find("--level-template PATH"), developer);
  EXPECT_GT(help.find("--gallery DIR"), developer);
  // The blank and the N matter: "--level N" matches neither "--levels N" nor "--level-template
  // PATH", so this finds the player's option and shows that it stands before the developer
  // heading.
  EXPECT_LT(help.find("--level N"), developer);
  EXPECT_LT(help.find("--version"), developer);
  EXPECT_GT(help.find("--dev"), developer);
  // The keys --dev brings.
  const size_t keys = help.find("\ndeveloper keys (with --dev):\n");
  ASSERT_NE(keys, std::string::npos);
  // The search starts at the keys heading, so a match earlier in the help does not count. The
  // newline and two blanks before each key tie it to the start of its own row, where a bare letter
  // such as S would be found in almost any text.
  for (const char* key : {"\n  S ", "\n  B / N ", "\n  L "})
    EXPECT_NE(help.find(key, keys), std::string::npos) << key;
  // SKEWER_VERSION is a macro, so the expected text follows the build's version and needs no edit
  // here when that changes.
  EXPECT_EQ(VersionText(), std::string("skewer ") + SKEWER_VERSION);
}

}  // namespace
}  // namespace sk
