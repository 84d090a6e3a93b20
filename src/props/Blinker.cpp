/*
 * Swaps a renderer's material from a coroutine that Start launches and OnDestroy stops.
 */
#include "props/Blinker.h"

#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"

namespace sk {

void Blinker::Start() {
  mr = GetComponent<Renderer>();
  StartCoroutine(Blink());
}

void Blinker::OnDestroy() { StopAllCoroutines(); }

Routine Blinker::Blink() {
  while (blinkTime > 0.0f) {
    if (Renderer* r = mr.Get()) {
      std::vector<MaterialRef> materials = r->GetMaterials();
      const int slot = indexOfToBeBlinkedMaterial;
      // An index outside the material list changes nothing, though the timing and onOff carry on.
      if (slot >= 0 && slot < static_cast<int>(materials.size())) {
        // onOff still holds the previous state here, so false selects materialOn.
        materials[static_cast<size_t>(slot)] = onOff ? materialOff : materialOn;
        r->SetMaterials(std::move(materials));
      }
    }
    onOff = !onOff;
    if (secondsBetweenBlinks > 0.0f)
      co_await WaitForSeconds(secondsBetweenBlinks);
    else
      co_await NextFrame();
    blinkTime -= secondsBetweenBlinks;
  }
}

}  // namespace sk
