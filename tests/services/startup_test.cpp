// The analytics and attribution start-up components, started by scene content.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/clients/Clients.h"
#include "platform/core/Log.h"
#include "services/ServiceKeys.h"
#include "services_fixture.h"

namespace sk {
namespace {

using servicestest::kFrame;
using servicestest::SceneWorld;
using servicestest::ServicesScene;

// Fixed keys, so the test sees them reach the clients whatever the build sets.
constexpr const char* kAnalyticsKey = "analytics-key-for-tests";
constexpr const char* kAttributionKey = "attribution-key-for-tests";

class StartupTest : public ServicesScene {
 protected:
  void SetUp() override {
    ServicesScene::SetUp();
    // The build's values are saved before they are overwritten so that TearDown can put them back;
    // the keys are static and would otherwise carry over into later tests.
    buildKeys_ = {ServiceKeys::analytics, ServiceKeys::attribution};
    ServiceKeys::analytics = kAnalyticsKey;
    ServiceKeys::attribution = kAttributionKey;
  }
  void TearDown() override {
    ServiceKeys::analytics = buildKeys_.first;
    ServiceKeys::attribution = buildKeys_.second;
    ServicesScene::TearDown();
  }

 private:
  std::pair<std::string, std::string> buildKeys_;
};

TEST_F(StartupTest, EverySceneStartConfiguresAndStartsTheClientsAgain) {
  LoadFirstScene();
  // The reference is kept across the reloads below, so the clients must belong to the world and
  // outlive its scenes.
  Clients& clients = Clients::Of(world);
  EXPECT_FALSE(clients.analytics.started()) << "components start with the first frame";
  world.Frame(kFrame);
  AnalyticsClient& analytics = clients.analytics;
  EXPECT_EQ(analytics.startCount(), 1);
  EXPECT_TRUE(analytics.crashReporting());
  EXPECT_TRUE(analytics.logEnabled());
  EXPECT_EQ(analytics.logLevel(), AnalyticsLogLevel::Verbose);
  EXPECT_TRUE(analytics.KeyIs(kAnalyticsKey));
  EXPECT_EQ(clients.attribution.startCount(), 1);
  EXPECT_TRUE(clients.attribution.debug());
  EXPECT_EQ(clients.attribution.appId(), "app.skewer.test");
  EXPECT_TRUE(clients.attribution.KeyIs(kAttributionKey));
  EXPECT_EQ(Log::CountContaining("Attribution: started in debug mode"), 1);

  // LoadScene only queues the reload, so a round takes two frames: the first swaps the scene, the
  // second starts its components. The count therefore reaches 2, then 3, on the same clients.
  for (int i = 2; i <= 3; ++i) {
    world.LoadScene(0);
    world.Frame(kFrame);  // the reload
    world.Frame(kFrame);  // the new scene's components start
    EXPECT_EQ(analytics.startCount(), i);
    EXPECT_EQ(clients.attribution.startCount(), i);
  }
  // Restarted on every scene, but each stand-in says so once per run.
  EXPECT_EQ(Log::CountContaining("Analytics: started"), 1);
  // This also matches the debug-mode line checked above, so that one line is the only start
  // message after three starts.
  EXPECT_EQ(Log::CountContaining("Attribution: started"), 1);
  // Both test keys end in this text, so one search covers them.
  EXPECT_EQ(Log::CountContaining("key-for-tests"), 0) << "keys are never logged";
}

TEST_F(StartupTest, StartedAnalyticsRecordsTheLevelEventsInTheDataFolder) {
  // The app gives the world its clients with the data folder before the scene loads.
  SceneWorld scene;
  scene.world.AddSystem(std::make_unique<Clients>(scene.root()));
  AnalyticsClient& analytics = Clients::Of(scene.world).analytics;
  // Starting is left to the scene's component, so an event logged before the load is refused.
  EXPECT_EQ(analytics.LogEvent("LEVEL_START_0"), RecordStatus::NotStarted);
  scene.LoadFirstScene();
  scene.world.Frame(kFrame);
  EXPECT_EQ(analytics.LogEvent("LEVEL_START_0"), RecordStatus::EventRecorded);
  // The file is read while the client still exists, so the record must be on disk when LogEvent
  // returns.
  std::ifstream in(scene.root() + "/analytics.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // Only the start is compared because the time differs from run to run; it does fix the field
  // order.
  EXPECT_THAT(line, ::testing::StartsWith(R"({"event":"LEVEL_START_0","time":")"));
}

TEST_F(StartupTest, ContentCanSetTheAttributionSettingsButNeverTheAnalyticsKey) {
  struct Case {
    const char* label;
    const char* component;
    const char* expected;  // in the loader's message
  } cases[] = {
      {"key from content", R"({"type": "FlurryStart", "FLURRY_API_KEY": "ABC"})", "FLURRY_API_KEY"},
      {"debug not a bool", R"({"type": "AttributionStart", "debug": "yes"})", "a bool"},
      {"app id not a string", R"({"type": "AttributionStart", "appId": 7})", "a string"},
      {"ad field", R"({"type": "Admob", "interstitial": "x"})", "interstitial"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The tail closes the component list, the object, the object list and the root, so the JSON is
    // well formed and the load fails on the field itself.
    SceneWorld scene(std::string(R"({"objects": [{"name": "S", "components": [)") + c.component +
                     "]}]}");
    std::string error;
    EXPECT_FALSE(scene.TryLoadScene(error));
    EXPECT_THAT(error, ::testing::HasSubstr("scenes/game.json"));
    EXPECT_THAT(error, ::testing::HasSubstr(c.expected));
  }
}

}  // namespace
}  // namespace sk
