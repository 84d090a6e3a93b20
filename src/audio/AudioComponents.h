#pragma once

namespace sk {

class ComponentRegistry;

/// Registers the content fields of the sound table: "AudioManager" with
/// "sounds", a list of {"name", "clip", "volume" 0..1, "pitch" 0.1..3, "loop"}.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace sk
