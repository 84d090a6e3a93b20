/*
 * Describes to the content registry how the two camera components are filled from JSON. Plain
 * fields are bound directly, while numbers with limits go through small reader functions that
 * check the range before storing. The virtual camera's framing values live in its composer, so
 * their readers write there and not to the component itself.
 */
#include "platform/camera/CameraContent.h"

#include <functional>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/content/ComponentRegistry.h"

namespace sk {

namespace {

// A number field that must lie in a range; the message says which.
template <class T>
std::function<bool(T&, const nlohmann::json&, LoadContext&)> RangedNumber(float T::*member,
                                                                          float low, float high,
                                                                          bool lowInclusive,
                                                                          bool highInclusive,
                                                                          std::string expected) {
  // Captures by value, because the registry calls this reader long after the arguments of
  // RangedNumber are gone.
  return [=](T& c, const nlohmann::json& v, LoadContext& ctx) {
    // Read into a local first, so a rejected value leaves the component's field as it was.
    float x = 0.0f;
    if (!FieldCodec<float>::Read(x, v, ctx)) return false;
    // With exclusive limits 0 and 180, a field of view of 0 or 180 is refused and 179.9 passes.
    // NaN fails both comparisons and is refused too.
    const bool aboveLow = lowInclusive ? x >= low : x > low;
    const bool belowHigh = highInclusive ? x <= high : x < high;
    if (!aboveLow || !belowHigh) return ctx.Fail(expected);
    c.*member = x;
    return true;
  };
}

// The same for a field of the virtual camera's composer stage.
std::function<bool(VirtualCamera&, const nlohmann::json&, LoadContext&)> ComposerNumber(
    float Composer::*member, float low, float high, std::string expected) {
  return [=](VirtualCamera& c, const nlohmann::json& v, LoadContext& ctx) {
    float x = 0.0f;
    if (!FieldCodec<float>::Read(x, v, ctx)) return false;
    // Both limits are allowed. Written as a negated test so that NaN, for which each comparison is
    // false, is also refused.
    if (!(x >= low && x <= high)) return ctx.Fail(expected);
    // Goes through composer() on each call, so the value reaches the composer of the component
    // being loaded.
    c.composer().*member = x;
    return true;
  };
}

// Just under the largest float, about 3.4e38, so that an infinite value still fails the upper
// check.
constexpr float kNoUpperBound = 3.0e38f;

}  // namespace

void RegisterCameraComponents(ComponentRegistry& registry) {
  // Near and far are checked one by one, not against each other; Camera::projectionMatrix() moves
  // far beyond near when needed.
  registry.Add<Camera>("Camera")
      .Custom("fieldOfView", "number (degrees, 0..180 exclusive)",
              RangedNumber<Camera>(&Camera::fieldOfView, 0.0f, 180.0f, false, false,
                                   "a field of view in degrees above 0 and below 180"))
      .Custom("nearClipPlane", "number (> 0)",
              RangedNumber<Camera>(&Camera::nearClipPlane, 0.0f, kNoUpperBound, false, true,
                                   "a near clip distance above 0"))
      .Custom("farClipPlane", "number (> 0)",
              RangedNumber<Camera>(&Camera::farClipPlane, 0.0f, kNoUpperBound, false, true,
                                   "a far clip distance above 0"));

  registry.Add<VirtualCamera>("VirtualCamera")
      .Field("lookAt", &VirtualCamera::LookAt)
      .Custom("deadZoneWidth", "number (0..2)",
              ComposerNumber(&Composer::deadZoneWidth, 0.0f, 2.0f,
                             "a dead-zone width from 0 to 2 (shares of the screen width)"))
      .Custom("deadZoneHeight", "number (0..2)",
              ComposerNumber(&Composer::deadZoneHeight, 0.0f, 2.0f,
                             "a dead-zone height from 0 to 2 (shares of the screen height)"))
      .Custom("trackedObjectOffset", FieldCodec<Vector3>::TypeName(),
              [](VirtualCamera& c, const nlohmann::json& v, LoadContext& ctx) {
                // An offset has no limits to check, so it is read straight into the composer,
                // without the local copy the number readers use.
                return FieldCodec<Vector3>::Read(c.composer().trackedObjectOffset, v, ctx);
              })
      .Custom("damping", "number (seconds, >= 0)",
              ComposerNumber(&Composer::damping, 0.0f, kNoUpperBound,
                             "a damping time in seconds, 0 or more"));
}

}  // namespace sk
