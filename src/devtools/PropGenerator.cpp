/*
 * Goes by child order alone, so reordering children changes what is hidden or picked.
 */
#include "devtools/PropGenerator.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace sk {

void PropGenerator::Awake() {
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(false);
}

void PropGenerator::Start() {
  if (transform()->childCount() < 2) return;
  Transform* variants = transform()->GetChild(1);
  const int count = variants->childCount();
  if (count == 0) return;
  // The other variants are not switched off here, so they must start inactive for just one to
  // show.
  variants->GetChild(world().random().Range(0, count))->gameObject()->SetActive(true);
}

}  // namespace sk
