/*
 * Writes a one-scene project to a temporary folder and connects a content library over it to the
 * world. Construction loads no scene; a test does that later, through the world or TryLoadScene.
 * Log capture brackets the test body, inside the world's lifetime.
 */
#include "services_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "services/ServicesComponents.h"

namespace servicestest {

namespace fs = std::filesystem;

const char* const kServicesScene = R"({"objects": [
  {"name": "Admob", "components": [{"type": "Admob"}]},
  {"name": "Analytics", "components": [{"type": "FlurryStart"}]},
  {"name": "Attribution", "components": [{"type": "AttributionStart", "debug": true,
                                          "appId": "app.skewer.test"}]}
]})";

SceneWorld::SceneWorld(const std::string& scene) {
  static int counter = 0;
  // Process id plus counter keeps folders apart between parallel runs and between worlds in one
  // run.
  root_ = (fs::temp_directory_path() /
           ("skewer_services_" + std::to_string(getpid()) + "_" + std::to_string(counter++)))
              .string();
  fs::remove_all(root_);
  fs::create_directories(fs::path(root_) / "scenes");
  std::ofstream(fs::path(root_) / "project.json") << R"({"scenes": ["scenes/game.json"]})";
  std::ofstream(fs::path(root_) / "scenes" / "game.json") << scene;
  library_ = std::make_unique<sk::ContentLibrary>(root_);
  sk::RegisterServicesComponents(library_->components());
  library_->InstallSceneBuilder(world);
}

SceneWorld::~SceneWorld() {
  std::error_code ec;
  // The error_code overload reports file errors in ec instead of throwing, which would end the
  // program from a destructor.
  fs::remove_all(root_, ec);
}

bool SceneWorld::TryLoadScene(std::string& error) { return library_->LoadScene(world, 0, error); }

void ServicesScene::SetUp() {
  sk::Log::StartCapture();
  sk::Log::SetQuiet(true);
}

void ServicesScene::TearDown() {
  sk::Log::SetQuiet(false);
  sk::Log::StopCapture();
}

}  // namespace servicestest
