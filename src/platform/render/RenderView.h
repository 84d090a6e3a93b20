#pragma once
// The point of view a frame is drawn from.
#include <functional>

#include "platform/core/Transform.h"

namespace sk {

class World;

struct RenderView {
  /// World to eye space (eye looks down -z, OpenGL style).
  Matrix4 view{1.0f};
  /// Eye to clip space (depth -1..1).
  Matrix4 projection{1.0f};
  /// Eye position in the world.
  Vector3 position{0.0f};
  /// Target size in pixels.
  Vector2 screenSize{720.0f, 1280.0f};
};

/// Fills the view for a frame; false when there is nothing to look through.
using ViewProvider = std::function<bool(World& world, RenderView& view)>;

/// The main camera's view (the Camera on an object tagged "MainCamera"); for
/// an object tagged "MainCamera" without a Camera, its transform looking
/// along +z with y up and a 60 degree vertical field of view. The screen
/// size is Screen's. False when no such object is active.
bool MainCameraView(World& world, RenderView& view);

}  // namespace sk
