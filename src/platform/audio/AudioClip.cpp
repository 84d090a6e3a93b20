/*
 * Turns WAV data into clips of interleaved 16-bit samples, or explains why it cannot.
 * LoadAudioClip reads a file into memory and passes the bytes to FromWav, which walks the chunks,
 * has ReadFormat check the format, and converts the samples. FromSamples skips the parsing and
 * wraps samples that are already in memory, under the same channel and rate limits.
 */
#include "platform/audio/AudioClip.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace sk {

namespace {

constexpr int kMaxFrequency = 384000;
// 256 shifted left by 20 is 268,435,456 bytes, the 256 MB named in the load error.
constexpr size_t kMaxFileBytes = size_t{256} << 20;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Tail of the KSDATAFORMAT_SUBTYPE_PCM GUID; its first two bytes are the format tag.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// WAV numbers are little-endian. Building them byte by byte works at unaligned addresses and on
// any host: 0x44 0xAC gives 0xAC44, or 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Widened to unsigned before shifting, because a top byte of 0x80 or more shifted by 24 would
  // not fit a signed int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Format {
  uint16_t tag = 0;
  int channels = 0;
  uint32_t frequency = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Reads a fmt chunk; returns the reason it is refused, or empty.
std::string ReadFormat(const uint8_t* p, uint32_t size, Format& f) {
  // The fixed fields read below end at byte 16.
  if (size < 16) return "the fmt chunk is " + std::to_string(size) + " bytes, expected at least 16";
  f.tag = U16(p);
  f.channels = U16(p + 2);
  f.frequency = U32(p + 4);
  f.blockAlign = U16(p + 12);
  f.bits = U16(p + 14);
  if (f.tag == kFormatExtensible) {
    // The GUID tail starts at byte 26 and is 14 bytes long, so the comparison needs all 40.
    if (size < 40)
      return "the extensible fmt chunk is " + std::to_string(size) + " bytes, expected 40";
    uint16_t sub = U16(p + 24);
    if (std::memcmp(p + 26, kGuidTail, sizeof kGuidTail) != 0 || sub != kFormatPcm)
      return "unsupported encoding (extensible sub-format " + std::to_string(sub) +
             "); only PCM is supported";
    // Stored as plain PCM so that the common checks below accept it.
    f.tag = kFormatPcm;
  }
  if (f.tag != kFormatPcm)
    return "unsupported encoding (format tag " + std::to_string(f.tag) + "); only PCM is supported";
  if (f.channels != 1 && f.channels != 2)
    return "unsupported channel count " + std::to_string(f.channels) + "; only mono and stereo";
  if (f.bits != 8 && f.bits != 16)
    return "unsupported sample size of " + std::to_string(f.bits) + " bits; only 8 and 16";
  if (f.frequency == 0 || f.frequency > static_cast<uint32_t>(kMaxFrequency))
    return "bad sample rate " + std::to_string(f.frequency) + " Hz";
  // Stereo at 16 bits must give 4 bytes per frame. This also ensures the block size is not zero
  // when FromWav divides by it, and that the sample loops stay inside the data chunk.
  if (f.blockAlign != f.channels * f.bits / 8)
    return "block size " + std::to_string(f.blockAlign) + " does not match " +
           std::to_string(f.channels) + " channel(s) of " + std::to_string(f.bits) + " bits";
  return {};
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes,
                                                    const std::string& name, std::string& error) {
  const uint8_t* b = bytes.data();
  const size_t n = bytes.size();
  auto fail = [&](std::string why) {
    error = std::move(why);
    return nullptr;
  };
  // The length is tested first so that the comparisons cannot read past a short buffer.
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (no RIFF/WAVE header)");

  std::optional<Format> format;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  // The RIFF size field is often wrong in the wild; the file's real length bounds the chunks.
  size_t at = 12;
  // at never passes n, so the unsigned subtraction cannot wrap. Fewer than 8 leftover bytes cannot
  // hold a chunk header and are ignored.
  while (n - at >= 8) {
    const uint8_t* id = b + at;
    uint32_t size = U32(b + at + 4);
    at += 8;
    // Compared with what remains instead of adding size to at, which could overflow where size_t
    // is 32 bits.
    if (size > n - at)
      return fail("truncated: the \"" + std::string(reinterpret_cast<const char*>(id), 4) +
                  "\" chunk says " + std::to_string(size) + " bytes but " + std::to_string(n - at) +
                  " remain");
    // The first fmt and the first data chunk count, in either order; later ones and other chunk
    // types are skipped.
    if (std::memcmp(id, "fmt ", 4) == 0 && !format) {
      Format f;
      std::string why = ReadFormat(b + at, size, f);
      if (!why.empty()) return fail(why);
      format = f;
    } else if (std::memcmp(id, "data", 4) == 0 && !data) {
      data = b + at;
      dataSize = size;
    }
    at += size;
    // A 5 byte chunk takes up 6. The bounds test accepts a file whose last chunk lacks its padding
    // byte.
    if (size % 2 == 1 && at < n) ++at;  // chunks are padded to even length
  }
  if (!format) return fail("no fmt chunk (not a complete WAV file)");
  if (!data) return fail("no data chunk (not a complete WAV file)");

  // Division drops an incomplete last frame: 10 bytes at 4 per frame give 2 frames.
  const int frames = static_cast<int>(dataSize / static_cast<uint32_t>(format->blockAlign));
  if (frames == 0) return fail("the data chunk holds no samples");
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * format->channels);
  if (format->bits == 16) {
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(U16(data + 2 * i));
  } else {
    // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and
    // 255 becomes 32512.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((data[i] - 128) << 8);
  }
  return std::shared_ptr<const AudioClip>(
      new AudioClip(name, static_cast<int>(format->frequency), format->channels, std::move(pcm)));
}

// Takes interleaved samples and returns null, without a reason, unless they make up at least one
// whole frame and the channels and rate are in range.
std::shared_ptr<const AudioClip> AudioClip::FromSamples(const std::string& name, int frequency,
                                                        int channels,
                                                        std::vector<int16_t> samples) {
  if ((channels != 1 && channels != 2) || frequency < 1 || frequency > kMaxFrequency ||
      samples.size() < static_cast<size_t>(channels) || samples.size() % channels != 0)
    return nullptr;
  return std::shared_ptr<const AudioClip>(
      new AudioClip(name, frequency, channels, std::move(samples)));
}

std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& fullPath, std::string& error) {
  std::error_code ec;
  // Tested separately because opening a folder can succeed on some systems. The error code
  // overload does not throw; a missing path gives false here and is reported by the open below.
  if (std::filesystem::is_directory(fullPath, ec)) {
    error = fullPath + ": is a folder, not a WAV file";
    return nullptr;
  }
  // Opened at the end so that tellg gives the file size.
  std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
  if (!in) {
    error = fullPath + ": cannot open (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::streamoff size = in.tellg();
  // A failed tellg gives -1, so the sign is tested before the cast to an unsigned type.
  if (size < 0 || static_cast<size_t>(size) > kMaxFileBytes) {
    error = fullPath + ": cannot read, or larger than 256 MB";
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = fullPath + ": read failed";
    return nullptr;
  }
  size_t slash = fullPath.find_last_of("/\\");
  std::string name = fullPath.substr(slash == std::string::npos ? 0 : slash + 1);
  // "sounds/door.open.wav" gives "door.open". A leading dot is not taken as an extension, so
  // ".wav" keeps its full name.
  if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  std::string why;
  auto clip = AudioClip::FromWav(bytes, name, why);
  if (!clip) error = fullPath + ": " + why;
  return clip;
}

}  // namespace sk
