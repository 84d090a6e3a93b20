#include "aim/ImpaleArrow.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "enemies/Bodypart.h"
#include "enemies/Grabbing.h"
#include "level/GameManager.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/TweenSystem.h"
#include "props/Interactable.h"

namespace sk {

namespace {

constexpr float kEffectLifetime = 2.0f;
// How deep the front of the arrow's trigger ends up in a wall it sticks in.
constexpr float kStickDepth = 0.05f;
// Air between a part slid up the shaft and the wall, and between two parts.
constexpr float kWallGap = 0.04f;
constexpr float kPartGap = 0.03f;
// A pinned part hangs from this far above its middle, as a share of its radius.
constexpr float kHangAbove = 0.6f;

bool IsBodypartTag(const std::string& tag) {
  return tag == "Arm" || tag == "Leg" || tag == "Chest" || tag == "Head";
}

void PlaySound(const char* name) {
  if (AudioManager* audio = AudioManager::instance.Get()) audio->Play(name);
}

}  // namespace

void ImpaleArrow::Shoot(const std::vector<Ref<Transform>>& enemiesTransforms) {
  GameManager* gm = world().FindObjectOfType<GameManager>();
  sk::PlatformManager* pm = gm ? gm->PlatformManager.Get() : nullptr;
  Platform* platform = pm ? pm->CurrentPlatform() : nullptr;
  GameObject* platformObject = platform ? platform->GetGameObject() : nullptr;
  currentPlatformInstanceID = platformObject ? platformObject->GetInstanceIDFloat() : 0.0f;

  TweenSystem::Of(world()).Kill(transform());
  // The hover ends now rather than at its next wake: an arrow that sticks
  // within half a second would otherwise find shooting false and hover on.
  StopAllCoroutines();
  wall = gm ? gm->GetCurrentWall() : nullptr;
  wall2 = gm ? gm->GetCurrentWall2() : nullptr;

  bps.clear();
  for (const Ref<Transform>& t : enemiesTransforms)
    if (Transform* tr = t.Get())
      if (Bodypart* bp = tr->gameObject()->GetComponent<Bodypart>()) bps.push_back(bp);
  for (const Ref<Bodypart>& bp : bps)
    if (Bodypart* b = bp.Get()) b->WillBeTaken();

  targetsTransforms = enemiesTransforms;
  targetIndex = 0;
  PlaySound("ArrowGo");
  if (GameObject* t = trail.Get()) t->SetActive(true);
  shooting = true;
  StartCoroutine(IncreaseTurnSpeed());
}

void ImpaleArrow::Shoot(const Vector3& /*explosivePosition*/) {
  throw std::logic_error(
      "ImpaleArrow: the point form of Shoot is not implemented (explosive levels use the "
      "explosive arrow)");
}

void ImpaleArrow::FixedUpdate() {
  if (!shooting) return;
  if (goToWall)
    MoveTo(wallPosition);
  else
    FollowShoot();
}

void ImpaleArrow::FollowShoot() {
  if (targetIndex < static_cast<int>(targetsTransforms.size())) {
    target = targetsTransforms[static_cast<size_t>(targetIndex)];
    if (Transform* t = target.Get()) {
      MoveTo(t->position());
      return;
    }
  }
  RandomWallPosition();
  goToWall = true;
}

void ImpaleArrow::RandomWallPosition() {
  Transform* w = wall.Get();
  Transform* w2 = wall2.Get();
  const float x = transform()->position().x;
  if (w2 && (!w || std::abs(x - w->position().x) > std::abs(x - w2->position().x))) w = w2;
  if (!w) {
    // No wall at all (content error): keep flying straight on.
    wallPosition = transform()->position() + transform()->forward() * 100.0f;
    return;
  }
  wallPosition = w->position();
  Random& rng = world().random();
  const Vector3 scale = w->localScale();
  const float a = rng.Range(0.5f, scale.x * 0.35f);
  const float b = rng.Range(0.5f, scale.y * 0.25f);
  const float s1 = rng.value();
  const float s2 = rng.value();
  wallPosition += w->right() * (s1 > 0.5f ? a : -a);
  wallPosition += w->up() * (s2 > 0.5f ? b : -b);
}

void ImpaleArrow::OnTriggerExit(Collider* other) {
  if (!shooting || !other) return;
  const std::string& tag = other->gameObject()->tag;
  if (IsBodypartTag(tag)) {
    CutBodypart(other);
  } else if (tag == "Barrel" || tag == "Link") {
    if (auto* prop = other->gameObject()->GetComponent<Interactable>())
      if (prop->IsLocked()) prop->Interact();
    ++targetIndex;
  }
}

void ImpaleArrow::CutBodypart(Collider* other) {
  Bodypart* bp = other->gameObject()->GetComponent<Bodypart>();
  if (!bp || !bp->locked || bp->taken) return;
  auto listed =
      std::find_if(bps.begin(), bps.end(), [bp](const Ref<Bodypart>& r) { return r == bp; });
  if (listed == bps.end() || bp->transform() != target.Get()) return;
  HitEffects(other->gameObject()->tag == "Head");
  bps.erase(listed);
  bp->Dismember(body(), impaledCount, transform(), currentPlatformInstanceID);
  ++impaledCount;
  PlaySound("ArrowBodyHit");
  ++targetIndex;
}

void ImpaleArrow::HitEffects(bool head) {
  const Vector3 pos = transform()->position();
  const TemplateRef& burst = head ? particleSystemHead : particleSystemBody;
  if (const ObjectTemplate* fx = burst.get())
    world().Destroy(world().Instantiate(*fx, pos, transform()->rotation()), kEffectLifetime);
  if (!head) return;
  const ObjectTemplate* bam = BAM.get();
  if (!bam) return;
  GameObject* pop = world().Instantiate(*bam, pos, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  if (!pop) return;
  Ref<Transform> popT(pop->transform());
  TweenSystem::Of(world()).Scale(pop->transform(), Vector3(0.5f), 0.2f).OnComplete([popT] {
    if (Transform* t = popT.Get()) TweenSystem::Of(t->world()).Scale(t, Vector3(0.0f), 0.2f);
  });
  world().Destroy(pop, kEffectLifetime);
}

void ImpaleArrow::OnTriggerEnter(Collider* other) {
  if (!shooting || !other || other->gameObject()->tag != "Wall") return;
  PlaySound("ArrowWallHit");
  shooting = false;
  if (Rigidbody* rb = body()) rb->isKinematic = true;
  SlidePartsUp(StickAtSurface(other));
}

// A step carries the arrow speed/50 m, so the trigger meets the wall up to
// that deep: back the arrow up to where its front met the surface, which
// leaves the shaft out of the wall. Returns the cosine between the arrow and
// the wall's normal (1 when the surface is not found on the arrow's line).
float ImpaleArrow::StickAtSurface(Collider* wallCollider) {
  const auto* box = GetComponent<BoxCollider>();
  if (!box) return 1.0f;
  const float front = box->center.z + 0.5f * box->size.z;
  Transform* t = transform();
  const Vector3 along = t->forward();
  const float step = speed * world().time().fixedDeltaTime;
  const Vector3 from = t->position() - along * step;
  for (const RaycastHit& hit :
       PhysicsWorld::Of(world()).RaycastAll(from, along, step + front + 0.5f, ~0u)) {
    if (hit.collider != wallCollider) continue;
    const float depth = glm::dot(t->position() + along * front - hit.point, along);
    if (depth > kStickDepth && depth < step + front)
      t->SetPosition(t->position() - along * (depth - kStickDepth));
    return std::max(0.3f, std::abs(glm::dot(hit.normal, along)));
  }
  return 1.0f;
}

// A stopped arrow's parts slide up its shaft to the wall, first the one
// nearest the wall, each behind the last; a part with no room left on the
// shaft stays where it rode. Each now hangs from the shaft a little above its
// middle, so the parts hang below the arrow side by side and leave its shaft
// and flights in sight.
void ImpaleArrow::SlidePartsUp(float wallCos) {
  const auto* box = GetComponent<BoxCollider>();
  if (!box) return;
  std::vector<std::pair<ConfigurableJoint*, Bodypart*>> parts;
  for (ConfigurableJoint* j : Grabbing::HeldBy(world(), body()))
    if (auto* bp = j->gameObject()->GetComponent<Bodypart>()) parts.emplace_back(j, bp);
  std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
    return a.first->connectedAnchor.z > b.first->connectedAnchor.z;
  });
  float room = box->center.z + 0.5f * box->size.z - kStickDepth - kWallGap;
  bool first = true;
  for (const auto& [joint, part] : parts) {
    const float radius = part->ShaftRadius();
    const float place = room - (first ? radius / wallCos : radius);
    first = false;
    Vector3 anchor = joint->connectedAnchor;
    if (place > anchor.z) anchor.z = place;
    joint->connectedAnchor = anchor;
    const Vector3 hold = part->ShaftCentre() + Vector3(0.0f, kHangAbove * radius, 0.0f);
    joint->anchor = part->transform()->InverseTransformPoint(hold);
    room = anchor.z - radius - kPartGap;
  }
}

}  // namespace sk
