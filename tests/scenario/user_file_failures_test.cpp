// The player's files that cannot be written or read are said: each writer, with a folder in its
// file's place, with its own folder a file, or on a full disk, fails with a log line that names
// the file and the reason, and the file that was there stays as it was, with no temporary
// left beside it. A record or the settings that fail again and again say so once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files/file_access.h"
#include "core/registry.h"
#include "platform/file_ops.h"
#include "platform/settings_store.h"
#include "scenario/player_files_fixture.h"
#include "scenario/read_records.h"
#include "scenario/save/auto_slots.h"
#include "scenario/save/save_image.h"
#include "scenario/save/save_thumbnail.h"
#include "scenario/save/slot_files.h"
#include "scenario/save/slot_list.h"

namespace {

namespace fs = std::filesystem;

class UserFileFailures : public PlayerFilesFixture {
 protected:
  void TearDown() override {
    platform::FailFileWritesForTest("", 0);
    for (const std::string& folder : {SaveFolder(), ConfigFolder()}) ::chmod(folder.c_str(), 0700);
    PlayerFilesFixture::TearDown();
  }
};

// What a folder holds: each name and, for a file, its bytes ("<folder>" for a folder).
std::vector<std::string> FolderHoldings(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    out.push_back(e.path().filename().string() + "=" +
                  (e.is_directory() ? std::string("<folder>") : ScratchFolder::Read(e.path().string())));
  std::sort(out.begin(), out.end());
  return out;
}

// A bitmap of one pixel, as the thumbnail writer is handed one.
std::vector<std::uint8_t> OnePixelBitmap() {
  std::vector<std::uint8_t> b(58, 0);
  b[0] = 'B', b[1] = 'M', b[2] = 58, b[10] = 54, b[14] = 40, b[18] = 1, b[22] = 1, b[26] = 1, b[28] = 24;
  return b;
}

TEST_F(UserFileFailures, EachWriterNamesTheFileAndWhyAndKeepsWhatWasThere) {
  enum Fault { kFolderInPlace = 1, kFolderIsAFile = 2, kFullDisk = 4, kReadOnlyFolder = 8 };
  struct Writer {
    const char* what;
    std::string file;            // the file on disk
    std::function<bool()> write;  // true when it went through (as its caller is told)
    bool told_failure;            // the caller is told of a failure (else only the log is)
    int faults;                   // the faults it meets in writing (a folder in place of the
                                  // settings is a damaged file, kept aside when they are read)
    const char* line;             // the writer's own line besides the one naming the file
    bool drops_old = false;       // an old file of the name is removed (a thumbnail: its picture
                                  // is of the save before, whose file is being replaced)
  };
  const std::string save = SaveFolder();
  int page = 0, answer = 0;
  const std::vector<std::uint8_t> bitmap = OnePixelBitmap();
  const int all = kFolderInPlace | kFolderIsAFile | kFullDisk | kReadOnlyFolder;
  const Writer writers[] = {
      {"a slot's save", save + "/save001.dat",
       [] { return save::WriteSlotSave(save::SaveSlots(), 0, save::SaveImage{}); }, true, all,
       "saveload:SaveGameData: error. Normal game data save error."},
      {"an auto save", save + "/save101.dat",
       [] { return save::WriteSlotSave(save::SaveSlots(), 100, save::SaveImage{}); }, true, all,
       "saveload:SaveGameData: error. Auto game data save error."},
      {"a slot's thumbnail", save + "/save001.bmp",
       [&] {
         return save::WriteThumbnailFile(save::SlotThumbnailPath(0).c_str(), 0, "x", bitmap.data(), bitmap.size());
       },
       true, all, "", true},
      {"a slot copied", save + "/save003.dat",
       [&] {
         if (fs::is_directory(save)) ScratchFolder::Write(save + "/save002.dat", "the save of slot 1");
         return save::CopyFileRetry(save::SlotSavePath(2).c_str(), save::SlotSavePath(1).c_str()) == 0;
       },
       true, all, "saveload:CopyFileRetry: error."},
      {"the read-pages record", save + "/save900.dat",
       [&] { return MarkPageRead("script\\prologue.scb", page++) && FlushReadText(); }, true, all,
       "the record is kept for this run and written once it can be"},
      {"the choice record", save + "/save901.dat",
       [&] { return RecordChoice("script\\prologue.scb", 0, answer++); }, false, all,
       "the record is kept for this run and written once it can be"},
      {"the settings", ConfigFolder() + "/settings.cfg",
       [&] { return WriteRegistryDword(static_cast<DWORD>(++answer), 0, "main", "x") == 1; }, true,
       kFolderIsAFile | kFullDisk | kReadOnlyFolder, "the change is not saved"},
  };
  struct Case {
    Fault fault;
    const char* reason;
  };
  const Case faults[] = {
      {kFolderInPlace, "(not a regular file)"},
      {kFolderIsAFile, "(Not a directory)"},
      {kFullDisk, "(No space left on device)"},
      {kReadOnlyFolder, "(Permission denied)"},
  };
  for (const Writer& w : writers) {
    for (const Case& c : faults) {
      if (!(w.faults & c.fault)) continue;
      if (c.fault == kReadOnlyFolder && ::geteuid() == 0) continue;  // mode bits do not hold for root
      SCOPED_TRACE(std::string(w.what) + ", " + c.reason);
      const fs::path file = w.file, folder = file.parent_path();
      fs::remove_all(folder);
      fs::create_directories(folder);
      ResetReadRecordsForTest();
      platform::SettingsStore::Instance().SetFolder(ConfigFolder());
      save::SaveSlots().ReadSlotHeaders(true);
      ASSERT_TRUE(w.write()) << "the first write, before the fault";
      switch (c.fault) {
        case kFolderInPlace:
          fs::remove(file);
          fs::create_directories(file / "inside");
          break;
        case kFolderIsAFile:
          fs::remove_all(folder);
          ScratchFolder::Write(folder.string(), "a file where the folder was");
          break;
        case kFullDisk:
          platform::FailFileWritesForTest(file.filename().string(), ENOSPC);
          break;
        case kReadOnlyFolder:
          ::chmod(folder.c_str(), 0500);
          break;
      }
      std::vector<std::string> before = FolderHoldings(folder);
      // (Only where it can be removed: a folder in its place, a read-only folder keep it.)
      if (w.drops_old && (c.fault == kFullDisk || c.fault == kFolderIsAFile))
        std::erase_if(before, [&](const std::string& e) { return e.starts_with(file.filename().string() + "="); });
      const std::string folder_file = c.fault == kFolderIsAFile ? ScratchFolder::Read(folder.string()) : "";
      ClearLogText();
      const bool written = w.write();
      if (w.told_failure) {
        EXPECT_FALSE(written);
      }
      const std::string log = LogText();
      EXPECT_NE(log.find(file.filename().string() + " cannot be"), std::string::npos) << log;
      EXPECT_NE(log.find(c.reason), std::string::npos) << log;
      if (*w.line) {
        EXPECT_NE(log.find(w.line), std::string::npos) << log;
      }
      // What was there is as it was (but an old thumbnail), and nothing was left beside it.
      EXPECT_EQ(FolderHoldings(folder), before);
      if (c.fault == kFolderIsAFile) {
        EXPECT_EQ(ScratchFolder::Read(folder.string()), folder_file);
      }
      platform::FailFileWritesForTest("", 0);
      ::chmod(folder.c_str(), 0700);
      fs::remove_all(folder);
    }
  }
}

// The records are written at every new page or answer and the settings at every change (the
// crash marker among them): a failure is said once while it lasts, what was recorded meanwhile
// is written whole once a write goes through, and a new failure after that is said again.
TEST_F(UserFileFailures, ARecordOrTheSettingsThatKeepFailingAreSaidOnce) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(int)> change;
  };
  const Case cases[] = {
      {"the read-pages record", "save900.dat",
       [](int i) {
         MarkPageRead("script\\prologue.scb", i);
         FlushReadText();
       }},
      {"the choice record", "save901.dat", [](int i) { RecordChoice("script\\prologue.scb", 0, i); }},
      {"the settings", "settings.cfg", [](int i) { WriteRegistryDword(static_cast<DWORD>(i + 1), 0, "main", "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string told = std::string(c.file) + " cannot be written (No space left on device)";
    c.change(0);
    ClearLogText();
    platform::FailFileWritesForTest(c.file, ENOSPC);
    for (int i = 1; i <= 5; ++i) c.change(i);
    std::string log = LogText();
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ(log.find(told), log.rfind(told)) << "said more than once:\n" << log;
    platform::FailFileWritesForTest("", 0);
    c.change(6);
    platform::FailFileWritesForTest(c.file, ENOSPC);
    c.change(7);
    log = LogText();
    EXPECT_NE(log.find(told), log.rfind(told)) << "a failure after a write that went through is said again:\n" << log;
    platform::FailFileWritesForTest("", 0);
  }
  // What was recorded while the files could not be written reached them with the next write.
  ResetReadRecordsForTest();
  for (int i = 0; i <= 6; ++i) EXPECT_FALSE(MarkPageRead("script\\prologue.scb", i)) << "page " << i;
  ASSERT_EQ(ChoiceRecord().size(), 0u);
  RecordChoice("script\\prologue.scb", 0, 0);
  ASSERT_EQ(ChoiceRecord().size(), 1u);
  EXPECT_EQ(ChoiceRecord()[0].choices[0], (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
  DWORD value = 0;
  platform::SettingsStore::Instance().SetFolder(ConfigFolder());
  ReadRegistryValue("main", "x", &value, 4);
  EXPECT_EQ(value, 7u);
}

// A folder (or anything else that is no regular file) in a record's place is kept aside under
// a free name, said, and the record starts empty and is written in its place; a record that
// cannot be read at all (its folder is a file) is said once, however many pages are marked.
TEST_F(UserFileFailures, ARecordThatCannotBeReadIsSaidAndTheGameGoesOn) {
  const fs::path save = SaveFolder();
  for (const char* earlier : {"", "save900.dat.bad"}) {
    SCOPED_TRACE(*earlier ? "a record kept aside earlier" : "nothing kept aside before");
    fs::remove_all(save);
    fs::create_directories(save / "save900.dat" / "inside");
    if (*earlier) ScratchFolder::Write((save / earlier).string(), "kept before");
    ResetReadRecordsForTest();
    ClearLogText();
    EXPECT_TRUE(MarkPageRead("script\\prologue.scb", 3));
    EXPECT_TRUE(FlushReadText());
    const std::string aside = *earlier ? "save900.dat.bad1" : "save900.dat.bad";
    const std::string log = LogText();
    EXPECT_NE(log.find("save900.dat is a folder, not a regular file; it is kept as"), std::string::npos) << log;
    EXPECT_NE(log.find(aside + " and the record starts empty"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_directory(save / aside / "inside"));
    if (*earlier) {
      EXPECT_EQ(ScratchFolder::Read((save / earlier).string()), "kept before");
    }
    EXPECT_TRUE(fs::is_regular_file(save / "save900.dat"));
  }

  fs::remove_all(save);
  ScratchFolder::Write(save.string(), "a file where the folder was");
  ResetReadRecordsForTest();
  ClearLogText();
  for (int page = 0; page < 5; ++page) EXPECT_FALSE(MarkPageRead("script\\prologue.scb", page));
  const std::string told = "save900.dat cannot be read (Not a directory)";
  const std::string log = LogText();
  EXPECT_NE(log.find(told), std::string::npos) << log;
  EXPECT_EQ(log.find(told), log.rfind(told)) << log;
  fs::remove(save);
}

}  // namespace
