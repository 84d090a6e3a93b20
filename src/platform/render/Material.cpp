/*
 * Turns a material file into a shared material that can no longer be changed, or into null with a
 * message saying where the input is wrong. LoadMaterial reads the whole file and hands the text to
 * FromJson, which stops at the first problem. The fallback material is built in code and needs no
 * file.
 */
#include "platform/render/Material.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/NumberRange.h"

namespace sk {

namespace {

using nlohmann::json;

// Overwrites only the elements present, so the caller's initial values stand in for a missing
// alpha.
bool ReadColor(const json& v, int minN, float* out) {
  if (!v.is_array() || v.size() < static_cast<size_t>(minN) || v.size() > 4) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

// Stores the value before checking its range, so out is meaningful only when this returns true.
bool ReadUnit(const json& v, float& out) {
  if (!v.is_number()) return false;
  out = v.get<float>();
  return out >= 0.0f && out <= 1.0f;
}

}  // namespace

// Fills a private, mutable material key by key and gives it out as const only once the whole
// object has passed. A failure drops the half-filled one, and error is set only then.
std::shared_ptr<const Material> Material::FromJson(const std::string& text, const std::string& file,
                                                   std::string& error) {
  auto fail = [&](const std::string& where, const std::string& what) {
    error = file + ": " + where + ": expected " + what;
    return nullptr;
  };
  // The false turns off exceptions, so bad syntax comes back as a discarded value.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("/", "valid JSON");
  if (!j.is_object()) return fail("/", "an object with a \"color\"");
  // Runs before the number reads below, which convert straight to float.
  if (std::string where, what; !CheckContentNumbers(j, where, what)) return fail(where, what);
  auto m = std::make_shared<Material>();
  for (auto& [key, v] : j.items()) {
    if (key == "name") {
      if (!v.is_string()) return fail("/name", "a string");
      m->name = v.get<std::string>();
    } else if (key == "color") {
      // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour.
      float c[4] = {0, 0, 0, 1};
      if (!ReadColor(v, 3, c)) return fail("/color", "an array of 3 or 4 numbers [r, g, b, a]");
      m->color = Vector4(c[0], c[1], c[2], c[3]);
    } else if (key == "emission") {
      float c[4] = {0, 0, 0, 0};
      if (!ReadColor(v, 3, c) || v.size() != 3)
        return fail("/emission", "an array of 3 numbers [r, g, b]");
      m->emission = Vector3(c[0], c[1], c[2]);
    } else if (key == "smoothness") {
      if (!ReadUnit(v, m->smoothness)) return fail("/smoothness", "a number from 0 to 1");
    } else if (key == "metallic") {
      if (!ReadUnit(v, m->metallic)) return fail("/metallic", "a number from 0 to 1");
    } else if (key == "transparent") {
      if (!v.is_boolean()) return fail("/transparent", "a bool (true or false)");
      m->transparent = v.get<bool>();
    } else if (key == "unlit") {
      if (!v.is_boolean()) return fail("/unlit", "a bool (true or false)");
      m->unlit = v.get<bool>();
    } else if (key == "pattern") {
      const std::string name = v.is_string() ? v.get<std::string>() : "";
      if (name == "none")
        m->pattern = SurfacePattern::None;
      else if (name == "noise")
        m->pattern = SurfacePattern::Noise;
      else if (name == "planks")
        m->pattern = SurfacePattern::Planks;
      else if (name == "bricks")
        m->pattern = SurfacePattern::Bricks;
      else
        return fail("/pattern", "one of \"none\", \"noise\", \"planks\", \"bricks\"");
    } else if (key == "patternScale") {
      // Zero must be refused because the surface detail shader divides by the cell size.
      if (!v.is_number() || v.get<float>() <= 0.0f)
        return fail("/patternScale", "a number of world units above 0");
      m->patternScale = v.get<float>();
    } else if (key == "patternStrength") {
      if (!ReadUnit(v, m->patternStrength)) return fail("/patternStrength", "a number from 0 to 1");
    } else {
      // Unknown keys are errors, so a misspelt one cannot silently leave a default in place.
      return fail("/" + key,
                  "one of the keys name, color, emission, smoothness, metallic, transparent, "
                  "unlit, pattern, patternScale, patternStrength");
    }
  }
  // Checked after the loop because keys may come in any order.
  if (!j.contains("color")) return fail("/color", "a \"color\" [r, g, b, a]");
  return m;
}

std::shared_ptr<const Material> LoadMaterial(const std::string& fullPath, std::string& error) {
  std::ifstream f(fullPath, std::ios::binary);
  if (!f) {
    error = fullPath + ": cannot read the file";
    return nullptr;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return Material::FromJson(ss.str(), fullPath, error);
}

const MaterialRef& DefaultMaterial() {
  // Built on the first call and kept, so each caller gets the same object and comparing by pointer
  // works.
  static const MaterialRef m = [] {
    auto d = std::make_shared<Material>();
    d->name = "Default";
    d->color = Vector4(0.78f, 0.78f, 0.8f, 1.0f);
    return MaterialRef(d);
  }();
  return m;
}

}  // namespace sk
