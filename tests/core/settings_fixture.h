// Points the settings store and the log at a scratch folder for one test.
#pragma once

#include <gtest/gtest.h>

#include "core/log.h"
#include "platform/debug_output.h"
#include "platform/settings_store.h"
#include "scratch_folder.h"

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    platform::SettingsStore::Instance().SetFolder(folder_.File("config"));
    logPath_ = folder_.File("Vostrel.log");
    SetLogPath(logPath_.c_str());
    CreateLogFile();
  }
  void TearDown() override {
    platform::SettingsStore::Instance().SetFolder("");
    SetLogPath("");
    ResetLogFirstWrite();
    platform::SetDebugOutputEnabled(true);
  }
  // Forgets everything in memory, as a new run of the program would.
  void Restart() { platform::SettingsStore::Instance().SetFolder(folder_.File("config")); }
  std::string SettingsFile() const { return folder_.File("config/settings.cfg"); }
  std::string LogText() const { return ScratchFolder::Read(logPath_); }

  ScratchFolder folder_;
  std::string logPath_;
};
