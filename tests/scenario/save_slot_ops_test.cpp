#include <gtest/gtest.h>

#include "core/shared_queries.h"
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "core/files/resource_path.h"
#include "platform/files/disk_path.h"
#include "scenario/save/auto_slots.h"
#include "scenario/save/save_image.h"
#include "scenario/save/save_thumbnail.h"
#include "scenario/save/slot_files.h"
#include "scenario/save/slot_menu_text.h"
#include "core/menu_resources.h"
#include "core/shared_queries.h"
#include "scenario/save/slot_list.h"
#include "scenario/save_slots.h"
#include "script/script_var_block.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Bitmap(std::uint8_t shade) {
  Bytes b(54 + 16, shade);
  b[0] = 'B';
  b[1] = 'M';
  b[2] = static_cast<std::uint8_t>(b.size());
  for (int i = 3; i < 14; ++i) b[i] = 0;
  b[10] = 54;
  return b;
}

// Each test process keeps its saves in a folder of its own.
class SaveSlotOps : public testing::Test {
 protected:
  void SetUp() override {
    SetResourceFolders(("SlotTest" + std::to_string(::getpid())).c_str());
    folder_ = *platform::DiskPathFor(save::SlotSavePath(0));
    folder_ = std::filesystem::path(folder_).parent_path();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    save::SaveSlots().ReadSlotHeaders(true);  // forget the slots an earlier test saw
  }
  void TearDown() override {
    save::SetSlotFileFault(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(folder_).parent_path(), ec);
    SetResourceFolders("PellumorWorks\\Vostrel");
  }

  void MakeSave(int slot, const char* title, bool thumbnail) {
    save::SaveImage image;
    image.header.size = save::kSaveHeaderSize;
    image.header.version = save::kSaveVersion;
    save::SetHeaderText(image.header.productName, save::kSaveProductName);
    save::SetHeaderText(image.header.build, save::kSaveBuild);
    save::SetHeaderText(image.header.title, title);
    save::SetHeaderText(image.header.scriptName, "start");
    save::SetHeaderText(image.header.label, "top");
    SaveScriptVars(ScriptVarMap{{"n", static_cast<ScriptVarCell>(slot)}}, image.body);
    image.scriptState = {1};
    ASSERT_TRUE(save::WriteSaveImage(save::SlotSavePath(slot).c_str(), image));
    if (thumbnail) {
      const Bytes bmp = Bitmap(static_cast<std::uint8_t>(slot));
      ASSERT_TRUE(save::WriteThumbnailFile(save::SlotThumbnailPath(slot).c_str(), slot, title, bmp.data(), bmp.size()));
    }
  }

  // Every file of the save folder by name and content.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] =
          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
  }
  static std::string Title(int slot) { return save::SaveSlots().Entry(slot).header.title; }

  std::string folder_;
};

TEST_F(SaveSlotOps, CopySwapAndDelete) {
  MakeSave(0, "zero", true);
  MakeSave(1, "one", false);
  save::SaveSlotList& slots = save::SaveSlots();
  slots.ReadSlotHeaders(true);
  ASSERT_TRUE(slots.Entry(0).used);
  EXPECT_FALSE(slots.Entry(2).used);

  EXPECT_FALSE(slots.CopySaveSlot(3, 2));    // unused source
  EXPECT_FALSE(slots.CopySaveSlot(100, 0));  // auto slots are not targets
  ASSERT_TRUE(slots.CopySaveSlot(3, 0));
  EXPECT_EQ(Title(3), "zero");
  auto files = Files();
  EXPECT_EQ(files["save004.dat"], files["save001.dat"]);
  save::ThumbnailContent content;
  EXPECT_TRUE(save::ReadThumbnailFile(save::SlotThumbnailPath(3).c_str(), 3, &content));
  EXPECT_EQ(content.label, "zero");

  // A source without a thumbnail leaves the target without one.
  ASSERT_TRUE(slots.CopySaveSlot(3, 1));
  EXPECT_FALSE(Files().count("save004.bmp"));

  // Swapping with an unused slot moves the save and the re-keyed thumbnail.
  ASSERT_TRUE(slots.SwapSaveSlots(0, 7));
  files = Files();
  EXPECT_FALSE(files.count("save001.dat"));
  EXPECT_FALSE(files.count("save001.bmp"));
  EXPECT_TRUE(files.count("save008.dat"));
  EXPECT_TRUE(save::ReadThumbnailFile(save::SlotThumbnailPath(7).c_str(), 7, nullptr));
  EXPECT_FALSE(slots.Entry(0).used);
  EXPECT_EQ(Title(7), "zero");
  EXPECT_FALSE(slots.SwapSaveSlots(5, 6));  // both unused

  ASSERT_TRUE(slots.DeleteSaveSlot(7));
  EXPECT_FALSE(Files().count("save008.dat"));
  EXPECT_FALSE(Files().count("save008.bmp"));
  EXPECT_FALSE(slots.Entry(7).used);
  slots.ReadSlotHeaders(true);
  EXPECT_FALSE(slots.Entry(7).used);
  EXPECT_TRUE(slots.Entry(3).used);
  // Nothing of the operations is left behind.
  for (const auto& [name, content] : Files()) EXPECT_EQ(name.find("save111"), std::string::npos) << name;
}

// An auto save's thumbnail is written on a worker thread: whatever takes a slot's thumbnail
// next (a copy, a delete, a read) finds the whole file, never a part of it or none, and a
// delete right after the write leaves no file behind.
TEST_F(SaveSlotOps, AThumbnailWrittenLaterIsWholeForWhateverTakesItsSlotNext) {
  // A thumbnail of the size the game writes (256 x 144, 24 bits a pixel).
  Bytes bmp = Bitmap(5);
  bmp.resize(54 + 256 * 144 * 3, 0x5A);
  for (int i = 0; i < 4; ++i) bmp[2 + i] = static_cast<std::uint8_t>(bmp.size() >> (8 * i));
  MakeSave(0, "zero", false);
  save::SaveSlotList& slots = save::SaveSlots();
  slots.ReadSlotHeaders(true);

  save::WriteThumbnailFileLater(save::SlotThumbnailPath(0), 0, "zero", bmp);
  ASSERT_TRUE(slots.CopySaveSlot(3, 0));
  save::ThumbnailContent content;
  ASSERT_TRUE(save::ReadThumbnailFile(save::SlotThumbnailPath(3).c_str(), 3, &content));
  EXPECT_EQ(content.bitmap, bmp);

  save::WriteThumbnailFileLater(save::SlotThumbnailPath(0), 0, "zero", bmp);
  ASSERT_TRUE(slots.DeleteSaveSlot(0));
  save::FinishThumbnailWrites();
  EXPECT_FALSE(Files().count("save001.bmp"));
  EXPECT_FALSE(Files().count("save001.dat"));

  // A bitmap that cannot carry the block leaves no file.
  save::WriteThumbnailFileLater(save::SlotThumbnailPath(3), 3, "three", Bytes(40, 0));
  EXPECT_FALSE(save::ReadThumbnailFile(save::SlotThumbnailPath(3).c_str(), 3, nullptr));
  EXPECT_FALSE(Files().count("save004.bmp"));
}

// One failing step at a time, at every step of a copy and of a swap: a failed operation
// leaves both slots byte for byte as they were, and a start-up after it leaves no scratch.
TEST_F(SaveSlotOps, FailureAtAnyStepLeavesTheSlotsAsTheyWere) {
  for (const bool swap : {false, true}) {
    for (int failAt = 0;; ++failAt) {
      SCOPED_TRACE((swap ? "swap, failing step " : "copy, failing step ") + std::to_string(failAt));
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
      MakeSave(0, "zero", true);
      MakeSave(1, "one", true);
      save::SaveSlotList& slots = save::SaveSlots();
      slots.ReadSlotHeaders(true);
      const auto before = Files();
      int step = 0;
      save::SetSlotFileFault([&](const std::string&) { return step++ == failAt; });
      const bool done = swap ? slots.SwapSaveSlots(0, 1) : slots.CopySaveSlot(1, 0);
      const bool faultHit = step > failAt;
      save::SetSlotFileFault(nullptr);
      if (!done) {
        EXPECT_EQ(Files().size() >= before.size(), true);
        auto after = Files();
        for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
        EXPECT_EQ(Title(0), "zero");
        EXPECT_EQ(Title(1), "one");
      }
      slots.RecoverSlotBackups();
      const auto recovered = Files();
      EXPECT_EQ(recovered.size(), before.size());
      if (!done) {
        EXPECT_EQ(recovered, before);
      }
      if (!faultHit) {
        ASSERT_TRUE(done);
        break;
      }
    }
  }
}

// A crash at any step (the process stops where it is): the next start puts the slots back
// to one whole state, never a save from one slot with a thumbnail of the other.
TEST_F(SaveSlotOps, CrashAtAnyStepIsRecoveredAtStartUp) {
  struct Crash {};
  for (int crashAt = 0;; ++crashAt) {
    SCOPED_TRACE("crash at step " + std::to_string(crashAt));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    MakeSave(0, "zero", true);
    MakeSave(1, "one", true);
    save::SaveSlotList& slots = save::SaveSlots();
    slots.ReadSlotHeaders(true);
    const auto before = Files();
    int step = 0;
    save::SetSlotFileFault([&](const std::string&) -> bool {
      if (step++ == crashAt) throw Crash{};
      return false;
    });
    bool crashed = false;
    try {
      slots.SwapSaveSlots(0, 1);
    } catch (const Crash&) {
      crashed = true;
    }
    save::SetSlotFileFault(nullptr);
    slots.RecoverSlotBackups();
    slots.ReadSlotHeaders(true);
    auto after = Files();
    EXPECT_EQ(after.size(), before.size());
    const bool unchanged = after == before;
    const bool swapped = Title(0) == "one" && Title(1) == "zero" &&
                         save::ReadThumbnailFile(save::SlotThumbnailPath(0).c_str(), 0, nullptr) &&
                         save::ReadThumbnailFile(save::SlotThumbnailPath(1).c_str(), 1, nullptr);
    EXPECT_TRUE(unchanged || swapped);
    if (!crashed) break;
  }
}

TEST_F(SaveSlotOps, FileStepsDoNotFollowLinksAndTreatMissingFiles) {
  MakeSave(0, "zero", false);
  const std::string outside = (std::filesystem::path(folder_).parent_path() / "outside.txt").string();
  std::ofstream(outside) << "keep";
  // A link planted at the target is replaced, the file it points to stays.
  std::filesystem::create_symlink(outside, std::filesystem::path(folder_) / "save005.dat");
  EXPECT_EQ(save::CopyFileRetry(save::SlotSavePath(4).c_str(), save::SlotSavePath(0).c_str()), 0);
  std::ifstream in(outside);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::path(folder_) / "save005.dat"));
  // A link as the source is not read through.
  std::filesystem::create_symlink(outside, std::filesystem::path(folder_) / "save010.dat");
  EXPECT_NE(save::CopyFileRetry(save::SlotSavePath(20).c_str(), save::SlotSavePath(9).c_str()), 0);
  // Missing source: CopyOrClear removes the target.
  EXPECT_EQ(save::CopyFileRetry(save::SlotSavePath(4).c_str(), save::SlotSavePath(30).c_str()), save::kFileNotFound);
  EXPECT_TRUE(save::CopyOrClear(save::SlotSavePath(4).c_str(), save::SlotSavePath(30).c_str()));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_) / "save005.dat"));
  EXPECT_EQ(save::DeleteFileRetry(save::SlotSavePath(4).c_str()), 0);
  EXPECT_EQ(save::DeleteFileRetry(""), save::kPathNotFound);
}

TEST_F(SaveSlotOps, AutoSavesRotateAndFeedTheGlobalFile) {
  MakeSave(0, "zero", false);
  save::SaveSlotList& slots = save::SaveSlots();
  slots.ReadSlotHeaders(true);
  save::SaveImage image;
  ASSERT_EQ(save::ReadSaveImage(save::SlotSavePath(0).c_str(), image), save::SaveReadResult::ok);
  save::AutoSaveRotation rotation;
  std::vector<int> written;
  for (int i = 0; i < 11; ++i) {
    const int slot = rotation.Next(slots, 100.0 + i * 5);
    ASSERT_TRUE(save::WriteSlotSave(slots, slot, image));
    written.push_back(slot);
  }
  EXPECT_EQ(written, (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 100}));
  auto files = Files();
  EXPECT_EQ(files["save980.dat"], files["save101.dat"]);
  EXPECT_TRUE(slots.Entry(105).used);
}

TEST_F(SaveSlotOps, AutoSaveRightAfterALoadReusesTheLoadedSlot) {
  for (int slot = 100; slot <= 104; ++slot) MakeSave(slot, "auto", false);
  namespace fs = std::filesystem;
  const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (int slot = 100; slot <= 104; ++slot)
    fs::last_write_time(*platform::DiskPathFor(save::SlotSavePath(slot)), base + std::chrono::seconds(slot));
  save::SaveSlotList& slots = save::SaveSlots();
  slots.ReadSlotHeaders(true);
  EXPECT_EQ(save::FindLatestAutoSaveSlot(slots), 104);

  save::AutoSaveRotation soon;
  soon.NoteLoaded(104, 50.0);
  EXPECT_EQ(soon.Next(slots, 50.5), 104);
  save::AutoSaveRotation later;
  later.NoteLoaded(104, 50.0);
  EXPECT_EQ(later.Next(slots, 51.0), 105);
  EXPECT_EQ(later.Next(slots, 51.1), 106);

  // Equal newest times: the highest of them, unless an older used slot comes first.
  fs::last_write_time(*platform::DiskPathFor(save::SlotSavePath(102)), base + std::chrono::seconds(104));
  slots.ReadSlotHeaders(true);
  EXPECT_EQ(save::FindLatestAutoSaveSlot(slots), 104);
  // A leading run of the newest time ends the search at its last slot.
  for (int slot = 100; slot <= 101; ++slot) fs::remove(*platform::DiskPathFor(save::SlotSavePath(slot)));
  slots.ReadSlotHeaders(true);
  EXPECT_EQ(save::FindLatestAutoSaveSlot(slots), 102);
  for (int slot = 100; slot <= 104; ++slot) std::filesystem::remove(*platform::DiskPathFor(save::SlotSavePath(slot)));
  slots.ReadSlotHeaders(true);
  EXPECT_EQ(save::FindLatestAutoSaveSlot(slots), 109);
}

TEST_F(SaveSlotOps, FailedWriteKeepsTheOldEntry) {
  MakeSave(0, "zero", false);
  save::SaveSlotList& slots = save::SaveSlots();
  slots.ReadSlotHeaders(true);
  save::SaveImage image;
  ASSERT_EQ(save::ReadSaveImage(save::SlotSavePath(0).c_str(), image), save::SaveReadResult::ok);
  // A folder where the files should be cannot be replaced.
  for (int slot : {2, 103}) {
    SCOPED_TRACE(slot);
    std::filesystem::create_directories(*platform::DiskPathFor(save::SlotSavePath(slot)));
    EXPECT_FALSE(save::WriteSlotSave(slots, slot, image));
    EXPECT_FALSE(slots.Entry(slot).used);
  }
  EXPECT_FALSE(Files().count("save980.dat"));
}

}  // namespace

namespace {

// The window's menu marks the newest regular and the newest auto save as default items; none
// while no regular slot is used; a rewrite leaves no earlier marking behind.
TEST_F(SaveSlotOps, TheNewestSavesAreTheMenusDefaultItems) {
  HMENU bar = LoadMenuResource(kMainMenuResource);
  HMENU file = GetSubMenu(bar, 0);
  auto isDefault = [&](int command) { return (GetMenuState(file, command, MF_BYCOMMAND) & MFS_DEFAULT) != 0; };
  UpdateSaveSlotMenu(file);
  for (int slot = 0; slot < save::kRegularSlots; ++slot) EXPECT_FALSE(isDefault(save::kLoadSlotCommandBase + slot));
  MakeSave(5, "five", false);
  MakeSave(103, "auto", false);
  save::SaveSlots().ReadSlotHeaders(true);
  UpdateSaveSlotMenu(file);
  EXPECT_TRUE(isDefault(save::kSaveSlotCommandBase + 5));
  EXPECT_TRUE(isDefault(save::kLoadSlotCommandBase + 5));
  EXPECT_TRUE(isDefault(save::kLoadSlotCommandBase + 103));
  EXPECT_FALSE(isDefault(save::kLoadSlotCommandBase + 0));
  EXPECT_EQ(GetMenuState(file, save::kLoadSlotCommandBase + 0, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  // A newer save moves the marking.
  save::SaveSlots().MarkSaved(7, save::SaveSlots().Entry(5).header, save::SaveClockNow() + 1000000000);
  UpdateSaveSlotMenu(file);
  EXPECT_TRUE(isDefault(save::kLoadSlotCommandBase + 7));
  EXPECT_FALSE(isDefault(save::kLoadSlotCommandBase + 5));
  DestroyMenu(bar);
}

// The quit item shows the system's close picture where the system report asks for pictures.
TEST_F(SaveSlotOps, TheQuitItemGetsTheClosePictureWhenTheSystemReportAsks) {
  const std::uint32_t saved = g_SystemReportFlags;
  for (const std::uint32_t flags : {0x1u, 0x0u}) {
    SCOPED_TRACE(flags);
    g_SystemReportFlags = flags;
    HMENU bar = LoadMenuResource(kMainMenuResource);
    HMENU file = GetSubMenu(bar, 0);
    UpdateSaveSlotMenu(file);
    MENUITEMINFOA info;
    info.fMask = MIIM_BITMAP;
    ASSERT_TRUE(GetMenuItemInfoA(file, kCmdQuit, FALSE, &info));
    EXPECT_EQ(info.hbmpItem, flags & 1 ? HBMMENU_POPUP_CLOSE : nullptr);
    DestroyMenu(bar);
  }
  g_SystemReportFlags = saved;
}

// Temporaries of save writes killed midway are removed at the next start; what this run is
// writing, the saves themselves and other names are kept.
TEST_F(SaveSlotOps, StaleTemporariesOfSaveWritesAreRemovedAtStartUp) {
  MakeSave(0, "zero", true);
  const std::filesystem::path folder(folder_);
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"save001.dat.a1B2c3", "save001.bmp.Zz9Yy8", "save981.dat.000000", "notes.txt",
                           "save001.dat.bak", "save001.dat.ab-123", "dat.abcdef"}) {
    std::ofstream(folder / name) << "x";
    std::filesystem::last_write_time(folder / name, old);
  }
  std::ofstream(folder / "save002.dat.q1w2e3") << "being written now";
  save::SaveSlots().RecoverSlotBackups();
  for (const char* gone : {"save001.dat.a1B2c3", "save001.bmp.Zz9Yy8", "save981.dat.000000"})
    EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
  for (const char* kept : {"notes.txt", "save001.dat.bak", "save001.dat.ab-123", "dat.abcdef", "save002.dat.q1w2e3",
                           "save001.dat", "save001.bmp"})
    EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
}

}  // namespace
