/*
 * Checks the file layer on a POSIX disk: name patterns, the mapping between the engine's CP932
 * paths with backslashes and native UTF-8 paths, look-ups in any letter case, the temporary
 * folder, and the reading, writing and replacing of regular files. The DiskFiles tests make a
 * scratch folder the program folder, against which relative engine paths and search patterns are
 * resolved, and reset that afterwards. The RegularFiles tests pass full native paths instead and
 * compare the exact error numbers, including kNotRegularFile for things such as pipes and devices.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fifo_writer.h"
#include "core/scratch_folder.h"
#include "platform/file_ops.h"
#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"
#include "platform/files/disk_file.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"
#include "platform/files/wildcard.h"

namespace {

TEST(Wildcard, MatchesLikeTheFolderSearch) {
  // Used with a pattern of twelve stars that ends in "b". No "b" is in the name, so a matcher that
  // retried each star at every position would go through a vast number of splits before it could
  // say no.
  const std::string many(200, 'a');
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.pak", "data.pak", true},     {"*.pak", "DATA.PAK", true},    {"*.pak", "data.pak2", false},
      {"*.*", "noext", true},          {"name.*", "name", true},       {"bgm?", "bgm1", true},
      {"bgm?", "bgm", true},  // a name without "." also matches as "bgm."
      {"bgm??", "bgm", false},         {"*", "", true},
      {"a*b*c", "aXbYbZc", true},      {"a*b*c", "aXbYbZ", false},     {"**x", "yyx", true},
      {"\x82\xa0*", "\x82\xa0z", true},  // bytes from 0x80 on compare exactly
      {"\x82\xa0", "\x82\xc0", false},
      {"a*a*a*a*a*a*a*a*a*a*a*a*b", many.c_str(), false},  // no exponential blow-up
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::MatchFileName(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

class DiskFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::SetProgramFolder(folder_.File(""))); }
  void TearDown() override {
    // The program folder and the list of known names outlive a test, so both are reset; the next
    // test has a scratch folder of its own.
    platform::SetProgramFolder("");
    platform::ClearDiskCaseCache();
  }
  std::string Native(const std::string& relative) const { return folder_.path().string() + "/" + relative; }
  ScratchFolder folder_;
};

TEST_F(DiskFiles, EnginePathsMapToDiskPaths) {
  const std::string root = Native("");
  // Repeated separators fold into one and a leading backslash gives an absolute path, but a drive
  // letter or a server name is refused. In the CP932 row the bytes 95 5C are one character, which
  // becomes E8 A1 A8 in UTF-8.
  struct Case {
    const char* engine;
    std::string native;  // empty: refused
  } cases[] = {
      {"data\\btRace.dat", root + "data/btRace.dat"},
      {"data/x\\\\y", root + "data/x/y"},
      {"\\abs\\file", "/abs/file"},
      {"\x95\x5c\\a", root + "\xe8\xa1\xa8/a"},  // the trail byte 0x5C of a character is no separator
      {"C:\\x", ""},
      {"\\\\server\\share", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const auto native = platform::EngineToNative(c.engine);
    // value_or turns a refusal into "", so the refused rows can be compared in the same way as the
    // others.
    EXPECT_EQ(native.value_or(""), c.native) << c.engine;
  }
  // On the way back the character's own 0x5C byte stands next to the separator 0x5C, and both must
  // be there.
  EXPECT_EQ(platform::NativeToEngine("/a/\xe8\xa1\xa8/b"), "\\a\\\x95\x5c\\b");
}

TEST_F(DiskFiles, LookupsFindNamesInAnyLetterCaseAndSeeNewFiles) {
  std::filesystem::create_directories(Native("Data/Sub"));
  ScratchFolder::Write(Native("Data/Sub/File.TXT"), "x");
  EXPECT_EQ(platform::ResolveDiskCase(Native("data/sub/file.txt")), Native("Data/Sub/File.TXT"));
  // Names found on the disk take the disk's spelling, so "DATA" becomes "Data"; from the missing
  // name on, the path stays as it was given.
  EXPECT_EQ(platform::ResolveDiskCase(Native("DATA/missing/x")), Native("Data/missing/x"));
  // An exact spelling wins over another one that differs in case.
  ScratchFolder::Write(Native("Data/Sub/file.txt"), "y");
  EXPECT_EQ(platform::ResolveDiskCase(Native("Data/Sub/file.txt")), Native("Data/Sub/file.txt"));
  // Neither file is spelled "FILE.txt", so no exact match decides. The expected answer is
  // File.TXT, which is first in byte order and was also made first.
  EXPECT_EQ(platform::ResolveDiskCase(Native("data/sub/FILE.txt")), Native("Data/Sub/File.TXT"));
  // A file made after the folder was listed is found too.
  ScratchFolder::Write(Native("Data/Sub/Later.bin"), "z");
  // The look-ups above have already gone through Data/Sub, so an old listing used without a new
  // look at the disk would miss this file.
  EXPECT_EQ(platform::ResolveDiskCase(Native("data/sub/later.BIN")), Native("Data/Sub/Later.bin"));
}

TEST_F(DiskFiles, FolderSearchReportsMatchesInNameOrder) {
  // "b.pak" is written before "A.pak", so the order expected below can't come from the order of
  // creation.
  for (const char* name : {"b.pak", "A.pak", "c.txt", "noext"}) ScratchFolder::Write(Native(name), "12345");
  std::filesystem::create_directories(Native("dir.pak"));
  std::vector<std::string> names;
  for (const auto& found : platform::FindDiskFiles("*.pak")) names.push_back(found.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.pak", "b.pak", "dir.pak"}));
  // A pattern without wildcards also ignores letter case, and the result carries the name as the
  // disk spells it.
  const auto exact = platform::FindDiskFiles("C.TXT");
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0].name, "c.txt");
  EXPECT_EQ(exact[0].size, 5u);
  EXPECT_EQ(exact[0].attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // The time counts steps of 100 ns from 1601, and the high word grows by one about every 430
  // seconds, so a file written now has a value above 0 there.
  EXPECT_GT(exact[0].lastWriteTime.dwHighDateTime, 0u);
  // The four files and the folder make five: "noext" counts although it has no dot, and "." and
  // ".." are not reported.
  EXPECT_EQ(platform::FindDiskFiles("*.*").size(), 5u);
  EXPECT_TRUE(platform::FindDiskFiles("missing*").empty());
  EXPECT_TRUE(platform::FindDiskFiles("..").empty());
}

TEST_F(DiskFiles, TemporaryFolderIsPrivateAndNeverALink) {
  const std::string tmp = Native("tmp");
  std::filesystem::create_directories(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  const std::string mine = tmp + "/vostrel-" + std::to_string(getuid());
  // A link planted at the folder's name is not followed.
  std::filesystem::create_directories(Native("elsewhere"));
  std::filesystem::create_directory_symlink(Native("elsewhere"), mine);
  // GetTempFolder answers with an engine path, so it is mapped back before it is compared with
  // disk paths.
  const std::string folder = platform::EngineToNative(platform::GetTempFolder()).value_or("");
  EXPECT_EQ(folder.rfind(tmp + "/vostrel-", 0), 0u) << folder;
  // With a link at the usual name, the folder must get another name that has the same beginning.
  EXPECT_NE(folder, mine + "/");
  struct stat st {};
  // The final slash is cut off because lstat follows a link when the path ends in one, which would
  // hide a link here.
  ASSERT_EQ(lstat(folder.substr(0, folder.size() - 1).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask 077 covers the rights of the group and of others; none of them may be set.
  EXPECT_EQ(st.st_mode & 077, 0u);
  // Without the link the usual name is used, with its mode tightened.
  std::filesystem::remove(mine);
  std::filesystem::create_directory(mine);
  // Set by chmod because the mode that create_directory gives depends on the umask. With 0755 the
  // group and others have rights that GetTempFolder must take away.
  chmod(mine.c_str(), 0755);
  const std::string second = tmp + "2";
  std::filesystem::create_directories(second);
  setenv("TMPDIR", second.c_str(), 1);
  // One call under another TMPDIR makes the next call for tmp choose again, instead of staying
  // with the folder picked while the link was there.
  platform::GetTempFolder();
  setenv("TMPDIR", tmp.c_str(), 1);
  EXPECT_EQ(platform::EngineToNative(platform::GetTempFolder()).value_or(""), mine + "/");
  ASSERT_EQ(lstat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  unsetenv("TMPDIR");
}

}  // namespace

namespace {

// The one open of files a player or modder can replace: a regular file is read, anything else
// of the name is refused with its own error and never waited on.
TEST(RegularFiles, OnlyARegularFileIsReadAndNothingWaits) {
  ScratchFolder folder;
  ScratchFolder::Write(folder.File("plain.txt"), "plain");
  ScratchFolder::Write(folder.File("large.txt"), std::string(100, 'x'));
  std::filesystem::create_directory(folder.File("folder"));
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder.File("plain.txt"), folder.File("link.txt"));
  // Each link points to the other, so following them never reaches a file and the open fails with
  // ELOOP. O_NOFOLLOW on a good link gives the same error number.
  std::filesystem::create_symlink(folder.File("loop-b"), folder.File("loop-a"));
  std::filesystem::create_symlink(folder.File("loop-a"), folder.File("loop-b"));
  struct Case {
    std::string path;
    int flags;
    int error;
    const char* text;
  } cases[] = {
      {folder.File("plain.txt"), 0, 0, "plain"},
      {folder.File("link.txt"), 0, 0, "plain"},
      {folder.File("link.txt"), O_NOFOLLOW, ELOOP, ""},
      {folder.File("loop-a"), 0, ELOOP, ""},
      {folder.File("missing.txt"), 0, ENOENT, ""},
      {folder.File("folder"), 0, EISDIR, ""},
      {folder.File("pipe"), 0, platform::kNotRegularFile, ""},
      {"/dev/null", 0, platform::kNotRegularFile, ""},
      {folder.File("large.txt"), 0, EFBIG, ""},
  };
  FifoWriter writer({folder.File("pipe")});
  for (const Case& c : cases) {
    // The text starts non-empty to show that a failed read clears it. With the limit of 64 bytes
    // the 100 bytes of large.txt are refused whole, with EFBIG, and not cut short.
    std::string text = "before";
    EXPECT_EQ(platform::ReadRegularFile(c.path, &text, 64, c.flags), c.error) << c.path;
    EXPECT_EQ(text, c.text) << c.path;
  }
  EXPECT_FALSE(writer.Stop()) << "a reader waited on the FIFO";

  // Writing: a new file is made, a regular one replaced in place; a FIFO is never written into.
  FifoReader reader({folder.File("pipe")});
  EXPECT_EQ(platform::WriteRegularFile(folder.File("new.txt"), "new", 3), 0);
  EXPECT_EQ(platform::WriteRegularFile(folder.File("plain.txt"), "x", 1), 0);
  EXPECT_EQ(platform::WriteRegularFile(folder.File("pipe"), "x", 1), platform::kNotRegularFile);
  EXPECT_EQ(platform::WriteRegularFile(folder.File("folder"), "x", 1), EISDIR);
  EXPECT_FALSE(reader.Stop()) << "bytes went into the FIFO";
  EXPECT_EQ(ScratchFolder::Read(folder.File("new.txt")), "new");
  // The old content "plain" was longer than the new one; "xlain" here would mean that the file had
  // not been truncated.
  EXPECT_EQ(ScratchFolder::Read(folder.File("plain.txt")), "x");
}

// The names in a folder, sorted.
std::vector<std::string> SortedNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  // The iterator gives names in no fixed order, so two listings can be compared only once they are
  // sorted.
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A file replaced whole (a save, the settings) that cannot be: the error of the step that
// failed, so the caller can say why; the file that was there stays, and no temporary is left.
TEST(RegularFiles, AFailedReplaceGivesItsReasonAndKeepsTheFile) {
  ScratchFolder folder;
  struct Case {
    const char* what;
    std::function<std::string(const std::string& root)> make;  // the target's path under root
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder in the file's place",
       [](const std::string& root) {
         // The inner folder keeps save.dat from being empty, so it can't simply be removed or
         // renamed over.
         std::filesystem::create_directories(root + "/save.dat/inside");
         return root + "/save.dat";
       },
       EISDIR, "not a regular file"},
      {"a file in the folder's place",
       [](const std::string& root) {
         ScratchFolder::Write(root + "/sub", "a file");
         return root + "/sub/save.dat";
       },
       ENOTDIR, "Not a directory"},
      {"a full disk",
       [](const std::string& root) {
         ScratchFolder::Write(root + "/save.dat", "the good save");
         // The failure stays set after make returns, so that it hits the replace below; the loop
         // clears it after every case.
         platform::FailFileWritesForTest("/save.dat", ENOSPC);
         return root + "/save.dat";
       },
       ENOSPC, "No space left on device"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a folder named by its number, so the listing taken before the replace holds
    // only what that case made.
    const std::string root = folder.File(std::to_string(n++));
    std::filesystem::create_directories(root);
    const std::string path = c.make(root);
    const std::vector<std::string> before = SortedNamesIn(root);
    // Only the full-disk case has a regular file at the path. In the others this stays empty and
    // the comparison of contents is skipped.
    const std::string kept = std::filesystem::is_regular_file(path) ? ScratchFolder::Read(path) : "";
    errno = 0;
    EXPECT_FALSE(platform::ReplaceFileAtomically(path, "new", 3, 0644));
    // Taken at once, because the calls that follow may change errno.
    const int error = errno;
    platform::FailFileWritesForTest("", 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(platform::FileErrorText(error), c.reason);
    // Equal listings show both that the old entry is still there and that no temporary file was
    // left beside it.
    EXPECT_EQ(SortedNamesIn(root), before);
    if (!kept.empty()) {
      EXPECT_EQ(ScratchFolder::Read(path), kept);
    }
  }
  EXPECT_EQ(platform::FileErrorText(platform::kNotRegularFile), "not a regular file");
}

}  // namespace
