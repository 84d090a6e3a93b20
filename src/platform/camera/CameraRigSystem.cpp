#include "platform/camera/CameraRigSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"

namespace sk {

namespace {

// Short of straight up or down, where the heading would be lost.
constexpr float kMaxPitch = glm::radians(89.9f);

float ZoneHalfExtent(float share) {
  // The dead zone spans share of the screen; in -1..1 screen units its half is the share itself.
  return std::isfinite(share) ? std::clamp(share, 0.0f, 2.0f) : 0.0f;
}

// The upright rotation (no roll, world up) that shows world direction dir at
// view direction view (camera space, z forward). currentHeading is kept when
// dir is vertical and no heading follows from it.
Quaternion UprightRotationShowing(const Vector3& dir, const Vector3& view, float currentHeading) {
  // Pitch about the camera's right axis fixes the height: (pitch * view).y == dir.y.
  const float reach = std::sqrt(view.y * view.y + view.z * view.z);
  const float offset = std::atan2(view.z, view.y);
  float pitch = std::acos(std::clamp(dir.y / reach, -1.0f, 1.0f)) - offset;
  pitch = std::clamp(pitch, -kMaxPitch, kMaxPitch);
  const Quaternion pitchRot = glm::angleAxis(pitch, Vector3(1, 0, 0));
  // Yaw about world up then fixes the heading.
  const Vector3 pitched = pitchRot * view;
  float yaw = currentHeading;
  if (dir.x * dir.x + dir.z * dir.z > 1e-12f)
    yaw = std::atan2(dir.x, dir.z) - std::atan2(pitched.x, pitched.z);
  return glm::angleAxis(yaw, Vector3(0, 1, 0)) * pitchRot;
}

}  // namespace

void CameraRigSystem::OnLateUpdate() {
  World& world = *world_;
  VirtualCamera* vcam = VirtualCamera::Live(world);
  if (!vcam) return;
  Transform* target = vcam->LookAt.Get();
  if (!target) return;
  Camera* cam = Camera::main(world);
  if (!cam) return;

  const Composer& composer = vcam->composer();
  Transform* camTransform = cam->transform();
  const Vector3 toPoint =
      target->position() + composer.trackedObjectOffset - camTransform->position();
  const float distance = glm::length(toPoint);
  if (!std::isfinite(distance) || distance < 1e-6f) return;

  const Quaternion current = camTransform->rotation();
  const Vector3 local = glm::inverse(current) * toPoint;
  const float tanHalf = cam->tanHalfFieldOfView();
  const float aspect = cam->aspect();
  const float zoneX = ZoneHalfExtent(composer.deadZoneWidth);
  const float zoneY = ZoneHalfExtent(composer.deadZoneHeight);

  // Where the point should show, in -1..1 screen units: where it is, pulled back
  // to the dead zone's edge; a point beside or behind the camera goes to the centre.
  float wantX = 0.0f, wantY = 0.0f;
  if (local.z > 1e-4f * distance) {
    const float x = local.x / (local.z * tanHalf * aspect);
    const float y = local.y / (local.z * tanHalf);
    if (std::abs(x) <= zoneX && std::abs(y) <= zoneY) return;
    wantX = std::clamp(x, -zoneX, zoneX);
    wantY = std::clamp(y, -zoneY, zoneY);
  }
  const Vector3 view = glm::normalize(Vector3(wantX * tanHalf * aspect, wantY * tanHalf, 1.0f));
  const Vector3 forward = current * Vector3(0, 0, 1);
  const float heading = std::atan2(forward.x, forward.z);
  Quaternion wanted = UprightRotationShowing(toPoint / distance, view, heading);

  if (composer.damping > 0.0f) {
    const float share = 1.0f - std::exp(-world.time().deltaTime() / composer.damping);
    wanted = glm::slerp(current, wanted, std::clamp(share, 0.0f, 1.0f));
  }
  camTransform->SetRotation(wanted);
}

}  // namespace sk
