#pragma once
// A clip: per-bone keyframes of local rotation (and optionally position),
// sampled with spherical interpolation between keys.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"

namespace sk {

struct BoneKey {
  float time = 0.0f;
  Quaternion rotation{1, 0, 0, 0};
};

struct PositionKey {
  float time = 0.0f;
  Vector3 position{0.0f};
};

struct BoneTrack {
  std::vector<BoneKey> rotations;   ///< sorted by time; may be empty
  std::vector<PositionKey> positions;  ///< sorted by time; may be empty
};

class AnimationClip {
 public:
  std::string name;
  /// Seconds; at least one frame.
  float length = 1.0f;
  bool loop = true;
  std::map<std::string, BoneTrack> tracks;

  /// Local rotation of a bone at time t (seconds, already wrapped or clamped).
  /// False when the clip does not key that bone's rotation.
  bool SampleRotation(const BoneTrack& track, float t, Quaternion& out) const;
  bool SamplePosition(const BoneTrack& track, float t, Vector3& out) const;

  /// Parses {"length": s, "loop": b, "bones": {"Name": {"rot": [[t, x, y, z], ...],
  /// "pos": [[t, x, y, z], ...]}}} (Euler degrees). Null with error set on bad input.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& name,
                                                 std::string& error);
};

}  // namespace sk
