/*
 * Reads TrueType files and turns them into glyph atlases with metrics, and splits UTF-8 text into
 * codepoints for layout. Get rounds the requested size, searches the fonts already baked, and
 * otherwise asks LoadFace for the parsed file before packing an atlas. A parsed face serves every
 * size of its style, so the file and its kerning pairs are read once. Returned fonts belong to the
 * cache and stay at the same address while others are added, but SetFontFiles destroys them, so
 * callers must ask again after it.
 */
#include "platform/ui/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"

namespace sk {

namespace {
constexpr int kAscii = 95;  // printable ASCII, 32..126
// Keeps counting when the font files are replaced, so an atlas uploaded for a dropped font is not
// mistaken for a new font that reuses its memory.
uint64_t nextFontId = 1;
}  // namespace

struct FontCache::Face {
  // info points into these bytes instead of copying them, so data must live as long as info and
  // must not be resized after stbtt_InitFont.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  std::vector<int> kernUnits;  // printable ASCII pairs, font units
};

const BakedFont::Glyph& BakedFont::Find(uint32_t cp) const {
  if (cp < kFirst || cp > kLast) cp = '?';
  return glyphs_[cp - kFirst];
}

float BakedFont::Kerning(uint32_t a, uint32_t b) const {
  if (a < 32 || a > 126 || b < 32 || b > 126 || kerning_.empty()) return 0.0f;
  // A flat table with one row of 95 per left character: 'A' then 'V' is 33 * 95 + 54 = 3189.
  return kerning_[(a - 32) * kAscii + (b - 32)];
}

float BakedFont::MeasureLine(std::u32string_view line) const {
  float w = 0.0f;
  for (size_t i = 0; i < line.size(); ++i) {
    w += Find(line[i]).advance;
    // Kerning applies between neighbours, so the last character adds none. AppendText moves its
    // pen by the same sums, which keeps centred and right-aligned lines in place.
    if (i + 1 < line.size()) w += Kerning(line[i], line[i + 1]);
  }
  return w;
}

FontCache::FontCache() {
  files_[0] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  files_[1] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

// Defined here because Face is incomplete in the header and unique_ptr needs the full type to
// delete it.
FontCache::~FontCache() = default;

FontCache& FontCache::Shared() {
  static FontCache cache;
  return cache;
}

void FontCache::SetFontFiles(std::string regular, std::string bold) {
  files_[0] = std::move(regular);
  files_[1] = std::move(bold);
  for (int i = 0; i < 2; ++i) {
    faces_[i].reset();
    // A failure belongs to the old path, so the new file gets its own attempt.
    failed_[i] = false;
  }
  fonts_.clear();
}

FontCache::Face* FontCache::LoadFace(bool bold) {
  const int i = bold ? 1 : 0;
  if (faces_[i]) return faces_[i].get();
  if (failed_[i]) return nullptr;
  auto face = std::make_unique<Face>();
  std::ifstream f(files_[i], std::ios::binary);
  if (f) face->data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (face->data.empty() || !stbtt_InitFont(&face->info, face->data.data(), 0)) {
    failed_[i] = true;
    Log::Warning("Font: cannot read " + files_[i] + "; text is not drawn");
    return nullptr;
  }
  // Stored unscaled, so the 95 * 95 lookups run once per face and Get only multiplies them for
  // each size.
  face->kernUnits.resize(kAscii * kAscii);
  for (int a = 0; a < kAscii; ++a)
    for (int b = 0; b < kAscii; ++b)
      face->kernUnits[a * kAscii + b] = stbtt_GetCodepointKernAdvance(&face->info, a + 32, b + 32);
  faces_[i] = std::move(face);
  return faces_[i].get();
}

const BakedFont* FontCache::Get(float pixelSize, bool bold) {
  // Rounding comes before the search, so 31.6 and 32.4 share the font baked at 32.
  const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 6, 256);
  for (auto& f : fonts_)
    if (f->pixelSize == size && f->bold == bold) return f.get();
  Face* face = LoadFace(bold);
  if (!face) return nullptr;

  auto font = std::make_unique<BakedFont>();
  font->pixelSize = size;
  font->bold = bold;
  constexpr int kCount = BakedFont::kLast - BakedFont::kFirst + 1;
  std::vector<stbtt_packedchar> packed(kCount);
  // Horizontal oversampling keeps small sizes crisp at fractional pen positions.
  const int oversample = size <= 40 ? 2 : 1;
  int width = size <= 24 ? 256 : (size <= 48 ? 512 : (size <= 96 ? 1024 : 2048));
  // Starts low and doubles the height until the glyphs fit: size 32 tries 512x128, then 512x256,
  // and so on. A height of 4096 is still tried before giving up.
  int height = width / 4;
  for (;;) {
    font->atlas.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, font->atlas.data(), width, height, 0, 1, nullptr)) return nullptr;
    stbtt_PackSetOversampling(&pc, static_cast<unsigned>(oversample), 1);
    const int ok = stbtt_PackFontRange(&pc, face->data.data(), 0, static_cast<float>(size),
                                       BakedFont::kFirst, kCount, packed.data());
    stbtt_PackEnd(&pc);
    if (ok) break;
    if (height >= 4096) {
      Log::Warning("Font: size " + std::to_string(size) + " does not fit an atlas");
      return nullptr;
    }
    height *= 2;
  }
  font->atlasWidth = width;
  font->atlasHeight = height;

  // The same pixel-height scale that the packer uses for a positive size, so metrics and kerning
  // match the glyphs.
  const float scale = stbtt_ScaleForPixelHeight(&face->info, static_cast<float>(size));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
  font->ascent = static_cast<float>(ascent) * scale;
  font->descent = static_cast<float>(descent) * scale;
  font->lineGap = static_cast<float>(gap) * scale;

  font->glyphs_.resize(kCount);
  for (int i = 0; i < kCount; ++i) {
    // A pen at the origin makes the quad corners plain offsets; it is reset for each glyph because
    // the call advances x.
    float x = 0.0f, y = 0.0f;
    stbtt_aligned_quad q;
    stbtt_GetPackedQuad(packed.data(), width, height, i, &x, &y, &q, 0);
    font->glyphs_[i] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, packed[i].xadvance};
  }
  font->kerning_.resize(face->kernUnits.size());
  for (size_t i = 0; i < face->kernUnits.size(); ++i)
    font->kerning_[i] = static_cast<float>(face->kernUnits[i]) * scale;
  font->id = nextFontId++;
  fonts_.push_back(std::move(font));
  return fonts_.back().get();
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a sequence.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Drops the length bits of the lead byte. For C3 A9, C3 & 1F = 3, then (3 << 6) | 29 gives E9,
    // all in hex.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back('?');
      // Skips just the lead byte, so a valid character after a broken sequence is still decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace sk
