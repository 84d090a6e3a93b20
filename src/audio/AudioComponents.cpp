/*
 * Lets the content loader read the sound table: a codec for one Sound entry, and the registration
 * that ties the "sounds" list to AudioManager. Reading is strict, so an unknown key or a value out
 * of range fails the entry, while a key left out keeps the default from Sound.
 */
#include "audio/AudioComponents.h"

#include "audio/AudioManager.h"
#include "platform/content/ComponentRegistry.h"

namespace sk {

namespace {
bool ReadInRange(float& out, const nlohmann::json& v, LoadContext& ctx, double lo, double hi,
                 const char* expected) {
  // The double is tested before it is narrowed, and both ends are allowed: for pitch 0.1 passes
  // and 0.09 fails. On failure out keeps its value.
  if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) return ctx.Fail(expected);
  out = v.get<float>();
  return true;
}
}  // namespace

// A table entry is a plain record, read key by key; "source" is made at run time.
template <>
struct FieldCodec<Sound> {
  static std::string TypeName() { return "sound {name, clip, volume, pitch, loop}"; }
  static bool Read(Sound& out, const nlohmann::json& v, LoadContext& ctx) {
    // The name is the one required key, since Play and Stop find entries by it.
    if (!v.is_object() || !v.contains("name"))
      return ctx.Fail("a sound {\"name\": ..., \"clip\", \"volume\", \"pitch\", \"loop\"}");
    for (auto& [key, value] : v.items()) {
      ctx.Push(key);
      bool ok;
      if (key == "name")
        ok = FieldCodec<std::string>::Read(out.name, value, ctx);
      else if (key == "clip")
        ok = FieldCodec<std::shared_ptr<const AudioClip>>::Read(out.clip, value, ctx);
      else if (key == "volume")
        ok = ReadInRange(out.volume, value, ctx, 0.0, 1.0, "a number from 0 to 1");
      else if (key == "pitch")
        ok = ReadInRange(out.pitch, value, ctx, 0.1, 3.0, "a number from 0.1 to 3");
      else if (key == "loop")
        ok = FieldCodec<bool>::Read(out.loop, value, ctx);
      else
        ok = ctx.Fail("a sound field (name, clip, volume, pitch, loop)");
      // Runs before the failure return, so each Push has its Pop.
      ctx.Pop();
      if (!ok) return false;
    }
    return true;
  }
};

void RegisterAudioComponents(ComponentRegistry& registry) {
  // The FieldCodec for Sound must stay declared above this line, which needs it to read the list.
  registry.Add<AudioManager>("AudioManager").Field("sounds", &AudioManager::sounds);
}

}  // namespace sk
