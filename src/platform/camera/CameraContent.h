#pragma once

namespace sk {

class ComponentRegistry;

/// Camera: "fieldOfView" (degrees, 0..180 exclusive), "nearClipPlane" and
/// "farClipPlane" (> 0). VirtualCamera: "lookAt" (reference to a Transform),
/// "deadZoneWidth" and "deadZoneHeight" (0..2), "trackedObjectOffset" ([x, y, z]),
/// "damping" (seconds, >= 0).
void RegisterCameraComponents(ComponentRegistry& registry);

}  // namespace sk
