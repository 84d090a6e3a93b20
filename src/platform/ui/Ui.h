#pragma once
// Screen-space interface components. They hold what is drawn over the scene
// (in tree order); the window renderer reads them, headless runs only keep state.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sk {

class ComponentRegistry;

using Color = Vector4;

/// Alpha that multiplies everything drawn below this object.
class CanvasGroup : public Component {
 public:
  /// 0 (invisible) .. 1 (opaque).
  float alpha = 1.0f;
  /// While visible, its rect takes every press on it (a full-screen card):
  /// presses there are the interface's, not the game's. See UiEventSystem.
  bool blocksRaycasts = false;
  /// Product of the alphas of this group and every group above it.
  float EffectiveAlpha() const;
};

/// Scales a screen layer authored at referenceResolution to the screen: the
/// factor is the geometric blend (by matchWidthOrHeight, 0 = width, 1 = height)
/// of screen width / reference width and screen height / reference height.
/// Rects, font sizes, corner radii and offsets below it are in reference
/// units; anchors place them against the scaled screen's edges.
class CanvasScaler : public Component {
 public:
  Vector2 referenceResolution{720.0f, 1280.0f};
  /// 0..1.
  float matchWidthOrHeight = 0.5f;
  /// Reference units to screen pixels for a screen of this size.
  float ScaleFactor(const Vector2& screenSize) const;
};

/// Pixels per layout unit for an object: the factor of the nearest
/// CanvasScaler on it or above it, 1 without one.
float CanvasScaleOf(const GameObject* go, const Vector2& screenSize);

/// Placement of a screen-layer object in pixels (origin bottom-left, y up).
/// The object sits at its parent's anchor point plus anchoredPosition; its
/// size is sizeDelta. Anchor and pivot are fractions of the parent / own size.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0.0f, 0.0f};
  /// Size in pixels; when anchors differ on an axis, added to the stretched span.
  Vector2 sizeDelta{100.0f, 100.0f};

  /// Screen rectangle (x, y of the lower-left corner, width, height) in
  /// pixels for a screen of the given size, following parents' rects; the
  /// transform's local scale scales it about its pivot.
  Vector4 ScreenRect(const Vector2& screenSize) const;
  /// The screen pixel of this rect's pivot.
  Vector2 ScreenPivot(const Vector2& screenSize) const;
  /// Sets anchoredPosition so that the pivot lands on the given screen pixel.
  void PlacePivotAt(const Vector2& screenPoint, const Vector2& screenSize);

 private:
  /// The rect in layout units, within a screen of canvasSize layout units.
  Vector4 LayoutRect(const Vector2& canvasSize) const;
};

/// A filled rectangle (optionally with a texture name), with a fill amount.
class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  /// 0..1: how much of the image shows, filling from the left.
  float fillAmount = 1.0f;
  /// Whether fillAmount applies (images that are not "filled" always draw whole).
  bool filled = false;
  /// Rounded corners in pixels, for panels and buttons.
  float cornerRadius = 0.0f;
  /// Built-in shape: "rect", "circle", "ring", "cross" (the crosshair), "burst"
  /// (a comic-book starburst filling the rect).
  std::string shape = "rect";
};

/// A text label drawn with the game's font.
class Text : public Component {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 32.0f;
  /// "left", "center" or "right".
  std::string alignment = "center";
  /// Draws with the bold face.
  bool bold = false;
  /// Above 0: the glyphs are baked once at this size and scaled to fontSize,
  /// for text whose size is animated (no new bake each frame).
  float bakeSize = 0.0f;
  /// A soft copy drawn first, shadowOffset pixels away (alpha 0: none), so
  /// labels read over a bright scene.
  Color shadowColor{0, 0, 0, 0};
  Vector2 shadowOffset{2, -2};
};

/// A pressable rectangle; the pointer's release over it invokes onClick.
/// The panels' buttons name the operation of a component to call.
class Button : public Component {
 public:
  /// Called when a press that started on the button is released over it.
  std::function<void()> onClick;
  /// Content: the object and operation the button calls (wired by the game).
  Ref<GameObject> target;
  std::string method;
  bool interactable = true;
};

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace sk
