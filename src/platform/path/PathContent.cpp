/*
 * Registers PathCreator with two custom fields that go through its setters, so loading a field
 * marks the curve as changed. A value that cannot be read returns false before the component is
 * touched.
 */
#include "platform/path/PathContent.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/path/PathCreator.h"

namespace sk {

void RegisterPathComponents(ComponentRegistry& registry) {
  registry.Add<PathCreator>("PathCreator")
      .Custom("points", "list of at least 2 points [x, y, z]",
              [](PathCreator& c, const nlohmann::json& v, LoadContext& ctx) {
                std::vector<Vector3> points;
                if (!FieldCodec<std::vector<Vector3>>::Read(points, v, ctx)) return false;
                // Tested before the move, so a one-point list fails here and the component keeps
                // its present points.
                if (points.size() < 2)
                  return ctx.Fail("a list of at least 2 points [x, y, z] for the path to pass");
                c.SetPoints(std::move(points));
                return true;
              })
      .Custom("closed", "bool", [](PathCreator& c, const nlohmann::json& v, LoadContext& ctx) {
        bool closed = false;
        if (!FieldCodec<bool>::Read(closed, v, ctx)) return false;
        c.SetClosed(closed);
        return true;
      });
}

}  // namespace sk
