#pragma once

namespace sk {

class ComponentRegistry;

/// Registers "Admob" and "FlurryStart" (no content fields: their ids and key
/// are build settings) and "AttributionStart" with "debug" (bool),
/// "developerKey" and "appId" (strings, default: the build settings).
void RegisterServicesComponents(ComponentRegistry& registry);

}  // namespace sk
