#include "app/GameSetup.h"

#include <memory>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/CameraRigSystem.h"
#include "platform/clients/Clients.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ragdoll/PuppetSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UiEventSystem.h"

namespace sk {

void BuildWorld(World& world, const Options& options, const std::string& dataFolder,
                std::unique_ptr<RenderBackend> renderer) {
  if (options.seed) world.random().InitState(*options.seed);

  // The window run swaps in its own backend once it has a window.
  auto* input = world.AddSystem(std::make_unique<Input>());
  if (options.headless) input->SetBackend(std::make_unique<ScriptedInput>());
  world.AddSystem(std::make_unique<AnimationSystem>());
  PhysicsWorld::Of(world);
  PuppetSystem::Of(world);
  world.AddSystem(std::make_unique<CameraRigSystem>());
  world.AddSystem(std::make_unique<AudioSystem>(options.headless ? AudioSystem::Mode::Headless
                                                                 : AudioSystem::Mode::Device));
  auto* clients = world.AddSystem(std::make_unique<Clients>(dataFolder));
  if (options.adsOffline) clients->ads.mode = AdNetworkMode::Offline;
  world.AddSystem(std::make_unique<UiEventSystem>());
  world.AddSystem(std::make_unique<TweenSystem>());
  // Headless too: particles draw from the game's random numbers, so a seeded
  // run must simulate them to repeat the windowed one.
  const bool shown = renderer != nullptr;  // the gallery renders a headless world
  auto* render = world.AddSystem(std::make_unique<RenderSystem>(std::move(renderer)));
  // Nothing is shown headless: the draw list would be built for nobody.
  if (options.headless && !shown) render->SetDrawing(false);
}

}  // namespace sk
