#pragma once
// The rules a level template must keep for the level flow to play it, checked
// by `skewer --check-content` after the loader has accepted every file:
//   - the root carries the PlatformManager; its direct children are the
//     platforms in playing order, each active with one platform component,
//     and only the last may hold a nested platform (a boss platform's relay);
//   - every enemy root is a child of its platform (an EnemyManager);
//   - every enemy platform has its two walls (tag "Wall", with a collider), its
//     forward marker and its lost wall (a LostWall trigger on layer 2);
//   - every platform but the last has a route that starts where it stands and
//     ends where the next one stands;
//   - tags are "Untagged", "Wall", "Brick", "Barrel", "Link" or those of the
//     enemy templates the level builds;
//   - at every level number the progress strip calls "BOSS" (every fifth) the
//     game scene's list holds a boss template ("Boss" in its name), and only there.
// Every problem is one message "<file>: <json path> "<object path>": expected <what>".
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/ObjectTemplate.h"

namespace sk {

class ContentLibrary;

/// Checks every level template named by a GameManager of the project's scenes
/// and every file below templates/levels/. False with the first problem.
bool CheckLevelRules(ContentLibrary& library, std::string& error);

/// Checks one level template; doc is its file's JSON (for the paths of the
/// message), file its content path. False with the first problem.
bool CheckLevelTemplate(ContentLibrary& library, const std::string& file, const nlohmann::json& doc,
                        const ObjectTemplate& level, std::string& error);

/// Checks that the boss templates of a level list sit at the strip's boss
/// slots. where names the list for the message ("scenes/game.json: /objects/4/
/// components/0/levels").
bool CheckBossSlots(const std::vector<TemplateRef>& levels, const std::string& where,
                    std::string& error);

}  // namespace sk
