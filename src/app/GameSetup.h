#pragma once
// Puts the engine systems into a fresh world for the options given.
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/core/World.h"
#include "platform/render/RenderBackend.h"

namespace sk {

/// Adds every engine system the run needs (input first, rendering last) and
/// seeds the game's random generator from options.seed when given. Headless
/// runs get a scripted input that the autoplay player drives; the window run
/// sets its own backend. dataFolder is the persistent data folder (analytics
/// and the save file live there). renderer draws the frames; null gives the
/// null renderer, which builds the same frames and draws nothing.
void BuildWorld(World& world, const Options& options, const std::string& dataFolder,
                std::unique_ptr<RenderBackend> renderer = nullptr);

}  // namespace sk
