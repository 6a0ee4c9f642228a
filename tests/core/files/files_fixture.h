// A program folder, a documents folder and a temporary folder of their own for one test,
// with the log pointed into the scratch folder; archives are unmounted afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/files/archive_writer.h"
#include "core/files/archives.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/scratch_folder.h"
#include "platform/debug_output.h"
#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"

class FilesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    logPath_ = folder_.File("test.log");
    SetLogPath(logPath_.c_str());
    CreateLogFile();
    std::filesystem::create_directories(Game());
    std::filesystem::create_directories(folder_.File("home"));
    std::filesystem::create_directories(folder_.File("tmp"));
    saved_ = {Saved("XDG_DATA_HOME"), Saved("TMPDIR")};
    setenv("XDG_DATA_HOME", folder_.File("home").c_str(), 1);
    setenv("TMPDIR", folder_.File("tmp").c_str(), 1);
    ASSERT_TRUE(platform::SetProgramFolder(Game()));
    SetResourceFolders("PellumorWorks\\Vostrel");
  }
  void TearDown() override {
    UnmountArchives();
    platform::SetProgramFolder("");
    platform::ClearDiskCaseCache();
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    SetLogPath("");
    ResetLogFirstWrite();
    platform::SetDebugOutputEnabled(true);
  }

  // The program folder on disk, and the engine's spelling of it ("\...\game\").
  std::string Game() const { return folder_.File("game"); }
  static std::string EngineFolder() { return platform::GetProgramFolder(); }

  // Writes a file under the program folder (disk spelling, "/" separators).
  void Put(const std::string& relative, const std::string& content) const {
    const std::filesystem::path p = std::filesystem::path(Game()) / relative;
    std::filesystem::create_directories(p.parent_path());
    ScratchFolder::Write(p.string(), content);
  }

  std::string LogText() const { return ScratchFolder::Read(logPath_); }
  // Empties the log, so that a test sees only what follows.
  void ClearLogText() const { ScratchFolder::Write(logPath_, ""); }

  ScratchFolder folder_;
  std::string logPath_;

 private:
  static std::pair<std::string, std::optional<std::string>> Saved(const char* name) {
    const char* value = std::getenv(name);
    return {name, value ? std::optional<std::string>(value) : std::nullopt};
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Archive trees for fixtures: File("a.txt", "text", time) and Folder("bmp", {...}).
inline FILETIME Time(QWORD t) { return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}; }

inline ArchiveSourceEntry File(std::string name, std::string data, QWORD time = 100) {
  ArchiveSourceEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.creationTime = e.lastAccessTime = e.lastWriteTime = Time(time);
  return e;
}

inline ArchiveSourceEntry Folder(std::string name, std::vector<ArchiveSourceEntry> children, QWORD time = 100) {
  ArchiveSourceEntry e;
  e.name = std::move(name);
  e.folder = true;
  e.children = std::move(children);
  e.creationTime = e.lastAccessTime = e.lastWriteTime = Time(time);
  return e;
}

inline std::string ArchiveBytes(const std::vector<ArchiveSourceEntry>& root) {
  std::string bytes, error;
  EXPECT_TRUE(BuildArchive(root, 9, &bytes, &error)) << error;
  return bytes;
}
