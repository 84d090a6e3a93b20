#pragma once
// A bare world with the systems the screen layer uses (tweens, pointer,
// buttons), the shipped content, and a temporary folder for the save file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ContentSetup.h"
#include "platform/clients/Clients.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UiEventSystem.h"
#include "progress/SaveData.h"
#include "progress/UIManager.h"

namespace hudtest {

constexpr float kFrame = 1.0f / 60.0f;

class HudTest : public ::testing::Test {
 protected:
  HudTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "skewer-hud-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    sk::SaveData::ResetClassStateForTest();
    sk::SaveData::savePath = dir + "/player.dat";
    input = world.AddSystem(std::make_unique<sk::Input>())
                ->SetBackend(std::make_unique<sk::ScriptedInput>());
    world.AddSystem(std::make_unique<sk::UiEventSystem>());
    clients = world.AddSystem(std::make_unique<sk::Clients>(dir));
    tweens = &sk::TweenSystem::Of(world);
    sk::Log::SetQuiet(true);
    sk::Log::StartCapture();
  }
  ~HudTest() override {
    sk::Log::StopCapture();
    sk::Log::SetQuiet(false);
    sk::SaveData::ResetClassStateForTest();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  /// The shipped content, registered once for the test program.
  static sk::ContentLibrary& Content() {
    static std::unique_ptr<sk::ContentLibrary> lib = [] {
      auto l = std::make_unique<sk::ContentLibrary>(sk::ContentLibrary::FindRoot());
      sk::RegisterAllContent(*l);
      return l;
    }();
    return *lib;
  }
  /// Builds and wakes a shipped template; it starts at the next frame.
  sk::GameObject* Spawn(const std::string& path) {
    std::string error;
    sk::TemplateRef t = Content().LoadTemplate(path, error);
    EXPECT_TRUE(t) << error;
    return t ? world.Instantiate(*t) : nullptr;
  }
  void Seconds(float s) {
    const double end = world.time().timeDouble() + s;
    while (world.time().timeDouble() + 1e-6 < end) world.Frame(kFrame);
  }

  std::string dir;
  sk::World world;
  sk::ScriptedInput* input;
  sk::Clients* clients;
  sk::TweenSystem* tweens;
};

}  // namespace hudtest
