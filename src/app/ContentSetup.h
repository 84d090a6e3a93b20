#pragma once
// Everything content files may name: component types and asset loaders.
namespace sk {

class ContentLibrary;

/// Registers every engine and game component type and every asset loader.
/// Add a subsystem's registration here when it lands.
void RegisterAllContent(ContentLibrary& library);

}  // namespace sk
