#pragma once
// Content names of the path types: the end-of-path instruction as a field
// value ("Loop", "Reverse", "Stop") and the PathCreator component.
#include <array>
#include <utility>

#include "platform/content/FieldCodec.h"
#include "platform/path/VertexPath.h"

namespace sk {

class ComponentRegistry;

template <>
struct EnumTraits<EndOfPathInstruction> {
  static constexpr std::array<std::pair<const char*, EndOfPathInstruction>, 3> Values() {
    return {{{"Loop", EndOfPathInstruction::Loop},
             {"Reverse", EndOfPathInstruction::Reverse},
             {"Stop", EndOfPathInstruction::Stop}}};
  }
};

/// PathCreator: "points" (at least 2 [x, y, z], local space), "closed" (bool).
void RegisterPathComponents(ComponentRegistry& registry);

}  // namespace sk
