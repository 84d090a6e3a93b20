/*
 * Matches win-check requests to a platform; one without a scene object accepts only 0.
 */
#include "level/Platform.h"

#include "platform/core/GameObject.h"

namespace sk {

bool Platform::AcceptsIdentity(float platformInstanceID) {
  if (platformInstanceID == 0.0f) return true;
  GameObject* own = GetGameObject();
  return own && own->GetInstanceIDFloat() == platformInstanceID;
}

}  // namespace sk
