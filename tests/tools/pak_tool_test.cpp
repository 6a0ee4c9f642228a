// Runs the built vostrel-pak command: archives it makes read back byte-exact through the
// engine's reader, and damaged archives end it with a message and a non-zero status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class PakTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = fs::path(VOSTREL_BINARY_DIR) / "bin" / "vostrel-pak";
    if (!fs::exists(tool_)) GTEST_SKIP() << "vostrel-pak is not built";
  }
  struct Run {
    int status;
    std::string out, err;
  };
  Run Tool(const std::string& args) const {
    const std::string out = folder_.File("stdout"), err = folder_.File("stderr");
    // A tool that waits for ever (on a FIFO, say) is stopped and fails the test.
    const int raw =
        std::system(("timeout 60 '" + tool_.string() + "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ScratchFolder::Read(out), ScratchFolder::Read(err)};
  }
  std::string Q(const std::string& name) const { return "'" + folder_.File(name) + "'"; }
  void Put(const std::string& relative, const std::string& content) const {
    fs::create_directories(fs::path(folder_.File(relative)).parent_path());
    ScratchFolder::Write(folder_.File(relative), content);
  }

  ScratchFolder folder_;
  fs::path tool_;
};

TEST_F(PakTool, CreateListExtractRoundTrip) {
  std::string big;
  for (int i = 0; big.size() < 200000; ++i) big += "row " + std::to_string(i) + "\n";
  Put("src/bmp/effect/fire.png", std::string("\x89PNG\0\1\2", 7));
  Put("src/data/btRace.dat", big);
  Put("src/data/empty.dat", "");
  Put("src/script/表示.lua", "-- text");
  Put("src/.hidden", "left out");
  ASSERT_EQ(Tool("create " + Q("src") + " " + Q("out.pak")).status, 0);
  const Run list = Tool("list " + Q("out.pak"));
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "bmp\\effect\\fire.png 7\n"
            "data\\btRace.dat " + std::to_string(big.size()) + "\n"
            "data\\empty.dat 0\n"
            "script\\表示.lua 7\n");
  ASSERT_EQ(Tool("extract " + Q("out.pak") + " " + Q("back")).status, 0);
  for (const char* file : {"bmp/effect/fire.png", "data/btRace.dat", "data/empty.dat", "script/表示.lua"})
    EXPECT_EQ(ScratchFolder::Read(folder_.File(std::string("back/") + file)),
              ScratchFolder::Read(folder_.File(std::string("src/") + file)))
        << file;
  EXPECT_FALSE(fs::exists(folder_.File("back/.hidden")));
}

// A folder that cannot take the entries is said in one line, however many entries there are.
TEST_F(PakTool, AFolderThatCannotTakeTheEntriesIsSaidOnce) {
  for (int i = 0; i < 30; ++i) Put("src/data/file" + std::to_string(i) + ".txt", "x");
  Put("src/bmp/a.png", "y");
  ASSERT_EQ(Tool("create " + Q("src") + " " + Q("many.pak")).status, 0);
  Put("plain", "a file");
  Put("clash/bmp", "a file where the archive has a folder");
  fs::create_directories(folder_.File("locked"));
  fs::permissions(folder_.File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    const char* into;
    std::string said;  // empty: not tried
  } cases[] = {
      {"plain", "plain: not a folder; nothing is extracted"},
      {"plain/sub", "plain/sub: cannot be made: " + folder_.File("plain") + " is not a folder; nothing is extracted"},
      {"clash", "cannot create " + folder_.File("clash/bmp") + " (Not a directory); the rest is not extracted"},
      // Root writes into any folder: only another user meets the locked one.
      {"locked", ::geteuid() == 0 ? "" : "locked: cannot be written into (Permission denied); nothing is extracted"},
  };
  for (const Case& c : cases) {
    if (c.said.empty()) continue;
    const Run r = Tool("extract " + Q("many.pak") + " " + Q(c.into));
    EXPECT_EQ(r.status, 1) << c.into;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.into << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.into << ": " << r.err;
  }
  fs::permissions(folder_.File("locked"), fs::perms::owner_all);
}

TEST_F(PakTool, DamagedArchivesFailWithAMessage) {
  std::string text;
  for (int i = 0; text.size() < 50000; ++i) text += "entry " + std::to_string(i) + "\n";
  Put("src/a.txt", text);
  ASSERT_EQ(Tool("create " + Q("src") + " " + Q("good.pak")).status, 0);
  const std::string good = ScratchFolder::Read(folder_.File("good.pak"));
  std::string badEntry = good;
  for (std::size_t i = badEntry.size() - 200; i < badEntry.size(); ++i) badEntry[i] = '\xff';
  ScratchFolder::Write(folder_.File("cut.pak"), good.substr(0, good.size() / 2));
  ScratchFolder::Write(folder_.File("entry.pak"), badEntry);
  ScratchFolder::Write(folder_.File("junk.pak"), "not an archive at all");

  for (const char* name : {"cut.pak", "junk.pak"}) {
    const Run r = Tool(std::string("list ") + Q(name));
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("damaged archive"), std::string::npos) << r.err;
  }
  // The directory is intact: every entry is listed, and the damaged one is named.
  const Run list = Tool("list " + Q("entry.pak"));
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, "a.txt " + std::to_string(text.size()) + "\n");
  EXPECT_NE(list.err.find("damaged entry a.txt"), std::string::npos) << list.err;
  const Run extract = Tool("extract " + Q("entry.pak") + " " + Q("back"));
  EXPECT_EQ(extract.status, 1);
  EXPECT_NE(extract.err.find("damaged entry a.txt"), std::string::npos) << extract.err;
  EXPECT_EQ(Tool("list " + Q("missing.pak")).status, 1);
  EXPECT_EQ(Tool("frobnicate").status, 2);
  EXPECT_EQ(Tool("create " + Q("no-such-folder") + " " + Q("x.pak")).status, 1);
  fs::create_directories(folder_.File("empty"));
  EXPECT_EQ(Tool("create " + Q("empty") + " " + Q("empty.pak")).status, 0);
  EXPECT_EQ(Tool("list " + Q("empty.pak")).out, "");
  // A file of no bytes at all is no archive (the packer always writes its headers).
  ScratchFolder::Write(folder_.File("zero.pak"), "");
  for (const char* command : {"list ", "extract "}) {
    const Run r = Tool(command + Q("zero.pak") + (command[0] == 'e' ? " " + Q("zero") : ""));
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("empty file (0 bytes), not an archive"), std::string::npos) << r.err;
  }
}

// A folder holding something other than files and folders (a FIFO, whose read would wait for a
// writer for ever) is not packed: the entry is named and no archive is written.
TEST_F(PakTool, CreateRefusesWhatIsNoFile) {
  // Each name would hold the packing for ever (a FIFO) or be left out without a word.
  const struct {
    const char* what;
    std::function<int(const std::string& path)> make;
    const char* why;
  } cases[] = {
      {"a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600); }, "not a regular file"},
      {"a link to nothing", [](const std::string& path) { return ::symlink("gone.txt", path.c_str()); },
       "a link to nothing"},
      {"a link to itself", [](const std::string& path) { return ::symlink(path.c_str(), path.c_str()); },
       "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder_.File("src"));
    Put("src/a.txt", "a");
    fs::create_directories(folder_.File("src/sub"));
    ASSERT_EQ(c.make(folder_.File("src/sub/pipe")), 0) << c.what;
    const Run r = Tool("create " + Q("src") + " " + Q("out.pak"));
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "vostrel-pak: " + folder_.File("src") + "/sub/pipe: " + c.why + "\n") << c.what;
    EXPECT_FALSE(fs::exists(folder_.File("out.pak"))) << c.what;
  }
}

}  // namespace
