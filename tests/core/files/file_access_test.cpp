/*
 * Exercises whole-file loading, lookup and saving against real folders that the fixture makes for
 * each test. Content goes onto disk through Put or ScratchFolder with "/" names and is read back
 * through the engine's calls, mostly with "\" names, so name translation is tested along the way.
 * The saving tests work in reverse: the engine writes and plain disk reads confirm the result,
 * including that nothing else was left in the folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "core/files/file_access.h"
#include "files_fixture.h"

namespace {

class FileAccess : public FilesFixture {};

// Returns the loaded bytes as a string and frees the block, so the cases can compare plain values.
// A null block becomes "<null>", which keeps a failed load distinct from an empty file, whose
// result is "".
std::string Loaded(const char* path, DWORD limit, DWORD* size) {
  void* block = LoadWholeFile(path, size, limit);
  if (!block) return "<null>";
  // Built from pointer and length, so zero bytes inside the data would not cut it short; it must
  // be copied before LocalFree.
  std::string bytes(static_cast<const char*>(block), *size);
  // Four zero bytes always follow the data.
  EXPECT_EQ(std::memcmp(static_cast<const char*>(block) + *size, "\0\0\0\0", 4), 0);
  LocalFree(block);
  return bytes;
}

TEST_F(FileAccess, LoadWholeFileReadsAllOrTheFirstBytesAndEndsInZeros) {
  Put("data/ten.dat", "0123456789");
  Put("data/empty.dat", "");
  // A limit of 0 means the whole file. Limit 4 cuts the ten bytes to "0123", and 50 exceeds the
  // file, so all ten come back.
  struct Case {
    const char* path;
    DWORD limit;
    const char* bytes;
  } cases[] = {
      {"data\\ten.dat", 0, "0123456789"},
      {"data\\ten.dat", 4, "0123"},
      {"data\\ten.dat", 50, "0123456789"},
      {"data\\empty.dat", 0, ""},
      {"DATA\\Ten.DAT", 0, "0123456789"},  // any letter case, as the data expects
      {"data/ten.dat", 0, "0123456789"},
  };
  for (const Case& c : cases) {
    // No case expects 99, so the size check also fails if the call leaves the value unwritten.
    DWORD size = 99;
    EXPECT_EQ(Loaded(c.path, c.limit, &size), c.bytes) << c.path << " limit " << c.limit;
    EXPECT_EQ(size, std::strlen(c.bytes)) << c.path;
  }
}

TEST_F(FileAccess, MissingFileIsLoggedAndGivesNull) {
  DWORD size = 7;
  EXPECT_EQ(LoadWholeFile("data\\nothing.dat", &size, 0), nullptr);
  EXPECT_NE(LogText().find("data\\nothing.dat is not found.\r\n"), std::string::npos) << LogText();
  EXPECT_FALSE(LoadFileBuffer("data\\nothing.dat"));
}

TEST_F(FileAccess, RelativeNamesResolveUnderTheProgramFolderNotTheCurrentDirectory) {
  Put("here.txt", "game");
  const std::string elsewhere = folder_.File("elsewhere");
  std::filesystem::create_directories(elsewhere);
  // Both folders hold a here.txt with different text, so the content read tells which one was
  // opened.
  ScratchFolder::Write(elsewhere + "/here.txt", "cwd");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  FileBuffer buffer = LoadFileBuffer("here.txt");
  // The current directory belongs to the whole process. It is put back before the ASSERT, which
  // would leave the test on failure.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()), "game");
}

TEST_F(FileAccess, LocateFileReportsDiskFilesWithTheirSizeAndFlag) {
  Put("doc/readme.txt", "hello");
  FileInfo info;
  // Starts as the opposite of the expected answer, so the call has to write it. The miss further
  // down must turn it back to true.
  bool inArchive = true;
  ASSERT_TRUE(LocateFile("doc\\README.txt", &info, &inArchive));
  EXPECT_FALSE(inArchive);
  EXPECT_EQ(info.size, 5u);
  // The path keeps the caller's spelling, README.txt, while the name below carries the spelling on
  // disk, readme.txt.
  EXPECT_EQ(info.path, EngineFolder() + "doc\\README.txt");
  EXPECT_EQ(info.name, "readme.txt");
  EXPECT_EQ(info.entry, nullptr);
  EXPECT_FALSE(LocateFile("doc\\missing.txt", nullptr, &inArchive));
  EXPECT_TRUE(inArchive);
  EXPECT_FALSE(LocateFile("", nullptr, nullptr));
  EXPECT_FALSE(LocateFile(nullptr, nullptr, nullptr));
}

TEST_F(FileAccess, SaveFileSafelyReplacesTheTargetAndLeavesNoTemporaryFile) {
  const std::string path = std::string(GetResourcePath(6, 1));
  ASSERT_TRUE(SaveFileSafely(path.c_str(), "first", 5));  // folders are created
  ASSERT_TRUE(SaveFileSafely(path.c_str(), "second!", 7));
  DWORD size = 0;
  EXPECT_EQ(Loaded(path.c_str(), 0, &size), "second!");
  const auto saveFolder = std::filesystem::path(folder_.File("home/PellumorWorks/Vostrel/save"));
  std::vector<std::string> names;
  // Collects every entry of the folder, so a leftover temporary file would show up as a second
  // name.
  for (const auto& e : std::filesystem::directory_iterator(saveFolder)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"save001.dat"});
}

TEST_F(FileAccess, SaveFileSafelyWithSizeZeroTruncatesAndNullDataWritesNothing) {
  const std::string path = EngineFolder() + "out\\file.bin";
  ASSERT_TRUE(SaveFileSafely(path.c_str(), "abc", 3));
  ASSERT_TRUE(SaveFileSafely(path.c_str(), "abc", 0));
  EXPECT_EQ(ScratchFolder::Read(Game() + "/out/file.bin"), "");
  // Null data still reports success, even with a size of 10.
  ASSERT_TRUE(SaveFileSafely(path.c_str(), nullptr, 10));
  EXPECT_EQ(ScratchFolder::Read(Game() + "/out/file.bin"), "");
}

TEST_F(FileAccess, FailedSaveKeepsWhatWasThere) {
  // A folder in the target's place cannot be replaced: the save fails and the folder and its
  // contents stay, with no temporary file left beside it.
  Put("saves/slot/keep.txt", "precious");
  EXPECT_FALSE(SaveFileSafely((EngineFolder() + "saves\\slot").c_str(), "new", 3));
  EXPECT_EQ(ScratchFolder::Read(Game() + "/saves/slot/keep.txt"), "precious");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Game() + "/saves")) ++entries;
  EXPECT_EQ(entries, 1u);
  EXPECT_FALSE(SaveFileSafely("", "x", 1));
}

TEST_F(FileAccess, SaveWritesIntoAnExistingFolderOfAnotherLetterCase) {
  Put("Edit/old.txt", "x");
  // On a case-sensitive disk "edit" and "Edit" could be two folders; reading the file back from
  // "Edit" shows that the existing one was used.
  ASSERT_TRUE(SaveFileSafely((EngineFolder() + "edit\\new.txt").c_str(), "y", 1));
  EXPECT_EQ(ScratchFolder::Read(Game() + "/Edit/new.txt"), "y");
}

}  // namespace
