// A setting written on a worker: the value is the one at the start of the write, writes land
// in the order they were started, and waiting (or the writer going away) means stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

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

}  // namespace
