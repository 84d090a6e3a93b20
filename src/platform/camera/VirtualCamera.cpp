/*
 * Keeps one list of awake virtual cameras, in wake order and shared by all worlds, from which Live
 * picks. Both OnDestroy and the destructor unregister; a second removal finds nothing and does no
 * harm.
 */
#include "platform/camera/VirtualCamera.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"

namespace sk {

namespace {

std::vector<VirtualCamera*>& AwakeVirtualCameras() {
  static std::vector<VirtualCamera*> cameras;
  return cameras;
}

}  // namespace

VirtualCamera::~VirtualCamera() { Unregister(); }

void VirtualCamera::Awake() { AwakeVirtualCameras().push_back(this); }
void VirtualCamera::OnDestroy() { Unregister(); }

void VirtualCamera::Unregister() {
  auto& cams = AwakeVirtualCameras();
  cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

VirtualCamera* VirtualCamera::Live(World& world) {
  for (VirtualCamera* c : AwakeVirtualCameras()) {
    GameObject* go = c->gameObject();
    // The list spans worlds, so cameras of another world are skipped here.
    if (&go->world() == &world && c->isActiveAndEnabled() && !go->destroyRequested()) return c;
  }
  return nullptr;
}

}  // namespace sk
