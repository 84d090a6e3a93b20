#pragma once
// What the screen layer draws, as plain data: shapes and runs of glyphs in
// screen pixels (origin bottom-left, y up), in tree order, with the canvas
// groups' alpha already applied. Renderers only walk this list.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Transform.h"

namespace sk {

class BakedFont;
class FontCache;
class Image;
class Text;

enum class UiShape : uint8_t { Rect, Circle, Ring, Cross, Burst };

struct UiGlyphQuad {
  Vector4 rect;  ///< x, y of the lower-left corner, width, height, pixels
  Vector4 uv;    ///< u0, v0 (top-left in the atlas), u1, v1
};

struct UiDrawItem {
  enum class Kind : uint8_t { Shape, Text };
  Kind kind = Kind::Shape;
  /// x, y of the lower-left corner, width, height, pixels.
  Vector4 rect{0.0f};
  /// Straight (not premultiplied) colour; alpha includes the groups above.
  Vector4 color{1.0f};
  UiShape shape = UiShape::Rect;
  float cornerRadius = 0.0f;
  /// Share of the width shown, from the left edge, 0..1 (1: the whole shape).
  float fill = 1.0f;
  /// Text only: the font and the glyphs [firstGlyph, firstGlyph + glyphCount),
  /// drawn moved by offset pixels (a label's shadow reuses the label's glyphs).
  const BakedFont* font = nullptr;
  uint32_t firstGlyph = 0, glyphCount = 0;
  Vector2 offset{0.0f};
};

struct UiDrawList {
  std::vector<UiDrawItem> items;
  std::vector<UiGlyphQuad> glyphs;
  void Clear() {
    items.clear();
    glyphs.clear();
  }
};

/// Image::shape by name; an unknown name draws a rectangle.
UiShape ParseUiShape(const std::string& name);
/// Adds an image over rect; nothing when it is fully transparent or filled to 0.
/// scale: screen pixels per layout unit (its corner radius is in layout units).
void AppendImage(const Image& image, const Vector4& rect, float groupAlpha, UiDrawList& out,
                 float scale = 1.0f);
/// Lays the text out in rect (horizontal alignment as the label says, lines
/// centred vertically, pixel-snapped) and adds its glyphs, after its shadow
/// when it has one; nothing for empty or transparent text or when the font
/// is unavailable. The glyphs are baked at fontSize x scale pixels, so text
/// stays sharp on a scaled screen layer.
void AppendText(const Text& text, const Vector4& rect, float groupAlpha, FontCache& fonts,
                UiDrawList& out, float scale = 1.0f);

}  // namespace sk
