/*
 * Ties the JSON fields of the level components to their C++ members. Plain members go through
 * Field, while values with a range or shape of their own go through a Custom reader that decodes,
 * checks and reports failure through the LoadContext. BossPlatform registers itself through its
 * own function at the end.
 */
#include "level/LevelContent.h"

#include "level/BossPlatform.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "level/Player.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/path/PathContent.h"
#include "progress/UIManager.h"

namespace sk {

void RegisterLevelComponents(ComponentRegistry& registry) {
  registry.Add<GameManager>("GameManager")
      .Custom("levels", "list of at least one template path",
              [](GameManager& gm, const nlohmann::json& v, LoadContext& ctx) {
                if (!FieldCodec<std::vector<TemplateRef>>::Read(gm.levels, v, ctx)) return false;
                if (gm.levels.empty()) return ctx.Fail("a list of at least one level template");
                // A successful list read does not settle that each element is set, so null entries
                // are looked for here. Push and Pop bracket the failure so that it is reported at
                // the index, such as 1 for the second template.
                for (size_t i = 0; i < gm.levels.size(); ++i)
                  if (!gm.levels[i]) {
                    ctx.Push(i);
                    ctx.Fail("a level template path, not null");
                    ctx.Pop();
                    return false;
                  }
                return true;
              })
      .Field("uiManager", &GameManager::uiManager)
      .Field("CameraLookAt", &GameManager::CameraLookAt)
      .Field("player", &GameManager::player)
      .Field("ps_winL", &GameManager::ps_winL)
      .Field("ps_winR", &GameManager::ps_winR)
      .Field("active", &GameManager::active);
  registry.Add<PlatformManager>("PlatformManager")
      .Custom("currentIndex", "integer (>= 0)",
              [](PlatformManager& pm, const nlohmann::json& v, LoadContext& ctx) {
                // Decoded into a local first, so a refused value leaves currentIndex as it was.
                int index = 0;
                if (!FieldCodec<int>::Read(index, v, ctx)) return false;
                if (index < 0) return ctx.Fail("a platform index of 0 or more");
                pm.currentIndex = index;
                return true;
              });
  registry.Add<Player>("Player")
      .Field("active", &Player::active)
      .Custom("speed", "number (units per second, >= 0)",
              [](Player& p, const nlohmann::json& v, LoadContext& ctx) {
                float speed = 0.0f;
                if (!FieldCodec<float>::Read(speed, v, ctx)) return false;
                // The negated comparison also refuses NaN, for which speed >= 0 is false.
                if (!(speed >= 0.0f)) return ctx.Fail("a travel speed of 0 or more");
                p.speed = speed;
                return true;
              })
      .Field("end", &Player::end);
  RegisterBossPlatform(registry);
}

}  // namespace sk
