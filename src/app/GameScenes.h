#pragma once
// How the program builds its scenes from the content folder, with the
// developer's choice of a single level template.
#include "platform/core/ObjectTemplate.h"

namespace sk {

class ContentLibrary;
class World;

/// Makes the library build the world's scenes (errors go to the log). With
/// levelTemplate set, the GameManager of every scene built (the first and
/// each reload) plays that template alone, before it starts. The library
/// must outlive the world.
void InstallGameScenes(World& world, ContentLibrary& library, TemplateRef levelTemplate = nullptr);

}  // namespace sk
