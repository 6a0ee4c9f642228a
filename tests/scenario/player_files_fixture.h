// The player's save folder and config folder under a test's own scratch folder, with the
// settings pointed at that config folder and the read-pages records started anew.
#pragma once

#include <filesystem>
#include <string>

#include "core/files/files_fixture.h"
#include "platform/settings_store.h"
#include "scenario/read_records.h"

class PlayerFilesFixture : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    g_LogEnabled = 1;
    std::filesystem::create_directories(SaveFolder());
    std::filesystem::create_directories(ConfigFolder());
    platform::SettingsStore::Instance().SetFolder(ConfigFolder());
    ResetReadRecordsForTest();
  }
  void TearDown() override {
    ResetReadRecordsForTest();
    platform::SettingsStore::Instance().SetFolder("");
    FilesFixture::TearDown();
  }
  std::string SaveFolder() const { return folder_.File("home") + "/PellumorWorks/Vostrel/save"; }
  std::string ConfigFolder() const { return folder_.File("config"); }
};
