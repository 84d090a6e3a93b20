#pragma once
// The level gallery: one picture of the first platform of every level template,
// as the player sees it when the level starts.
#include <string>

#include "platform/core/ObjectTemplate.h"

namespace sk {

class ContentLibrary;
struct Options;

/// Opens the game window (offscreen GL is fine), plays each template of the
/// game scene's list (or only levelTemplate when given) as level number K for
/// kSeconds of game time with nobody aiming, and writes DIR/level_K.png.
/// The save file is neither read nor written. Returns the exit status: 0, or
/// 1 after one line on stderr when the window, the folder or a picture fails.
int RunGallery(const Options& options, ContentLibrary& library, TemplateRef levelTemplate);

/// Game time each level runs before its picture: the cover has faded out and
/// the enemies have begun to walk.
inline constexpr double kGallerySeconds = 1.2;

}  // namespace sk
