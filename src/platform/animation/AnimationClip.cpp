/*
 * Loads animation clips from JSON and samples one bone track at a time. FromJson checks each key
 * while reading and returns null with error filled at the first problem, so the samplers can count
 * on key times that do not fall. A sampler returns false for an empty track and leaves out
 * untouched; otherwise it holds the first key until its time has passed and then blends the two
 * keys around t. Neither sampler wraps t.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/content/FieldCodec.h"

namespace sk {

namespace {
// With keys at 0, 0.5 and 1, a t of 0.7 gives index 1. Among keys of equal time the last one is
// chosen, so such a pair acts as a sudden jump.
template <class K>
size_t KeyBefore(const std::vector<K>& keys, float t) {
  // Last key whose time is <= t (keys are few: a linear scan beats a search).
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
  return i;
}
}  // namespace

bool AnimationClip::SampleRotation(const BoneTrack& track, float t, Quaternion& out) const {
  const auto& k = track.rotations;
  if (k.empty()) return false;
  if (k.size() == 1 || t <= k.front().time) {
    out = k.front().rotation;
    return true;
  }
  size_t i = KeyBefore(k, t);
  if (i + 1 >= k.size()) {
    // Past the last key: a looping clip blends back towards the first key.
    if (loop && length > k.back().time) {
      // The gap runs from the last key over the clip's end to the first key. With a length of 2, a
      // last key at 1.5 and a first key at 0, span is 0.5, so t = 1.75 lies halfway between the
      // two rotations.
      float span = length - k.back().time + k.front().time;
      float f = span > 0 ? (t - k.back().time) / span : 0.0f;
      out = glm::slerp(k.back().rotation, k.front().rotation, std::clamp(f, 0.0f, 1.0f));
    } else {
      out = k.back().rotation;
    }
    return true;
  }
  float span = k[i + 1].time - k[i].time;
  float f = span > 0 ? (t - k[i].time) / span : 0.0f;
  out = glm::slerp(k[i].rotation, k[i + 1].rotation, std::clamp(f, 0.0f, 1.0f));
  return true;
}

bool AnimationClip::SamplePosition(const BoneTrack& track, float t, Vector3& out) const {
  const auto& k = track.positions;
  if (k.empty()) return false;
  if (k.size() == 1 || t <= k.front().time) {
    out = k.front().position;
    return true;
  }
  size_t i = KeyBefore(k, t);
  // Positions hold their last key even in a looping clip; only rotations blend back to the start.
  if (i + 1 >= k.size()) {
    out = k.back().position;
    return true;
  }
  float span = k[i + 1].time - k[i].time;
  float f = span > 0 ? (t - k[i].time) / span : 0.0f;
  out = glm::mix(k[i].position, k[i + 1].position, std::clamp(f, 0.0f, 1.0f));
  return true;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& name,
                                                       std::string& error) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  if (!j.is_object()) {
    error = "clip \"" + name + "\": expected an object";
    return nullptr;
  }
  // Read before the tracks, because readKeys measures key times against clip->length.
  if (j.contains("length")) {
    if (!j["length"].is_number() || j["length"].get<float>() <= 0.0f) {
      error = "clip \"" + name + "\": /length: expected a positive number of seconds";
      return nullptr;
    }
    clip->length = j["length"].get<float>();
  }
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) {
      error = "clip \"" + name + "\": /loop: expected a bool";
      return nullptr;
    }
    clip->loop = j["loop"].get<bool>();
  }
  if (!j.contains("bones") || !j["bones"].is_object()) {
    error = "clip \"" + name + "\": /bones: expected an object of bone tracks";
    return nullptr;
  }
  auto readKeys = [&](const nlohmann::json& arr, const std::string& where, auto&& add) -> bool {
    if (!arr.is_array()) {
      error = "clip \"" + name + "\": " + where + ": expected an array of [t, x, y, z] keys";
      return false;
    }
    float last = -1.0f;
    for (size_t i = 0; i < arr.size(); ++i) {
      const auto& k = arr[i];
      bool ok = k.is_array() && k.size() == 4;
      for (size_t c = 0; ok && c < 4; ++c) ok = k[c].is_number();
      // Equal times pass, since only a smaller one is refused. The small tolerance absorbs
      // rounding at the end: for a length of 2, a key at 2.00005 is still accepted.
      if (!ok || k[0].get<float>() < last || k[0].get<float>() > clip->length + 1e-4f) {
        error = "clip \"" + name + "\": " + where + "/" + std::to_string(i) +
                ": expected [t, x, y, z] with t rising and within the clip's length";
        return false;
      }
      last = k[0].get<float>();
      add(last, Vector3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>()));
    }
    return true;
  };
  for (auto& [bone, track] : j["bones"].items()) {
    BoneTrack bt;
    std::string where = "/bones/" + bone;
    if (!track.is_object()) {
      error = "clip \"" + name + "\": " + where + ": expected {\"rot\": [...], \"pos\": [...]}";
      return nullptr;
    }
    for (auto& [key, value] : track.items()) {
      if (key == "rot") {
        if (!readKeys(value, where + "/rot", [&](float t, Vector3 e) {
              // The file gives rotations as Euler angles in degrees; converting them once here
              // lets sampling slerp between quaternions directly.
              bt.rotations.push_back({t, QuaternionFromEulerDegrees(e)});
            }))
          return nullptr;
      } else if (key == "pos") {
        if (!readKeys(value, where + "/pos", [&](float t, Vector3 p) { bt.positions.push_back({t, p}); }))
          return nullptr;
      } else {
        error = "clip \"" + name + "\": " + where + "/" + key + ": unknown key (expected rot or pos)";
        return nullptr;
      }
    }
    clip->tracks[bone] = std::move(bt);
  }
  return clip;
}

}  // namespace sk
