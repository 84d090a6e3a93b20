/*
 * Loads an animation state machine from JSON and checks it so that Animator can use its indices
 * directly. Load reads and parses the file, then hands the document and its folder to FromJson,
 * which also accepts an already parsed document. Sections are read in order of dependence:
 * parameters, clips, states, default state, transitions, with names resolved against what came
 * before. The first bad value stops the load with a message, and the partly built controller is
 * dropped.
 */
#include "platform/animation/AnimatorController.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/content/NumberRange.h"

namespace sk {

int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The index returned is also the slot Animator uses in its trigger and integer arrays.
int AnimatorController::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {
// Only a failed open returns false, with out left unchanged. An empty file succeeds with empty
// text, which the JSON parse then refuses.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}
}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& fullPath,
                                                                   std::string& error) {
  std::string text;
  if (!ReadFile(fullPath, text)) {
    error = fullPath + ": cannot read the file";
    return nullptr;
  }
  // The last argument turns exceptions off, so bad text comes back as a discarded value to test
  // for.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = fullPath + ": not valid JSON";
    return nullptr;
  }
  // "anim/hero.json" gives "anim" and a bare "hero.json" gives ".", so clip paths can be joined
  // with a slash in both cases.
  auto slash = fullPath.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : fullPath.substr(0, slash);
  return FromJson(j, folder, fullPath, error);
}

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                                       const std::string& folder,
                                                                       const std::string& file,
                                                                       std::string& error) {
  // Returns nullptr, which converts to the shared_ptr result, so each check can report and leave
  // in one statement.
  auto fail = [&](const std::string& where, const std::string& what) {
    error = file + ": " + where + ": expected " + what;
    return nullptr;
  };
  if (!j.is_object()) return fail("/", "an object");
  // The whole document is checked before any number in it is converted. The check supplies its own
  // path and expectation, so its errors read like the rest.
  if (std::string where, what; !CheckContentNumbers(j, where, what)) return fail(where, what);
  auto c = std::make_shared<AnimatorController>();
  // The section is required but may be an empty object.
  if (!j.contains("parameters") || !j["parameters"].is_object())
    return fail("/parameters", "an object of name: \"trigger\" | \"int\"");
  // Parameter indices follow the iteration order of nlohmann's object, which sorts keys by
  // default, so they need not match the order in the file.
  for (auto& [name, type] : j["parameters"].items()) {
    AnimatorParameter p;
    p.name = name;
    // A value that is not a string compares unequal to both names and ends in the error. No
    // starting value is read, so integers begin at the struct's default of 0.
    if (type == "trigger") p.type = ParameterType::Trigger;
    else if (type == "int") p.type = ParameterType::Int;
    else return fail("/parameters/" + name, "\"trigger\" or \"int\"");
    c->parameters.push_back(p);
  }
  // Lives only during the load. States that name the same clip share one object, and a clip no
  // state uses is freed on return.
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
  if (j.contains("clips")) {
    if (!j["clips"].is_object()) return fail("/clips", "an object of name: clip or clip file path");
    for (auto& [name, value] : j["clips"].items()) {
      nlohmann::json body = value;
      // A string is a path relative to the controller's folder; anything else is taken as the clip
      // body written in place.
      if (value.is_string()) {
        std::string text;
        std::string path = folder + "/" + value.get<std::string>();
        if (!ReadFile(path, text)) return fail("/clips/" + name, "a readable clip file (" + path + ")");
        body = nlohmann::json::parse(text, nullptr, false);
        if (body.is_discarded()) return fail("/clips/" + name, "a clip file with valid JSON (" + path + ")");
        // The check at the top saw only the path string, so the contents of a separate clip file
        // need their own.
        if (std::string where, what; !CheckContentNumbers(body, where, what))
          return fail("/clips/" + name, "a clip file with usable numbers (" + path + ": " + where +
                                            ": " + what + ")");
      }
      std::string clipError;
      auto clip = AnimationClip::FromJson(body, name, clipError);
      if (!clip) {
        error = file + ": /clips/" + name + ": " + clipError;
        return nullptr;
      }
      clips[name] = clip;
    }
  }
  // At least one state must exist because the default index is 0 and Animator indexes states
  // without a range check.
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    return fail("/states", "a non-empty array of states");
  for (size_t i = 0; i < j["states"].size(); ++i) {
    const auto& s = j["states"][i];
    std::string where = "/states/" + std::to_string(i);
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
      return fail(where, "{\"name\": ..., \"clip\": ...}");
    AnimatorState st;
    st.name = s["name"].get<std::string>();
    // Compares with the states already added. Names must be unique because the default state and
    // transitions refer to states by name.
    if (c->FindState(st.name) >= 0) return fail(where + "/name", "a state name used once");
    if (s.contains("clip") && !s["clip"].is_null()) {
      // The count test comes before the lookup with [], which would otherwise insert a null clip
      // for an unknown name.
      if (!s["clip"].is_string() || !clips.count(s["clip"].get<std::string>()))
        return fail(where + "/clip", "the name of a clip listed under /clips");
      st.clip = clips[s["clip"].get<std::string>()];
    }
    if (s.contains("speed")) {
      if (!s["speed"].is_number()) return fail(where + "/speed", "a number");
      st.speed = s["speed"].get<float>();
    }
    c->states.push_back(st);
  }
  // When absent, the first state in the array is the default.
  if (j.contains("defaultState")) {
    if (!j["defaultState"].is_string() || c->FindState(j["defaultState"].get<std::string>()) < 0)
      return fail("/defaultState", "the name of a state");
    c->defaultState = c->FindState(j["defaultState"].get<std::string>());
  }
  // Read after all states, so a transition may name states in any order.
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return fail("/transitions", "an array");
    for (size_t i = 0; i < j["transitions"].size(); ++i) {
      const auto& t = j["transitions"][i];
      std::string where = "/transitions/" + std::to_string(i);
      if (!t.is_object()) return fail(where, "an object");
      AnimatorTransition tr;
      if (!t.contains("from") || !t["from"].is_string()) return fail(where + "/from", "a state name or \"Any\"");
      std::string from = t["from"].get<std::string>();
      // -1 means both "any state" and "not found", so the next line tests the text again to tell
      // them apart. "Any" is therefore reserved as a source name.
      tr.from = from == "Any" ? -1 : c->FindState(from);
      if (from != "Any" && tr.from < 0) return fail(where + "/from", "a state name or \"Any\"");
      if (!t.contains("to") || !t["to"].is_string() || c->FindState(t["to"].get<std::string>()) < 0)
        return fail(where + "/to", "a state name");
      tr.to = c->FindState(t["to"].get<std::string>());
      if (t.contains("trigger")) {
        if (!t["trigger"].is_string()) return fail(where + "/trigger", "a trigger parameter name");
        tr.trigger = t["trigger"].get<std::string>();
        int p = c->FindParameter(tr.trigger);
        // The type is checked as well as the name, so a trigger name that gets through has a valid
        // index when Animator binds it.
        if (p < 0 || c->parameters[static_cast<size_t>(p)].type != ParameterType::Trigger)
          return fail(where + "/trigger", "a trigger parameter name");
      }
      if (t.contains("conditions")) {
        if (!t["conditions"].is_array()) return fail(where + "/conditions", "an array");
        for (size_t k = 0; k < t["conditions"].size(); ++k) {
          const auto& cj = t["conditions"][k];
          std::string cw = where + "/conditions/" + std::to_string(k);
          if (!cj.is_object() || !cj.contains("int") || !cj["int"].is_string())
            return fail(cw, "{\"int\": name, \"equals\"|\"notEqual\"|\"greater\"|\"less\": value}");
          AnimatorCondition cond;
          cond.parameter = cj["int"].get<std::string>();
          int p = c->FindParameter(cond.parameter);
          // Animator reads its integer array at this index without checking for -1, so an unknown
          // name must be refused here.
          if (p < 0 || c->parameters[static_cast<size_t>(p)].type != ParameterType::Int)
            return fail(cw + "/int", "an int parameter name");
          bool found = false;
          // A condition stores one operator. All conditions of a transition must hold, so a range
          // such as 1 to 4 takes two entries: greater 0 and less 5.
          for (auto [key, mode] : {std::pair{"equals", ConditionMode::Equals},
                                   std::pair{"notEqual", ConditionMode::NotEqual},
                                   std::pair{"greater", ConditionMode::Greater},
                                   std::pair{"less", ConditionMode::Less}}) {
            if (cj.contains(key)) {
              // A number written as 2.0 is a float to the JSON library and is refused here.
              if (!cj[key].is_number_integer()) return fail(cw + "/" + key, "an integer");
              cond.mode = mode;
              cond.value = cj[key].get<int>();
              found = true;
            }
          }
          if (!found) return fail(cw, "one of equals, notEqual, greater, less");
          tr.conditions.push_back(cond);
        }
      }
      if (t.contains("exitTime")) {
        // A negative value means the same as leaving it out: no exit time.
        if (!t["exitTime"].is_number()) return fail(where + "/exitTime", "a number");
        tr.exitTime = t["exitTime"].get<float>();
      }
      if (t.contains("duration")) {
        // Zero is allowed and makes the switch a hard cut with no cross-fade.
        if (!t["duration"].is_number() || t["duration"].get<float>() < 0)
          return fail(where + "/duration", "a number of seconds >= 0");
        tr.duration = t["duration"].get<float>();
      }
      // Animator consults this only for transitions from "Any"; one from a named state to itself
      // restarts it regardless.
      if (t.contains("canTransitionToSelf")) {
        if (!t["canTransitionToSelf"].is_boolean())
          return fail(where + "/canTransitionToSelf", "true or false");
        tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
      }
      // An exit time of 0 passes: that transition can fire as soon as the source state plays, but
      // it was asked for explicitly.
      if (tr.trigger.empty() && tr.conditions.empty() && tr.exitTime < 0)
        return fail(where, "a trigger, conditions or an exitTime (else it fires every frame)");
      c->transitions.push_back(tr);
    }
  }
  return c;
}

}  // namespace sk
