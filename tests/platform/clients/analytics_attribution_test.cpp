// The analytics stand-in's events file and statuses, and the attribution
// stand-in's start-up line; neither may ever write a key to the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/clients/Clients.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {
namespace {

namespace fs = std::filesystem;

// A distinctive string, so finding it in a captured log line or in the events file can only mean
// that a client copied the key there.
const char* const kSecretKey = "K3XNRNEZWEWUDRRS7R2";

// Owns one folder under the system temp directory. The process id keeps parallel test processes
// apart and the counter keeps instances within one process apart: process 4321 gets names ending
// in 4321_0, then 4321_1.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("skewer_clients_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // Process ids are reused, so an earlier run may have left this folder behind. Old event lines
    // in it would upset the line counts below.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload is needed because a destructor must not throw: an exception leaving
    // it would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string str() const { return path_.string(); }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A missing or unreadable file gives an empty list, not an error, so callers notice it through the
// size. A final newline adds no empty element.
std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool AnyLogLineContains(const std::string& text) { return Log::CountContaining(text) > 0; }

// GoogleTest builds a new fixture for each test, so each one gets its own folder, created before
// SetUp and removed after TearDown.
class ClientsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::StartCapture();
    Log::SetQuiet(true);
  }
  void TearDown() override {
    Log::SetQuiet(false);
    Log::StopCapture();
  }
  TempDir dir;
};

// Sets the options first, since Build(key) ends the chain. Passing an empty key exercises the
// keyless start.
void Start(AnalyticsClient& client, const std::string& key = kSecretKey) {
  AnalyticsClient::Builder(client)
      .WithCrashReporting(true)
      .WithLogEnabled(true)
      .WithLogLevel(AnalyticsLogLevel::Verbose)
      .Build(key);
}

TEST_F(ClientsTest, StartedAnalyticsAppendsOneJsonLinePerEvent) {
  AnalyticsClient client(dir.str());
  EXPECT_EQ(client.LogEvent("LEVEL_START_0"), RecordStatus::NotStarted);
  // The refused event must not create the file either, or the count of two lines further down
  // would be off.
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl")) << "nothing is written before the start";

  Start(client);
  EXPECT_TRUE(client.started());
  EXPECT_TRUE(client.crashReporting());
  EXPECT_TRUE(client.logEnabled());
  EXPECT_EQ(client.logLevel(), AnalyticsLogLevel::Verbose);
  EXPECT_TRUE(Log::Contains("[info] Analytics: started"));
  EXPECT_FALSE(AnyLogLineContains(kSecretKey));

  EXPECT_EQ(client.LogEvent("LEVEL_START_3"), RecordStatus::EventRecorded);
  // The empty name is sent between two good events, so if it were written the file would hold
  // three lines and not two.
  EXPECT_EQ(client.LogEvent(""), RecordStatus::InvalidName);
  EXPECT_EQ(client.LogEvent("LEVEL_LOST_3"), RecordStatus::EventRecorded);

  auto lines = Lines(dir / "analytics.jsonl");
  // This has to stop the test, because the loop indexes the two-element names array by line
  // number.
  ASSERT_EQ(lines.size(), 2u);
  const char* names[] = {"LEVEL_START_3", "LEVEL_LOST_3"};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // The final false turns a parse error into a discarded value, for which is_object() is false,
    // so a bad line fails the test without throwing.
    auto j = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.value("event", ""), names[i]);
    ASSERT_TRUE(j.contains("time") && j["time"].is_string());
    // The pattern must match the whole string, so fractional seconds or an offset in place of Z
    // would fail.
    EXPECT_THAT(j["time"].get<std::string>(),
                testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
    EXPECT_EQ(lines[i].find(kSecretKey), std::string::npos);
  }

  // A second start (the next scene) keeps appending to the same file.
  Start(client);
  EXPECT_EQ(client.startCount(), 2);
  EXPECT_EQ(client.LogEvent("LEVEL_START_4"), RecordStatus::EventRecorded);
  EXPECT_EQ(Lines(dir / "analytics.jsonl").size(), 3u);
}

TEST_F(ClientsTest, AnalyticsReportsWriteFailureWhereNoFileCanBeWritten) {
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // first case uses it as a folder.
  std::ofstream(dir / "plain-file") << "x";
  struct Case {
    const char* label;
    std::string folder;
  } cases[] = {
      {"folder is a file", (dir / "plain-file").string()},  // fails even for root
      {"folder missing", (dir / "missing" / "deeper").string()},
      {"no folder given", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    AnalyticsClient client(c.folder);
    Start(client);
    // WriteFailed and not NotStarted: an unusable folder does not stop the client from starting,
    // it only shows when an event is written.
    EXPECT_EQ(client.LogEvent("LEVEL_LOST_1"), RecordStatus::WriteFailed);
  }
}

TEST_F(ClientsTest, AnalyticsLogsItsStartOnlyWhenLoggingIsOn) {
  AnalyticsClient quiet(dir.str());
  AnalyticsClient::Builder(quiet).WithLogEnabled(false).Build(kSecretKey);
  EXPECT_TRUE(quiet.started());
  // Must be checked before the keyless client starts, as that one logs to the same capture.
  EXPECT_EQ(Log::CountContaining("Analytics:"), 0);
  AnalyticsClient keyless(dir.str());
  Start(keyless, "");
  EXPECT_FALSE(keyless.hasKey());
  EXPECT_TRUE(Log::Contains("[info] Analytics: started without a key"));
}

TEST_F(ClientsTest, AttributionLogsItsStartWithoutTheKey) {
  struct Case {
    bool debug;
    std::string key, appId, line;
  } cases[] = {
      {false, kSecretKey, "app.skewer", "[info] Attribution: started"},
      {true, kSecretKey, "app.skewer", "[info] Attribution: started in debug mode"},
      {false, "", "", "[info] Attribution: started without a developer key without an app id"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The cases share one capture and the comparison below covers all of it; without this the
    // second case would see two lines.
    Log::ClearCaptured();
    AttributionClient client;
    client.Start(c.debug, c.key, c.appId);
    EXPECT_EQ(Log::Captured(), std::vector<std::string>{c.line});
    EXPECT_TRUE(client.started());
    EXPECT_EQ(client.debug(), c.debug);
    EXPECT_EQ(client.hasKey(), !c.key.empty());
    EXPECT_EQ(client.appId(), c.appId);
  }
}

TEST_F(ClientsTest, EveryClientIsReachableThroughItsWorld) {
  World world;
  Clients& clients = Clients::Of(world);
  EXPECT_EQ(&Clients::Of(world), &clients) << "one set per world";
  EXPECT_EQ(world.GetSystem<Clients>(), &clients);
  Start(clients.analytics);
  EXPECT_EQ(clients.analytics.LogEvent("LEVEL_START_0"), RecordStatus::WriteFailed)
      << "a world given no data folder records nothing";

  World withFolder;
  // Added before the first Clients::Of call on this world, so that Of finds this set with its data
  // folder and events can be recorded.
  withFolder.AddSystem(std::make_unique<Clients>(dir.str()));
  Start(Clients::Of(withFolder).analytics);
  EXPECT_EQ(Clients::Of(withFolder).analytics.LogEvent("LEVEL_START_0"),
            RecordStatus::EventRecorded);
}

}  // namespace
}  // namespace sk
