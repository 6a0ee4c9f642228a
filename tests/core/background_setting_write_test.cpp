// A setting written on a worker: the value is the one at the start of the write, writes land
// in the order they were started, and waiting (or the writer going away) means stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/background_setting_write.h"
#include "core/registry.h"
#include "core/settings.h"
#include "settings_fixture.h"

namespace {

class BackgroundSettingWriteTest : public SettingsFixture {
 protected:
  void TearDown() override {
    g_Settings.SafetyQuit = DefaultSettings().SafetyQuit;
    g_Settings.TextSpeed = DefaultSettings().TextSpeed;
    SettingsFixture::TearDown();
  }
  // The value as the next run of the program reads it from the file.
  std::int32_t Stored(const char* name) {
    Restart();
    std::int32_t value = -12345;
    ReadRegistryValue("main", name, &value, 4);
    return value;
  }
};

TEST_F(BackgroundSettingWriteTest, TheValueIsTakenAtTheStartAndWritesLandInTheirOrder) {
  BackgroundSettingWrite writer;
  g_Settings.SafetyQuit = 1;
  writer.Start("SafetyQuit");
  g_Settings.SafetyQuit = 7;  // changed after the start: not what is written
  writer.Wait();
  EXPECT_EQ(Stored("SafetyQuit"), 1);

  // Two writes of the same setting back to back: the later one wins on disk, as the run
  // marker's start and end writes need.
  for (const std::int32_t last : {0, 1, 0}) {
    g_Settings.SafetyQuit = 1 - last;
    writer.Start("SafetyQuit");
    g_Settings.SafetyQuit = last;
    writer.Start("SafetyQuit");
    writer.Wait();
    EXPECT_EQ(Stored("SafetyQuit"), last);
  }
  // A setting at its default that was never stored stays out of the file, as with
  // WriteDwordSetting; an unknown name writes nothing.
  g_Settings.TextSpeed = DefaultSettings().TextSpeed;
  writer.Start("TextSpeed");
  writer.Start("NoSuchSetting");
  writer.Wait();
  EXPECT_FALSE(HasRegistryValue("main", "TextSpeed"));
  EXPECT_FALSE(HasRegistryValue("main", "NoSuchSetting"));
}

TEST_F(BackgroundSettingWriteTest, AWriterGoingAwayWaitsForItsWrite) {
  {
    BackgroundSettingWrite writer;
    g_Settings.TextSpeed = DefaultSettings().TextSpeed + 3;
    writer.Start("TextSpeed");
  }
  EXPECT_EQ(Stored("TextSpeed"), DefaultSettings().TextSpeed + 3);
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

// The file is replaced outside the store's lock (a reader does not wait for a worker's disk
// sync): writers on several threads at once, with reads between, still lose no value.
TEST_F(BackgroundSettingWriteTest, WritesOnSeveralThreadsAtOnceAllLand) {
  constexpr int kThreads = 4, kEach = 12;
  BackgroundSettingWrite marker;
  g_Settings.SafetyQuit = 1;
  marker.Start("SafetyQuit");
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string name = "Concurrent" + std::to_string(t) + "_" + std::to_string(i);
        const std::int32_t value = t * 100 + i + 1;
        WriteRegistryValue("main", name.c_str(), REG_DWORD, &value, 4);
        std::int32_t read = 0;
        // Its own value is seen at once by the thread that stored it.
        EXPECT_TRUE(ReadRegistryValue("main", name.c_str(), &read, 4)) << name;
        EXPECT_EQ(read, value) << name;
      }
    });
  }
  for (std::thread& w : writers) w.join();
  marker.Wait();
  EXPECT_EQ(Stored("SafetyQuit"), 1);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) {
      const std::string name = "Concurrent" + std::to_string(t) + "_" + std::to_string(i);
      EXPECT_EQ(Stored(name.c_str()), t * 100 + i + 1) << name;
    }
}

}  // namespace
