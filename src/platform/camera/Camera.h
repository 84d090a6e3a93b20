#pragma once
// The camera that renders the scene and maps between screen pixels and the
// world. It looks along its transform's forward (+z) with its up (+y); screen
// pixels have their origin at the bottom-left corner, y up, and the screen
// size comes from Screen.
#include "platform/camera/Ray.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sk {

class World;

class Camera : public Component {
 public:
  ~Camera() override;

  /// Vertical field of view in degrees, 0..180 exclusive.
  float fieldOfView = 60.0f;
  /// Distance of the near clip plane, > 0.
  float nearClipPlane = 0.3f;
  /// Distance of the far clip plane; taken as just beyond the near plane if not beyond it.
  float farClipPlane = 1000.0f;

  /// The camera on an active object tagged "MainCamera" (the first to wake), or null. O(cameras).
  static Camera* main(World& world);

  /// Screen width / height.
  float aspect() const;
  /// Tangent of half the vertical field of view (the field of view kept within 0.01..179).
  float tanHalfFieldOfView() const;
  int pixelWidth() const;
  int pixelHeight() const;

  /// The ray from the near plane through a pixel (x, y; z ignored), unit direction.
  Ray ScreenPointToRay(const Vector3& pixel) const;
  Ray ScreenPointToRay(const Vector2& pixel) const { return ScreenPointToRay(Vector3(pixel, 0)); }
  /// Pixel x, y of a world point and z = its depth along the view axis (negative behind).
  /// A point in the camera's plane (depth 0) maps as if it were just in front.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  /// The world point at pixel (x, y) and depth z along the view axis.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;

  /// World to eye space for OpenGL: looks down -z, so the engine's +z forward is flipped.
  Matrix4 worldToCameraMatrix() const;
  /// OpenGL perspective projection (clip depth -1..1) for the current aspect.
  Matrix4 projectionMatrix() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  /// The near plane distance, kept positive.
  float NearPlane() const;
  /// (x, y) pixel to the view-space direction with z = 1.
  Vector3 PixelToViewDirection(const Vector3& pixel) const;
  void Unregister();
};

}  // namespace sk
