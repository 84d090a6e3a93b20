#pragma once
// Puts the engine systems into a fresh world for the options given.
#include <string>

#include "app/Options.h"
#include "platform/core/World.h"

namespace sk {

/// Adds every engine system the run needs (input first) and seeds the
/// game's random generator from options.seed when given. Headless runs get
/// a scripted input that the autoplay player drives. dataFolder is the
/// persistent data folder (analytics and the save file live there).
void BuildWorld(World& world, const Options& options, const std::string& dataFolder);

}  // namespace sk
