/*
 * Each Update places the object afresh from the player's position, so no drift builds up; without
 * a player it stays put.
 */
#include "devtools/CameraFollow.h"

#include "platform/core/GameObject.h"

namespace sk {

void CameraFollow::Update() {
  if (GameObject* p = player.Get()) transform()->SetPosition(p->transform()->position() + offset);
}

}  // namespace sk
