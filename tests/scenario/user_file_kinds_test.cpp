// A FIFO in the place of one of the player's or a modder's files never holds the game: each
// reader and writer takes it as a missing or damaged file, names it in the log and goes on.
// Every case runs beside a partner that lets go of a held open (and tells of it), so a reader
// or writer that would wait on the FIFO fails its case instead of hanging the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fifo_writer.h"
#include "core/files/archives.h"
#include "core/files/file_access.h"
#include "core/registry.h"
#include "platform/files/regular_file.h"
#include "platform/settings_store.h"
#include "scenario/player_files_fixture.h"
#include "scenario/read_records.h"
#include "scenario/save/save_image.h"
#include "scenario/save/save_thumbnail.h"
#include "scenario/save/slot_files.h"
#include "scenario/save/slot_list.h"

namespace {

namespace fs = std::filesystem;

class UserFileKinds : public PlayerFilesFixture {
 protected:
  static bool IsFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  }
};

bool IsOfType(const std::string& path, fs::file_type type) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == type;
}

// Each reader of the player's files with a FIFO in its file's place: it ends, does what it
// does for a missing or damaged file, and the log names the FIFO.
TEST_F(UserFileKinds, EachReaderTakesAFifoAsAMissingOrDamagedFile) {
  struct Case {
    const char* what;
    std::string fifo;                  // where the FIFO is made
    std::function<bool()> read;        // the reader; true when it did what a missing or damaged file gets
    std::string logged;                // a further line of the reader's own ("" for none)
    fs::file_type left;                // what is at the FIFO's name afterwards
  };
  const std::string save = SaveFolder();
  const std::string settings = ConfigFolder() + "/settings.cfg";
  const Case cases[] = {
      {"a loose data file", Game() + "/bmp/picture.bmp",
       [] { return LoadWholeFile("bmp\\picture.bmp") == nullptr; }, "", fs::file_type::fifo},
      {"an archive", Game() + "/extra.pak",
       [] { return !MountArchives((EngineFolder() + "*.pak").c_str()); }, "OpenArchive: error: cannot open",
       fs::file_type::fifo},
      {"a slot's save", save + "/save001.dat",
       [] {
         save::SaveImage image;
         std::string why;
         return save::ReadSaveImage(save::SlotSavePath(0).c_str(), image, &why) == save::SaveReadResult::missing;
       },
       "", fs::file_type::fifo},
      {"a slot's thumbnail", save + "/save001.bmp",
       [] { return !save::ReadThumbnailFile(save::SlotThumbnailPath(0).c_str(), 0, nullptr); }, "",
       fs::file_type::fifo},
      {"a slot copied", save + "/save002.dat",
       [] { return save::CopyFileRetry(save::SlotSavePath(2).c_str(), save::SlotSavePath(1).c_str()) != 0; }, "",
       fs::file_type::fifo},
      // The record starts empty: the page is unread; the FIFO is kept aside as a damaged record is.
      {"the read-pages record", save + "/save900.dat", [] { return MarkPageRead("script\\prologue.scb", 0); },
       "is a FIFO, not a regular file; it is kept as", fs::file_type::not_found},
      // The defaults hold and the FIFO is kept aside as a damaged settings file is.
      {"the settings", settings, [] { return !HasRegistryValue("main", "x"); }, "cannot be read (not a regular file)",
       fs::file_type::not_found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(fs::path(c.fifo).parent_path());
    ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
    ClearLogText();
    FifoWriter partner({c.fifo});
    EXPECT_TRUE(c.read());
    EXPECT_FALSE(partner.Stop()) << "the reader waited on the FIFO";
    const std::string log = LogText();
    EXPECT_NE(log.find(fs::path(c.fifo).filename().string() + " is a FIFO, not a regular file"), std::string::npos)
        << log;
    if (!c.logged.empty()) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    EXPECT_TRUE(IsOfType(c.fifo, c.left));
    if (c.left == fs::file_type::not_found) {
      EXPECT_TRUE(IsFifo(c.fifo + ".bad"));
    }
    fs::remove(c.fifo);
    fs::remove(c.fifo + ".bad");
    UnmountArchives();
  }
}

// What the game writes in the place of a FIFO: a whole file written beside it and renamed
// over the name replaces the FIFO; a write in place refuses it. Nothing goes into the FIFO.
// The settings are read before they are written: their FIFO is kept aside first.
TEST_F(UserFileKinds, WritersNeverWriteIntoAFifo) {
  struct Case {
    const char* what;
    std::string fifo;
    std::function<bool(const std::string& fifo)> write;  // true when the writer did what it should
    bool replaced;     // a regular file is at the name afterwards (else the FIFO stays)
    bool reads_first;  // the writer reads the file before: a held reader is let go instead
  };
  const std::string save = SaveFolder();
  const Case cases[] = {
      {"a save", save + "/save001.dat",
       [](const std::string&) { return save::WriteSaveImage(save::SlotSavePath(0).c_str(), save::SaveImage{}); },
       true, false},
      {"the settings", ConfigFolder() + "/settings.cfg",
       [](const std::string&) { return WriteRegistryDword(1, 0, "main", "x") == 1; }, true, true},
      {"an empty file, written in place", save + "/save005.dat",
       [](const std::string&) { return !SaveFileSafely(save::SaveFilePath(5).c_str(), "", 0); }, false, false},
      {"a picture written in place", Game() + "/shot.bmp",
       [](const std::string& fifo) { return platform::WriteRegularFile(fifo, "x", 1) == platform::kNotRegularFile; },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
    if (c.reads_first) {
      FifoWriter partner({c.fifo});
      EXPECT_TRUE(c.write(c.fifo));
      EXPECT_FALSE(partner.Stop()) << "the writer's read waited on the FIFO";
      EXPECT_TRUE(IsFifo(c.fifo + ".bad"));
    } else {
      FifoReader partner({c.fifo});
      EXPECT_TRUE(c.write(c.fifo));
      EXPECT_FALSE(partner.Stop()) << "bytes went into the FIFO";
    }
    EXPECT_TRUE(IsOfType(c.fifo, c.replaced ? fs::file_type::regular : fs::file_type::fifo));
    fs::remove(c.fifo);
    fs::remove(c.fifo + ".bad");
  }
}

}  // namespace
