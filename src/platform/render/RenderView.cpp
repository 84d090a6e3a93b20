/*
 * Picks the eye a frame is drawn from: the world's main Camera if it has one, otherwise the first
 * active object tagged MainCamera, found by walking the scene depth first.
 */
#include "platform/render/RenderView.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/core/World.h"

namespace sk {

bool MainCameraView(World& world, RenderView& view) {
  view.screenSize =
      Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  if (Camera* cam = Camera::main(world)) {
    view.view = cam->worldToCameraMatrix();
    view.projection = cam->projectionMatrix();
    view.position = cam->transform()->position();
    return true;
  }
  for (Transform* root : world.roots()) {
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      GameObject* go = t->gameObject();
      // Skipped before its children are pushed, so an inactive or dying object hides its whole
      // subtree.
      if (!go->activeInHierarchy() || go->destroyRequested()) continue;
      if (go->CompareTag("MainCamera")) {
        const Matrix4 pose =
            glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
        // The object looks along +z but the eye along -z, hence the flip: a point 5 ahead ends at
        // z = -5.
        view.view = glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(pose);
        view.projection = glm::perspective(glm::radians(60.0f),
                                           view.screenSize.x / view.screenSize.y, 0.3f, 1000.0f);
        view.position = t->position();
        return true;
      }
      // Pushed last to first so that the first child is popped first.
      for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
  }
  return false;
}

}  // namespace sk
