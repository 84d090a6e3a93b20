/*
 * Teaches the component registry to load the physics components from JSON: each type gets a name,
 * and each content key gets a plain field or a custom reader. The custom readers share one
 * contract: store the value and return true, or return what ctx.Fail gives for a text of the
 * expected form. Nested objects go through ReadNumbers, and the fields that colliders or joints
 * have in common are added by two templates. Code that descends into a key or list element pushes
 * it on the context first and pops it before returning, so the context stays balanced on failure
 * too.
 */
#include "platform/physics/PhysicsComponents.h"

#include <array>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

// The strings in these three tables are the spellings used in content. The entry count is part of
// the return type, so a new enumerator needs both a new pair and a larger count.
template <>
struct EnumTraits<ConfigurableJointMotion> {
  static std::array<std::pair<const char*, ConfigurableJointMotion>, 3> Values() {
    return {{{"Locked", ConfigurableJointMotion::Locked},
             {"Limited", ConfigurableJointMotion::Limited},
             {"Free", ConfigurableJointMotion::Free}}};
  }
};

template <>
struct EnumTraits<JointProjectionMode> {
  static std::array<std::pair<const char*, JointProjectionMode>, 3> Values() {
    return {{{"None", JointProjectionMode::None},
             {"PositionAndRotation", JointProjectionMode::PositionAndRotation},
             {"PositionOnly", JointProjectionMode::PositionOnly}}};
  }
};

template <>
struct EnumTraits<RotationDriveMode> {
  static std::array<std::pair<const char*, RotationDriveMode>, 2> Values() {
    return {{{"XYAndZ", RotationDriveMode::XYAndZ}, {"Slerp", RotationDriveMode::Slerp}}};
  }
};

namespace {

using json = nlohmann::json;

/// Reads {"key": number, ...} into float members; absent keys keep their value.
template <class S>
bool ReadNumbers(S& out, const json& v, LoadContext& ctx,
                 std::initializer_list<std::pair<const char*, float S::*>> members) {
  // Both failure messages below list the accepted keys, so the list is joined first; for a limit
  // spring it reads "spring", "damper" with the quotes included.
  std::string keys;
  for (auto& [name, m] : members)
    keys += std::string(keys.empty() ? "" : ", ") + "\"" + name + "\"";
  if (!v.is_object()) return ctx.Fail("an object with the keys " + keys);
  // The loop runs over the keys present in the JSON, not over the members, so a misspelt key is an
  // error instead of being passed over. Keys come in alphabetical order and are stored as they are
  // read: {"limit": 5, "reach": 1} sets limit to 5 and then fails at "reach".
  for (auto it = v.begin(); it != v.end(); ++it) {
    float S::*member = nullptr;
    for (auto& [name, m] : members)
      if (it.key() == name) member = m;
    // The key is pushed before either the codec or Fail runs, so both see it as the current place.
    // The result is held in ok so that Pop runs before the early return.
    ctx.Push(it.key());
    bool ok = member ? FieldCodec<float>::Read(out.*member, it.value(), ctx)
                     : ctx.Fail("one of the keys " + keys);
    ctx.Pop();
    if (!ok) return false;
  }
  return true;
}

// This reader and the two after it only pair keys with members; the checking of shape, keys and
// values is done in ReadNumbers.
bool ReadLimit(SoftJointLimit& l, const json& v, LoadContext& ctx) {
  return ReadNumbers(l, v, ctx,
                     {{"limit", &SoftJointLimit::limit},
                      {"bounciness", &SoftJointLimit::bounciness},
                      {"contactDistance", &SoftJointLimit::contactDistance}});
}

bool ReadLimitSpring(SoftJointLimitSpring& s, const json& v, LoadContext& ctx) {
  return ReadNumbers(
      s, v, ctx,
      {{"spring", &SoftJointLimitSpring::spring}, {"damper", &SoftJointLimitSpring::damper}});
}

bool ReadDrive(JointDrive& d, const json& v, LoadContext& ctx) {
  return ReadNumbers(d, v, ctx,
                     {{"positionSpring", &JointDrive::positionSpring},
                      {"positionDamper", &JointDrive::positionDamper},
                      {"maximumForce", &JointDrive::maximumForce}});
}

/// A force or torque threshold: a number of 0 or more, or "Infinity".
bool ReadThreshold(float& out, const json& v, LoadContext& ctx) {
  // JSON has no literal for infinity, so the unlimited threshold, which is also the default of a
  // joint's breakForce and breakTorque, is spelled as a string. Another string falls through to
  // the number test and fails there.
  if (v.is_string() && v.get<std::string>() == "Infinity") {
    out = std::numeric_limits<float>::infinity();
    return true;
  }
  // The type test has to come first: get<double>() throws on a value that is not a number, and the
  // short circuit keeps it from being reached.
  if (!v.is_number() || v.get<double>() < 0.0)
    return ctx.Fail("a number of 0 or more, or \"Infinity\"");
  out = v.get<float>();
  return true;
}

// Same rule as ReadThreshold without the "Infinity" spelling, for values that must be plain
// numbers. On failure out keeps its value.
bool ReadNonNegative(float& out, const json& v, LoadContext& ctx) {
  if (!v.is_number() || v.get<double>() < 0.0) return ctx.Fail("a number of 0 or more");
  out = v.get<float>();
  return true;
}

// Accepts one name or a list and joins the flags with |, so ["FreezePositionX", "FreezeRotation"]
// gives both and a repeated name changes nothing. An empty list gives None.
bool ReadConstraints(RigidbodyConstraints& out, const json& v, LoadContext& ctx) {
  static const std::pair<const char*, RigidbodyConstraints> kNames[] = {
      {"None", RigidbodyConstraints::None},
      {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
      {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
      {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
      {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
      {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
      {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
      {"FreezePosition", RigidbodyConstraints::FreezePosition},
      {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
      {"FreezeAll", RigidbodyConstraints::FreezeAll}};
  const char* expected =
      "a constraint name (\"None\", \"FreezePositionX\" .. \"FreezeRotationZ\", "
      "\"FreezePosition\", \"FreezeRotation\", \"FreezeAll\") or a list of them";
  // Adds one name's flag to acc. A value that is not a string and a string that is not in the
  // table end at the same Fail.
  auto one = [&](const json& item, RigidbodyConstraints& acc) {
    if (item.is_string())
      for (auto& [name, flag] : kNames)
        if (item.get<std::string>() == name) {
          acc = acc | flag;
          return true;
        }
    return ctx.Fail(expected);
  };
  // Flags gather in a local and reach out only at the end, so a list with a bad third entry leaves
  // the body's constraints as they were.
  RigidbodyConstraints acc = RigidbodyConstraints::None;
  if (v.is_array()) {
    for (size_t i = 0; i < v.size(); ++i) {
      // Only list entries push an index; a single name fails at the field itself.
      ctx.Push(i);
      bool ok = one(v[i], acc);
      ctx.Pop();
      if (!ok) return false;
    }
  } else if (!one(v, acc)) {
    return false;
  }
  out = acc;
  return true;
}

// Works for each collider type that has these three members. The word template before Field is
// required because b's type depends on C; without it the < would be parsed as less-than.
template <class C>
void ColliderFields(ComponentTypeBuilder<C>& b) {
  b.template Field<Vector3>("center", &C::center)
      .template Field<bool>("isTrigger", &C::isTrigger)
      .template Field<bool>("enabled", &C::enabled);
}

// Adds the settings declared in Joint to a concrete joint type. The two break limits need custom
// readers because they also accept "Infinity".
template <class J>
void JointFields(ComponentTypeBuilder<J>& b) {
  b.template Field<Ref<Rigidbody>>("connectedBody", &J::connectedBody)
      .template Field<Vector3>("anchor", &J::anchor)
      .template Field<Vector3>("axis", &J::axis)
      .template Field<bool>("autoConfigureConnectedAnchor", &J::autoConfigureConnectedAnchor)
      .template Field<Vector3>("connectedAnchor", &J::connectedAnchor)
      .Custom(
          "breakForce", "a number of 0 or more, or \"Infinity\"",
          [](J& j, const json& v, LoadContext& ctx) { return ReadThreshold(j.breakForce, v, ctx); })
      .Custom("breakTorque", "a number of 0 or more, or \"Infinity\"",
              [](J& j, const json& v, LoadContext& ctx) {
                return ReadThreshold(j.breakTorque, v, ctx);
              })
      .template Field<bool>("enableCollision", &J::enableCollision)
      .template Field<bool>("enablePreprocessing", &J::enablePreprocessing);
}

}  // namespace

// The strings here are what content files spell, independent of the C++ names: a member can be
// renamed freely, but changing a string makes existing content fail to match.
void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Add<Rigidbody>("Rigidbody")
      .Custom("mass", "a number above 0",
              [](Rigidbody& rb, const json& v, LoadContext& ctx) {
                // Zero is refused here, unlike in the fields read by ReadNonNegative. The negated
                // form !(x > 0) also turns away NaN, for which each comparison is false.
                if (!v.is_number() || !(v.get<double>() > 0.0)) return ctx.Fail("a number above 0");
                rb.mass = v.get<float>();
                return true;
              })
      .Custom("drag", "a number of 0 or more",
              [](Rigidbody& rb, const json& v, LoadContext& ctx) {
                return ReadNonNegative(rb.drag, v, ctx);
              })
      .Custom("angularDrag", "a number of 0 or more",
              [](Rigidbody& rb, const json& v, LoadContext& ctx) {
                return ReadNonNegative(rb.angularDrag, v, ctx);
              })
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Custom("constraints", "a constraint name or a list of them",
              [](Rigidbody& rb, const json& v, LoadContext& ctx) {
                return ReadConstraints(rb.constraints, v, ctx);
              })
      .Custom("sleepThreshold", "a number of 0 or more",
              [](Rigidbody& rb, const json& v, LoadContext& ctx) {
                return ReadNonNegative(rb.sleepThreshold, v, ctx);
              });

  {
    // Each type has its own block, so the builder name b can be used again for the next one.
    auto b = registry.Add<BoxCollider>("BoxCollider");
    ColliderFields(b);
    b.Field("size", &BoxCollider::size);
  }
  {
    auto b = registry.Add<SphereCollider>("SphereCollider");
    ColliderFields(b);
    b.Custom("radius", "a number of 0 or more",
             [](SphereCollider& c, const json& v, LoadContext& ctx) {
               return ReadNonNegative(c.radius, v, ctx);
             });
  }
  {
    auto b = registry.Add<CapsuleCollider>("CapsuleCollider");
    ColliderFields(b);
    b.Custom("radius", "a number of 0 or more",
             [](CapsuleCollider& c, const json& v, LoadContext& ctx) {
               return ReadNonNegative(c.radius, v, ctx);
             })
        .Custom("height", "a number of 0 or more",
                [](CapsuleCollider& c, const json& v, LoadContext& ctx) {
                  return ReadNonNegative(c.height, v, ctx);
                })
        .Custom("direction", "0, 1 or 2 (the x, y or z axis)",
                [](CapsuleCollider& c, const json& v, LoadContext& ctx) {
                  // Only a JSON integer passes: 1.0 is parsed as a floating-point number and is
                  // refused although its value is whole. The later tests convert to int only once
                  // the type is known.
                  if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 2)
                    return ctx.Fail("0, 1 or 2 (the x, y or z axis)");
                  c.direction = v.get<int>();
                  return true;
                });
  }
  {
    using CJ = ConfigurableJoint;
    auto b = registry.Add<CJ>("ConfigurableJoint");
    JointFields(b);
    // Makes a reader for the limit that m points to, so the five limits share one body. m is
    // captured by value because it is a parameter of the outer lambda and is gone once that
    // returns; the spring and drive makers below follow the same pattern.
    auto limit = [](SoftJointLimit CJ::*m) {
      return [m](CJ& j, const json& v, LoadContext& ctx) { return ReadLimit(j.*m, v, ctx); };
    };
    auto spring = [](SoftJointLimitSpring CJ::*m) {
      return [m](CJ& j, const json& v, LoadContext& ctx) { return ReadLimitSpring(j.*m, v, ctx); };
    };
    auto drive = [](JointDrive CJ::*m) {
      return [m](CJ& j, const json& v, LoadContext& ctx) { return ReadDrive(j.*m, v, ctx); };
    };
    // These point at string literals, which live as long as the program, so the texts remain valid
    // after this block ends.
    const char* limitType = "a limit {\"limit\", \"bounciness\", \"contactDistance\"}";
    const char* springType = "a limit spring {\"spring\", \"damper\"}";
    const char* driveType = "a drive {\"positionSpring\", \"positionDamper\", \"maximumForce\"}";
    // The six motions, projectionMode and rotationDriveMode are enums whose names are listed in
    // the EnumTraits tables at the top.
    b.Field<Vector3>("secondaryAxis", &CJ::secondaryAxis)
        .Field<ConfigurableJointMotion>("xMotion", &CJ::xMotion)
        .Field<ConfigurableJointMotion>("yMotion", &CJ::yMotion)
        .Field<ConfigurableJointMotion>("zMotion", &CJ::zMotion)
        .Field<ConfigurableJointMotion>("angularXMotion", &CJ::angularXMotion)
        .Field<ConfigurableJointMotion>("angularYMotion", &CJ::angularYMotion)
        .Field<ConfigurableJointMotion>("angularZMotion", &CJ::angularZMotion)
        .Custom("linearLimit", limitType, limit(&CJ::linearLimit))
        .Custom("lowAngularXLimit", limitType, limit(&CJ::lowAngularXLimit))
        .Custom("highAngularXLimit", limitType, limit(&CJ::highAngularXLimit))
        .Custom("angularYLimit", limitType, limit(&CJ::angularYLimit))
        .Custom("angularZLimit", limitType, limit(&CJ::angularZLimit))
        .Custom("linearLimitSpring", springType, spring(&CJ::linearLimitSpring))
        .Custom("angularXLimitSpring", springType, spring(&CJ::angularXLimitSpring))
        .Custom("angularYZLimitSpring", springType, spring(&CJ::angularYZLimitSpring))
        .Field<JointProjectionMode>("projectionMode", &CJ::projectionMode)
        .Field<float>("projectionDistance", &CJ::projectionDistance)
        .Field<float>("projectionAngle", &CJ::projectionAngle)
        .Field<RotationDriveMode>("rotationDriveMode", &CJ::rotationDriveMode)
        .Custom("angularXDrive", driveType, drive(&CJ::angularXDrive))
        .Custom("angularYZDrive", driveType, drive(&CJ::angularYZDrive))
        .Custom("slerpDrive", driveType, drive(&CJ::slerpDrive))
        .Field<Quaternion>("targetRotation", &CJ::targetRotation)
        .Field<Vector3>("targetAngularVelocity", &CJ::targetAngularVelocity)
        .Field<bool>("configuredInWorldSpace", &CJ::configuredInWorldSpace);
  }
  {
    auto b = registry.Add<HingeJoint>("HingeJoint");
    JointFields(b);
    b.Field<bool>("useLimits", &HingeJoint::useLimits)
        .Custom("limits", "limits {\"min\", \"max\", \"bounciness\"}",
                [](HingeJoint& h, const json& v, LoadContext& ctx) {
                  // Values are in degrees and go in as written, in either order, because
                  // HingeJoint sorts min and max when it applies them. With {"max": 90} on a new
                  // joint min stays 0, giving a range of 0 to 90.
                  return ReadNumbers(h.limits, v, ctx,
                                     {{"min", &JointLimits::min},
                                      {"max", &JointLimits::max},
                                      {"bounciness", &JointLimits::bounciness}});
                })
        .Field<bool>("useSpring", &HingeJoint::useSpring)
        .Custom("spring", "a spring {\"spring\", \"damper\", \"targetPosition\"}",
                [](HingeJoint& h, const json& v, LoadContext& ctx) {
                  return ReadNumbers(h.spring, v, ctx,
                                     {{"spring", &JointSpring::spring},
                                      {"damper", &JointSpring::damper},
                                      {"targetPosition", &JointSpring::targetPosition}});
                })
        .Field<bool>("useMotor", &HingeJoint::useMotor)
        .Custom("motor", "a motor {\"targetVelocity\", \"force\", \"freeSpin\"}",
                [](HingeJoint& h, const json& v, LoadContext& ctx) {
                  // freeSpin is a bool, and ReadNumbers handles float members and refuses other
                  // keys, so it is read apart and erased from a copy, v being const.
                  // {"targetVelocity": 90, "freeSpin": true} leaves {"targetVelocity": 90} for the
                  // call below.
                  json numbers = v;
                  // The const operator[] used below needs a key that exists, hence the contains
                  // test. A value that is not an object skips this block and is refused by
                  // ReadNumbers.
                  if (v.is_object() && v.contains("freeSpin")) {
                    ctx.Push("freeSpin");
                    bool ok = FieldCodec<bool>::Read(h.motor.freeSpin, v["freeSpin"], ctx);
                    ctx.Pop();
                    if (!ok) return false;
                    numbers.erase("freeSpin");
                  }
                  return ReadNumbers(h.motor, numbers, ctx,
                                     {{"targetVelocity", &JointMotor::targetVelocity},
                                      {"force", &JointMotor::force}});
                });
  }
  {
    // A fixed joint has no settings of its own, so the shared joint fields are all it loads.
    auto b = registry.Add<FixedJoint>("FixedJoint");
    JointFields(b);
  }
}

}  // namespace sk
