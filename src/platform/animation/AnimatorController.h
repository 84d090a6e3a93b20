#pragma once
// An animation state machine as data: parameters, states with clips, and
// transitions on triggers and integer conditions.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace sk {

enum class ParameterType { Trigger, Int };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Trigger;
  int defaultInt = 0;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  ///< may be null: the state holds the rest pose
  float speed = 1.0f;
};

enum class ConditionMode { Equals, NotEqual, Greater, Less };

struct AnimatorCondition {
  std::string parameter;  ///< an Int parameter
  ConditionMode mode = ConditionMode::Equals;
  int value = 0;
};

struct AnimatorTransition {
  int from = -1;  ///< state index; -1 = from any state
  int to = 0;
  std::string trigger;  ///< empty: no trigger needed
  std::vector<AnimatorCondition> conditions;
  /// Normalised time of the source state after which the transition may fire;
  /// negative: any time.
  float exitTime = -1.0f;
  /// Cross-fade seconds.
  float duration = 0.15f;
  /// False: a transition from any state does not restart the state it leads
  /// to when the animator is already there; its trigger is used up all the same.
  bool canTransitionToSelf = true;
};

class AnimatorController {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;

  /// Parses a controller file; clip paths are relative to the file's folder.
  /// Null with "<file>: <json path>: <expected>" in error on bad input.
  static std::shared_ptr<const AnimatorController> Load(const std::string& fullPath, std::string& error);
  static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& j, const std::string& folder,
                                                            const std::string& file, std::string& error);
};

}  // namespace sk
