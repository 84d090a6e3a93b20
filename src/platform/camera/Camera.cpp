/*
 * Finds a world's main camera and converts between pixels, world points and render matrices.
 * Cameras enter a list shared by all worlds on waking and leave it when destroyed. The conversions
 * pass through view space, where z is the distance ahead, and share one limited field of view with
 * the projection, so picking agrees with what is drawn.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/camera/Screen.h"
#include "platform/core/GameObject.h"

namespace sk {

namespace {

// Awake cameras of every world, in waking order: finding the main camera
// then costs a walk over the cameras, not over the whole scene.
std::vector<Camera*>& AwakeCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

// Covers a camera freed without OnDestroy(); removing one that is no longer listed does nothing.
Camera::~Camera() { Unregister(); }

void Camera::Awake() { AwakeCameras().push_back(this); }
void Camera::OnDestroy() { Unregister(); }

void Camera::Unregister() {
  auto& cams = AwakeCameras();
  cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

Camera* Camera::main(World& world) {
  for (Camera* c : AwakeCameras()) {
    GameObject* go = c->gameObject();
    // The list mixes worlds, and an object waiting to be destroyed is still in it, so both are
    // filtered here.
    if (&go->world() != &world || !c->isActiveAndEnabled() || go->destroyRequested()) continue;
    if (go->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::NearPlane() const {
  return std::isfinite(nearClipPlane) ? std::max(nearClipPlane, 1e-4f) : 0.3f;
}

float Camera::tanHalfFieldOfView() const {
  // The limits keep the tangent positive and finite, as WorldToScreenPoint() divides by it. 90
  // degrees gives 1.
  const float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
  return std::tan(glm::radians(fov) * 0.5f);
}

Vector3 Camera::PixelToViewDirection(const Vector3& pixel) const {
  const float tanHalf = tanHalfFieldOfView();
  const float nx = 2.0f * pixel.x / static_cast<float>(Screen::width()) - 1.0f;
  const float ny = 2.0f * pixel.y / static_cast<float>(Screen::height()) - 1.0f;
  // On an 800x600 screen at 90 degrees, pixel (800, 600) gives (1.333, 1, 1). It is left
  // unnormalised so that multiplying by a depth lands exactly at that depth along the view axis.
  return Vector3(nx * tanHalf * aspect(), ny * tanHalf, 1.0f);
}

Ray Camera::ScreenPointToRay(const Vector3& pixel) const {
  const Transform* t = transform();
  const Vector3 view = PixelToViewDirection(pixel);
  const Quaternion r = t->rotation();
  Ray ray;
  ray.origin = t->position() + r * (view * NearPlane());
  ray.direction = glm::normalize(r * view);
  return ray;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Transform* t = transform();
  // Undoes position and rotation only; the object's scale plays no part.
  const Vector3 v = glm::inverse(t->rotation()) * (world - t->position());
  const float tanHalf = tanHalfFieldOfView();
  float depth = v.z;
  // Avoids dividing by zero. The result still carries the untouched v.z.
  if (std::abs(depth) < 1e-6f) depth = 1e-6f;
  const float nx = v.x / (depth * tanHalf * aspect());
  const float ny = v.y / (depth * tanHalf);
  return Vector3((nx + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
                 (ny + 1.0f) * 0.5f * static_cast<float>(Screen::height()), v.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const Transform* t = transform();
  return t->position() + t->rotation() * (PixelToViewDirection(screen) * screen.z);
}

Matrix4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  const Matrix4 pose = glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
  // The flip comes after the inverse pose: a point 5 units ahead has z = 5 there and -5 in eye
  // space.
  return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(pose);
}

Matrix4 Camera::projectionMatrix() const {
  const float nearPlane = NearPlane();
  float farPlane = std::isfinite(farClipPlane) ? farClipPlane : 1000.0f;
  // Equal planes would make the projection divide by zero; with near at 0.3, far is at least
  // 0.3003.
  farPlane = std::max(farPlane, nearPlane * 1.001f);
  return glm::perspective(2.0f * std::atan(tanHalfFieldOfView()), aspect(), nearPlane, farPlane);
}

}  // namespace sk
