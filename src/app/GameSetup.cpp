#include "app/GameSetup.h"

#include <memory>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace sk {

void BuildWorld(World& world, const Options& options) {
  if (options.seed) world.random().InitState(*options.seed);

  // The window run swaps in its own backend once it has a window.
  auto* input = world.AddSystem(std::make_unique<Input>());
  if (options.headless) input->SetBackend(std::make_unique<ScriptedInput>());
}

}  // namespace sk
