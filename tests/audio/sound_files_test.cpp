/*
 * Loads the game's real sound files from the source tree and checks what playback relies on:
 * format, length, loudness and total size. A second test looks at the seam of the looping theme.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/AudioClip.h"

namespace sk {
namespace {

TEST(SoundFiles, TheGameSoundsLoadAndFitTheirUse) {
  const std::string dir = std::string(SKEWER_SOURCE_DIR) + "/content/sounds/";
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  } cases[] = {{"ArrowGo", 0.1f, 1.0f}, {"ArrowBodyHit", 0.1f, 1.0f}, {"ArrowWallHit", 0.1f, 1.0f},
               {"Theme", 8.0f, 16.0f},  {"Explosion", 0.5f, 3.0f},    {"Explosion2", 0.5f, 3.0f},
               {"Explosion3", 0.5f, 3.0f}};
  uintmax_t bytes = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = LoadAudioClip(dir + c.name + ".wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    int peak = 0;
    // Taken as an int, a sample of -32768 counts as 32768 and fails the clipping check below.
    for (int16_t s : clip->pcm()) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000);   // audible
    EXPECT_LT(peak, 32767);  // not clipped
    bytes += std::filesystem::file_size(dir + c.name + ".wav");
  }
  // The limit is for all seven files together, 1500 KiB on disk.
  EXPECT_LT(bytes, 1500u * 1024);
}

TEST(SoundFiles, ThemeLoopsWithoutAClick) {
  std::string error;
  auto theme = LoadAudioClip(std::string(SKEWER_SOURCE_DIR) + "/content/sounds/Theme.wav", error);
  ASSERT_TRUE(theme) << error;
  const auto& pcm = theme->pcm();
  // The jump across the seam is no bigger than the largest step inside the tune.
  int largestStep = 0;
  for (size_t i = 1; i < pcm.size(); ++i)
    largestStep = std::max(largestStep, std::abs(pcm[i] - pcm[i - 1]));
  // In a loop the first sample follows the last one, so this difference is the step heard at the
  // seam.
  EXPECT_LE(std::abs(pcm.front() - pcm.back()), largestStep);
}

}  // namespace
}  // namespace sk
