/*
 * Ties the names used in content files to the aim components and their members, so that templates
 * can create these components and fill in their fields. Registration goes through the registry's
 * builders, one per component type; both arrow types also pass through a shared helper for the
 * fields they inherit. ArrowsManager adds a check that looks beyond single fields, at the template
 * it refers to and at the level list of the scene's GameManager. The quoted names are what content
 * must spell, so renaming one breaks the files that use it, while renaming a C++ member does not.
 */
#include "aim/AimContent.h"

#include "aim/Arrow.h"
#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "aim/ExplosiveArrow.h"
#include "aim/ImpaleArrow.h"
#include "level/GameManager.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/TemplateProbe.h"
#include "progress/UIManager.h"

namespace sk {

namespace {

// The fields every arrow shares, for any concrete arrow type T.
template <class T>
void ArrowFields(ComponentTypeBuilder<T> b) {
  // These members are declared in Arrow, so their pointers have type "member of Arrow". The casts
  // turn them into pointers to members of T, to match a builder made for T.
  b.Field("speed", static_cast<float T::*>(&Arrow::speed))
      .Field("trail", static_cast<Ref<GameObject> T::*>(&Arrow::trail))
      .Field("maxTurnSpeed", static_cast<float T::*>(&Arrow::maxTurnSpeed))
      .Field("minTurnSpeed", static_cast<float T::*>(&Arrow::minTurnSpeed));
}

}  // namespace

void RegisterAimComponents(ComponentRegistry& registry) {
  registry.Add<CrosshairMovement2>("CrosshairMovement2")
      .Field("speedRatio", &CrosshairMovement2::speedRatio)
      .Field("active", &CrosshairMovement2::active)
      .Field("uIManager", &CrosshairMovement2::uIManager)
      .Field("trail", &CrosshairMovement2::trail);
  registry.Add<CrosshairRaycast>("CrosshairRaycast")
      .Field("lockedDurationThreshold", &CrosshairRaycast::lockedDurationThreshold)
      .Field("arrowsManager", &CrosshairRaycast::arrowsManager)
      .Field("active", &CrosshairRaycast::active)
      .Field("explosive", &CrosshairRaycast::explosive);
  registry.Add<ArrowsManager>("ArrowsManager")
      .Field("impaleArrowPrefab", &ArrowsManager::impaleArrowPrefab)
      .Field("explosiveArrowPrefab", &ArrowsManager::explosiveArrowPrefab)
      .Field("arrowsPositions", &ArrowsManager::arrowsPositions)
      .Field("particleSystemHead", &ArrowsManager::particleSystemHead)
      .Field("particleSystemBody", &ArrowsManager::particleSystemBody)
      .Field("BAM", &ArrowsManager::BAM)
      .Field("explosive", &ArrowsManager::explosive)
      .Check([](const ArrowsManager& q, std::vector<FieldProblem>& out) {
        // When a template is set, only its kind is checked and the level list is not consulted.
        // The rest of the check handles an unset template, which is a problem only if a boss level
        // is listed.
        if (q.explosiveArrowPrefab) {
          if (!TemplateRootCarries<ExplosiveArrow>(*q.explosiveArrowPrefab))
            out.push_back(
                {"explosiveArrowPrefab", "a template whose root carries ExplosiveArrow (\"" +
                                             q.explosiveArrowPrefab->name() + "\" does not)"});
          return;
        }
        const GameManager* gm = q.gameObject()->world().FindObjectOfType<GameManager>();
        // Without a GameManager there is no level list to judge by, so a missing explosive
        // template is accepted.
        if (!gm) return;
        for (const TemplateRef& level : gm->levels)
          if (level && level->name().find("Boss") != std::string::npos) {
            // Reports the first match and stops: for the levels "Level1", "Boss2" and "Boss3" the
            // message names only "Boss2". The search is case-sensitive, so "boss2" would not
            // count.
            out.push_back({"explosiveArrowPrefab",
                           "an explosive arrow template: the level list holds "
                           "the boss level \"" +
                               level->name() + "\""});
            return;
          }
      });
  ArrowFields(registry.Add<ImpaleArrow>("ImpaleArrow"));
  // The four fields special to this type are added first; the same builder then goes on to
  // ArrowFields for the shared ones.
  ArrowFields(registry.Add<ExplosiveArrow>("ExplosiveArrow")
                  .Field("explosionPrefab", &ExplosiveArrow::explosionPrefab)
                  .Field("explosionRadius", &ExplosiveArrow::explosionRadius)
                  .Field("explosionForce", &ExplosiveArrow::explosionForce)
                  .Field("distanceThreshold", &ExplosiveArrow::distanceThreshold));
}

}  // namespace sk
