/*
 * Converts Image and Text components into draw items, given rectangles already in screen pixels
 * and an alpha gathered from the groups above. Each call appends to the caller's list, so call
 * order becomes drawing order. Text goes through font lookup, line splitting and pen placement;
 * its quads go into the shared glyph array, and the item records the range it owns.
 */
#include "platform/ui/UiDraw.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"
#include "platform/ui/Ui.h"

namespace sk {

UiShape ParseUiShape(const std::string& name) {
  // Matching is case-sensitive, so "Circle" falls through to a rectangle.
  if (name == "circle") return UiShape::Circle;
  if (name == "ring") return UiShape::Ring;
  if (name == "cross") return UiShape::Cross;
  if (name == "burst") return UiShape::Burst;
  return UiShape::Rect;
}

void AppendImage(const Image& image, const Vector4& rect, float groupAlpha, UiDrawList& out,
                 float scale) {
  const float alpha = image.color.a * groupAlpha;
  const float fill = image.filled ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
  if (alpha <= 0.0f || fill <= 0.0f || rect.z <= 0.0f || rect.w <= 0.0f) return;
  UiDrawItem item;
  item.kind = UiDrawItem::Kind::Shape;
  item.rect = rect;
  item.color = Vector4(Vector3(image.color), alpha);
  item.shape = ParseUiShape(image.shape);
  // rect is already in pixels, but the radius is still in layout units and has to be scaled here.
  item.cornerRadius = std::max(0.0f, image.cornerRadius * scale);
  item.fill = fill;
  out.items.push_back(item);
}

void AppendText(const Text& text, const Vector4& rect, float groupAlpha, FontCache& fonts,
                UiDrawList& out, float scale) {
  const float alpha = text.color.a * groupAlpha;
  if (alpha <= 0.0f || text.text.empty()) return;
  const bool rescaled = text.bakeSize > 0.0f;
  const BakedFont* font = fonts.Get((rescaled ? text.bakeSize : text.fontSize) * scale, text.bold);
  if (!font) return;
  // Baked size to drawn size; 1 keeps glyphs on whole pixels.
  const float q = rescaled ? text.fontSize * scale / static_cast<float>(font->pixelSize) : 1.0f;
  if (q <= 0.0f) return;
  // Text with an animated size keeps fractional positions, because rounding would make it jump by
  // whole pixels as it grows.
  const auto snap = [rescaled](float v) { return rescaled ? v : std::round(v); };

  std::vector<std::u32string> lines(1);
  for (char32_t c : DecodeUtf8(text.text)) {
    if (c == U'\n')
      lines.emplace_back();
    else if (c != U'\r')
      lines.back().push_back(c);
  }
  const float lineHeight = font->lineHeight() * q;
  // The line gap lies between lines only, so one is taken off. With ascent 30, descent -8 and gap
  // 2, two lines take 78; in a rect 100 high at y 0, top is 89 and the baselines are 59 and 19.
  const float blockHeight = static_cast<float>(lines.size()) * lineHeight - font->lineGap * q;
  const float top = rect.y + 0.5f * (rect.w + blockHeight);

  UiDrawItem item;
  item.kind = UiDrawItem::Kind::Text;
  item.rect = rect;
  item.color = Vector4(Vector3(text.color), alpha);
  item.font = font;
  // An index rather than a pointer, since the glyph array may move as it grows.
  item.firstGlyph = static_cast<uint32_t>(out.glyphs.size());
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::u32string& line = lines[li];
    const float width = font->MeasureLine(line) * q;
    float x = rect.x;
    if (text.alignment == "center")
      x = rect.x + 0.5f * (rect.z - width);
    else if (text.alignment == "right")
      x = rect.x + rect.z - width;
    // Whole pixels keep the baked glyphs sharp.
    x = snap(x);
    const float baseline = snap(top - font->ascent * q - static_cast<float>(li) * lineHeight);
    for (size_t i = 0; i < line.size(); ++i) {
      const BakedFont::Glyph& g = font->Find(line[i]);
      // Glyphs without area, such as a space, add no quad but still advance the pen.
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        UiGlyphQuad quad;
        // Font offsets run downwards and the screen upwards, so the lower edge comes from y1: a
        // descender with y1 = 2 ends 2 pixels below the baseline.
        quad.rect =
            Vector4(x + g.x0 * q, baseline - g.y1 * q, (g.x1 - g.x0) * q, (g.y1 - g.y0) * q);
        quad.uv = Vector4(g.u0, g.v0, g.u1, g.v1);
        out.glyphs.push_back(quad);
      }
      x += g.advance * q;
      if (i + 1 < line.size()) x += font->Kerning(line[i], line[i + 1]) * q;
    }
  }
  item.glyphCount = static_cast<uint32_t>(out.glyphs.size()) - item.firstGlyph;
  if (item.glyphCount == 0) return;
  const float shadowAlpha = text.shadowColor.a * groupAlpha;
  if (shadowAlpha > 0.0f) {
    // Copies the item with its glyph range and goes in first, so the label is drawn over it.
    UiDrawItem shadow = item;
    shadow.color = Vector4(Vector3(text.shadowColor), shadowAlpha);
    shadow.offset = glm::round(text.shadowOffset * scale);
    out.items.push_back(shadow);
  }
  out.items.push_back(item);
}

}  // namespace sk
