/*
 * Tells the content loader how to fill puppets and muscle links from JSON, with range checks on
 * the numbers, so that a bad value fails the load instead of reaching the simulation.
 */
#include "platform/content/ComponentRegistry.h"
#include "platform/ragdoll/Puppet.h"

namespace sk {

namespace {

bool ReadWeight(float& out, const nlohmann::json& v, LoadContext& ctx) {
  // The type test comes first because reading a string or object as a number would throw. Both 0
  // and 1 pass, and out keeps its old value on failure.
  if (!v.is_number() || v.get<double>() < 0.0 || v.get<double>() > 1.0)
    return ctx.Fail("a number from 0 to 1");
  out = v.get<float>();
  return true;
}

}  // namespace

void RegisterRagdollComponents(ComponentRegistry& registry) {
  registry.Add<Puppet>("Puppet")
      .Custom("pinWeight", "a number from 0 to 1",
              [](Puppet& p, const nlohmann::json& v, LoadContext& ctx) {
                return ReadWeight(p.pinWeight, v, ctx);
              })
      .Custom("muscleWeight", "a number from 0 to 1",
              [](Puppet& p, const nlohmann::json& v, LoadContext& ctx) {
                return ReadWeight(p.muscleWeight, v, ctx);
              });
  registry.Add<MuscleLink>("MuscleLink")
      .Field("puppet", &MuscleLink::puppet)
      .Custom("muscleIndex", "an integer from 0 to 1000",
              [](MuscleLink& l, const nlohmann::json& v, LoadContext& ctx) {
                // Read as 64 bits so that 4294967297 is refused rather than narrowed to 1; 3.0 is
                // refused too, being no integer.
                if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000)
                  return ctx.Fail("an integer from 0 to 1000");
                l.muscleIndex = v.get<int>();
                return true;
              })
      .Field("target", &MuscleLink::target);
}

}  // namespace sk
