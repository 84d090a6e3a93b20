/*
 * Builds WAV files byte by byte in memory and checks what the decoder makes of them. Small helpers
 * append little-endian numbers, wrap bodies into chunks and join the chunks under a RIFF header,
 * so a case can spoil one field and leave the rest consistent. Accepted files are compared down to
 * the 16-bit samples; refused ones must return no clip and give a fitting reason. The last test
 * goes through real files in a temporary folder to check the clip's name and the path in the
 * errors.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace sk {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, whatever the byte order of the machine: 0x1234 is stored as 34 12.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Writes the four-character id, the size and the body. The size leaves out the padding byte that
// keeps the next chunk on an even offset: a 3-byte body is recorded as 3 but takes up 4. The id
// must have at least four characters, since exactly four are read.
void PutChunk(Bytes& b, const char* id, const Bytes& body, bool pad = true) {
  b.insert(b.end(), id, id + 4);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (pad && body.size() % 2) b.push_back(0);
}

// The defaults describe valid 16-bit mono PCM, so a case names just the fields it changes.
// Designated initialisers must follow the order of these fields.
struct Fmt {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: consistent with channels and bits
};

Bytes FmtBody(const Fmt& f) {
  Bytes b;
  // Bytes per frame, for example 2 channels * 16 bits / 8 = 4, unless the case forces another
  // value.
  uint16_t align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
  Put16(b, f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  Put32(b, f.rate * align);
  Put16(b, align);
  Put16(b, f.bits);
  return b;
}

Bytes Riff(const std::vector<std::pair<const char*, Bytes>>& chunks) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (auto& [id, data] : chunks) PutChunk(body, id, data);
  Bytes out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts the WAVE tag and the chunks, but not the eight bytes of the RIFF id and
  // the size itself.
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes Wav(const Fmt& f, const Bytes& data) { return Riff({{"fmt ", FmtBody(f)}, {"data", data}}); }

Bytes Pcm16(std::initializer_list<int16_t> v) {
  Bytes b;
  for (int16_t s : v) Put16(b, static_cast<uint16_t>(s));
  return b;
}

TEST(WavDecoding, AcceptsPcmOf8And16BitsMonoAndStereo) {
  // The extensible form is the plain 16-byte body, a 2-byte extension size and 22 bytes of
  // extension, 40 in all.
  Bytes extensible = FmtBody({.tag = 0xFFFE, .channels = 2});
  Put16(extensible, 22);  // cbSize
  Put16(extensible, 16);  // valid bits
  Put32(extensible, 3);   // channel mask
  Put16(extensible, 1);   // PCM sub-format...
  // These 14 bytes complete the 16-byte sub-format field begun by the PCM tag.
  const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  extensible.insert(extensible.end(), tail, tail + 14);

  // Samples of 8 bits widen as (byte - 128) * 256: 0x00 becomes -32768, 0x81 becomes 256 and 0xFF
  // becomes 32512, not 32767. A trailing part of a frame is dropped, so three 8-bit stereo bytes
  // give one frame.
  struct Case {
    const char* label;
    Bytes file;
    int channels, rate;
    std::vector<int16_t> pcm;
  } cases[] = {
      {"16-bit mono", Wav({}, Pcm16({0, 1000, -32768, 32767})), 1, 22050, {0, 1000, -32768, 32767}},
      {"16-bit stereo",
       Wav({.channels = 2, .rate = 44100}, Pcm16({1, -1, 2, -2})),
       2,
       44100,
       {1, -1, 2, -2}},
      // 8-bit is unsigned around 128.
      {"8-bit mono",
       Wav({.rate = 8000, .bits = 8}, {0x80, 0x00, 0xFF}),
       1,
       8000,
       {0, -32768, 32512}},
      {"8-bit stereo, odd data padded",
       Wav({.channels = 2, .bits = 8}, {0x80, 0x81, 0x7F}),
       2,
       22050,
       {0, 256}},
      {"extensible PCM", Riff({{"fmt ", extensible}, {"data", Pcm16({5, 6})}}), 2, 22050, {5, 6}},
      {"unknown chunks skipped, data before fmt",
       Riff({{"LIST", {'a', 'b', 'c'}}, {"data", Pcm16({7})}, {"fmt ", FmtBody({})}}),
       1,
       22050,
       {7}},
      {"partial last frame dropped", Wav({.channels = 2}, Pcm16({1, 2, 3})), 2, 22050, {1, 2}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    auto clip = AudioClip::FromWav(c.file, "x", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->pcm(), c.pcm);
    // samples() counts frames, not single values: four stereo values are two.
    EXPECT_EQ(clip->samples(), static_cast<int>(c.pcm.size()) / c.channels);
  }
}

TEST(WavDecoding, RefusesOtherEncodingsAndBrokenFilesWithAReason) {
  Bytes good = Wav({}, Pcm16({1, 2, 3, 4}));
  Bytes hugeData = good;
  // Offset 40 is the low byte of the data size: 12 bytes of RIFF header, 24 of fmt chunk and 4 of
  // data id come before it. The chunk then claims 255 bytes where 8 exist.
  hugeData[40] = 0xFF;  // data chunk size far beyond the file
  // The reason is a fragment that the message must contain, which ties the refusal to the intended
  // check and leaves the rest of the wording free.
  struct Case {
    const char* label;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"empty", {}, "no RIFF/WAVE header"},
      {"not RIFF", Bytes(64, 'x'), "no RIFF/WAVE header"},
      {"float samples", Wav({.tag = 3, .bits = 32}, Pcm16({0, 0})), "only PCM"},
      {"ADPCM", Wav({.tag = 2, .bits = 4}, Pcm16({0})), "only PCM"},
      {"24-bit", Wav({.bits = 24}, Bytes(6, 0)), "only 8 and 16"},
      {"six channels", Wav({.channels = 6}, Bytes(12, 0)), "only mono and stereo"},
      {"no channels", Wav({.channels = 0}, Bytes(2, 0)), "only mono and stereo"},
      {"zero rate", Wav({.rate = 0}, Pcm16({1})), "bad sample rate"},
      {"wrong block size", Wav({.blockAlign = 3}, Pcm16({1})), "block size"},
      {"short fmt", Riff({{"fmt ", Bytes(10, 0)}, {"data", Pcm16({1})}}), "at least 16"},
      {"no fmt", Riff({{"data", Pcm16({1})}}), "no fmt chunk"},
      {"no data", Riff({{"fmt ", FmtBody({})}}), "no data chunk"},
      {"empty data", Wav({}, {}), "no samples"},
      {"data size past the end", hugeData, "truncated"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    EXPECT_FALSE(AudioClip::FromWav(c.file, "x", error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(WavDecoding, EveryTruncationOfAFileIsRefusedNotMisread) {
  Bytes good = Wav({.channels = 2}, Pcm16({1, 2, 3, 4, 5, 6}));
  std::string error;
  ASSERT_TRUE(AudioClip::FromWav(good, "x", error)) << error;
  // The file has 56 bytes, so this tries lengths 0 to 55. Even a cut of one byte is refused,
  // because the data size then promises more than is there; a partial last frame is tolerated only
  // when the size is honest.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
    // Cleared so that a message from the previous length cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(AudioClip::FromWav(cut, "x", error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(WavDecoding, FileLoaderNamesTheClipAndThePathOfAFailure) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("sk_wav_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Bytes good = Wav({}, Pcm16({1, 2}));
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(dir / "Hit.Big.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), static_cast<long>(good.size()));
  std::ofstream(dir / "bad.wav", std::ios::binary) << "RIFF....WAVEjunk";

  std::string error;
  auto clip = LoadAudioClip((dir / "Hit.Big.wav").string(), error);
  ASSERT_TRUE(clip) << error;
  // Only the last extension is removed; the dot inside the name stays.
  EXPECT_EQ(clip->name(), "Hit.Big");
  EXPECT_FLOAT_EQ(clip->length(), 2.0f / 22050.0f);

  // Bad content, a missing file and a folder must all fail with a message that starts with the
  // path asked for.
  for (const char* name : {"bad.wav", "missing.wav", ""}) {
    SCOPED_TRACE(name);
    std::string path = (dir / name).string();  // "" names the folder itself
    error.clear();
    EXPECT_FALSE(LoadAudioClip(path, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sk
