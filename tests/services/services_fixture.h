#pragma once
// A world whose scene 0 comes from a throwaway content folder holding the
// services' components, loaded through the real content loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clients/Clients.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/World.h"

namespace servicestest {

constexpr float kFrame = 1.0f / 60.0f;

/// The scene most tests use: Admob, FlurryStart and AttributionStart.
extern const char* const kServicesScene;

class SceneWorld {
 public:
  explicit SceneWorld(const std::string& scene = kServicesScene);
  ~SceneWorld();
  /// Loads build index 0 as the game does (content errors go to the log).
  void LoadFirstScene() { world.LoadSceneNow(0); }
  /// Loads build index 0 straight through the library; false with its message.
  bool TryLoadScene(std::string& error);
  sk::AdNetworkClient& ads() { return sk::Clients::Of(world).ads; }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::unique_ptr<sk::ContentLibrary> library_;  // outlives the world

 public:
  sk::World world;
};

/// A SceneWorld with the log captured and kept off stderr.
class ServicesScene : public ::testing::Test, public SceneWorld {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace servicestest
