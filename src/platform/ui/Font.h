#pragma once
// The interface font: glyphs rasterised once per style and pixel size into
// an alpha atlas (Latin-1: codepoints 32 to 255), with the metrics that text
// layout needs. Baking costs a few milliseconds per size; later use is free.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

/// One style at one pixel size.
class BakedFont {
 public:
  struct Glyph {
    /// Quad corners relative to the pen on the baseline, pixels, y down.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    /// Atlas coordinates 0..1 (v = 0 is the atlas's first row).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    /// Pen advance in pixels.
    float advance = 0;
  };
  static constexpr uint32_t kFirst = 32, kLast = 255;

  int pixelSize = 0;
  bool bold = false;
  /// Alpha coverage, one byte per texel, atlasWidth * atlasHeight, first row on top.
  int atlasWidth = 0, atlasHeight = 0;
  std::vector<uint8_t> atlas;
  /// Distance above and below the baseline (descent is negative) and the gap between lines, pixels.
  float ascent = 0, descent = 0, lineGap = 0;
  /// Unique per baked font, for caches of uploaded atlases.
  uint64_t id = 0;

  /// The glyph of a codepoint; codepoints outside the baked range give '?'.
  const Glyph& Find(uint32_t codepoint) const;
  /// Extra advance between two codepoints, pixels (0 outside printable ASCII).
  float Kerning(uint32_t left, uint32_t right) const;
  /// Width of one line of text, pixels.
  float MeasureLine(std::u32string_view line) const;
  float lineHeight() const { return ascent - descent + lineGap; }

 private:
  friend class FontCache;
  std::vector<Glyph> glyphs_;
  std::vector<float> kerning_;  // (left - 32) * 95 + (right - 32), printable ASCII only
};

/// The baked fonts of a process, by style and size.
class FontCache {
 public:
  /// Uses DejaVu Sans and DejaVu Sans Bold from the system's font folder.
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  /// The one cache that renderers share.
  static FontCache& Shared();
  /// Replaces the font files (drops every baked font).
  void SetFontFiles(std::string regular, std::string bold);

  /// The font at a pixel size (rounded, clamped to 6..256), baked on first
  /// use. Null when the font file cannot be read (logged once per file).
  const BakedFont* Get(float pixelSize, bool bold = false);

 private:
  struct Face;
  Face* LoadFace(bool bold);
  std::unique_ptr<Face> faces_[2];
  std::string files_[2];
  bool failed_[2] = {false, false};
  std::vector<std::unique_ptr<BakedFont>> fonts_;
};

/// UTF-8 to codepoints; a malformed byte reads as '?'.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace sk
