// Opening the sound device must leave stderr to the game's own lines: the
// libraries under OpenAL print there when there is no sound card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace sk {
namespace {

// Everything written to file descriptor 2 while fn runs.
template <class Fn>
std::string Stderr(Fn fn) {
  std::fflush(stderr);
  std::FILE* scratch = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(scratch), STDERR_FILENO);
  fn();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::rewind(scratch);
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, scratch)) text += buf;
  std::fclose(scratch);
  return text;
}

TEST(AudioDeviceLog, OpeningTheDeviceWritesOnlyTheGamesOwnLine) {
  Log::StartCapture();
  Log::SetVerbose(true);
  std::unique_ptr<AudioSystem> audio;
  const std::string err =
      Stderr([&] { audio = std::make_unique<AudioSystem>(AudioSystem::Mode::Device); });
  Log::SetVerbose(false);
  std::istringstream lines(err);
  std::string line;
  int ours = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.rfind("[", 0), 0u) << "a line not written by our log";
    if (line.rfind("[info] Audio: ", 0) == 0 || line.rfind("[warning] Audio: ", 0) == 0) ++ours;
  }
  EXPECT_EQ(ours, 1);
  // Whatever the libraries said comes back as debug lines, not lost.
  for (const std::string& l : Log::Captured()) {
    if (l.find("Audio library: ") != std::string::npos) {
      EXPECT_EQ(l.rfind("[debug] ", 0), 0u) << l;
    }
  }
  Log::StopCapture();
  audio.reset();
  EXPECT_EQ(Stderr([] {}), "");
}

}  // namespace
}  // namespace sk
