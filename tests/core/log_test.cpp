#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/log_limits.h"
#include "core/log_stream.h"
#include "platform/debug_output.h"
#include "platform/file_ops.h"
#include "platform/files/disk_path.h"
#include "fifo_writer.h"
#include "scratch_folder.h"

namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    path_ = folder_.File("sub/dir/Vostrel.log");
    SetLogPath(path_.c_str());
    ResetLogFirstWrite();
    g_LogEnabled = 1;
  }
  void TearDown() override {
    SetLogFileLimit(0);
    velmora::get_logstream().flush();
    g_LogEnabled = 1;
    SetLogPath("");
    platform::SetDebugOutputEnabled(true);
  }
  std::string Contents() const { return ScratchFolder::Read(path_); }

  ScratchFolder folder_;
  std::string path_;
};

TEST_F(LogTest, LinesAreCutAt4091CharactersAndEndInCrLf) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", "\r\n"},
      {"abc", "abc\r\n"},
      {std::string(4091, 'x'), std::string(4091, 'x') + "\r\n"},
      {std::string(4092, 'y'), std::string(4091, 'y') + "\r\n"},
      {std::string(5000, 'z'), std::string(4091, 'z') + "\r\n"},
  };
  for (const Case& c : cases) {
    ResetLogFirstWrite();
    LogPrint("%s", c.text.c_str());
    EXPECT_EQ(Contents(), c.expected) << "input length " << c.text.size();
  }
}

// Text written whole (a script's print, the log stream) keeps lines of up to kLogLineLimit
// bytes; a longer line keeps its beginning, never half a double-byte character, and a mark.
TEST_F(LogTest, LongLinesOfWrittenTextAreCutWithAMark) {
  const std::string kanji = "\x8a\xbf";  // one double-byte character
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"at the limit", std::string(kLogLineLimit, 'a') + "\r\n", std::string(kLogLineLimit, 'a') + "\r\n"},
      {"over it", std::string(50'000'000, 'b') + "\r\n",
       std::string(kLogLineLimit - 5, 'b') + " ... [a line of 50000000 bytes, cut]\r\n"},
      {"one line of several", "short\n" + std::string(kLogLineLimit + 1, 'c') + "\nend",
       "short\n" + std::string(kLogLineLimit - 5, 'c') + " ... [a line of 4097 bytes, cut]\nend"},
      {"double-byte characters", "x" + [&] { std::string k; while (k.size() < kLogLineLimit + 10) k += kanji; return k; }(),
       "x" + [&] { std::string k; while (k.size() + 2 < kLogLineLimit - 5) k += kanji; return k; }() +
           " ... [a line of 4107 bytes, cut]\r\n"},
  };
  for (const Case& c : cases) {
    ResetLogFirstWrite();
    LogWrite(c.text.c_str());
    EXPECT_EQ(Contents(), c.expected) << c.name;
  }
}

// A run's file stays below its limit: the write that would pass it is replaced by one line
// that says so, and nothing more reaches the file until the next run empties it.
TEST_F(LogTest, TheFileStopsAtItsLimitWithALineThatSaysSo) {
  SetLogFileLimit(1000);
  const std::string line = std::string(98, 'x') + "\r\n";
  for (int i = 0; i < 20; ++i) LogWrite(line.c_str());
  LogPrint("after");
  const std::string text = Contents();
  const std::string last = "log: the log file has reached its limit of 1000 bytes; later lines are left out of it\r\n";
  EXPECT_LE(text.size(), 1000u);
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  EXPECT_EQ(text.substr(0, 700), [&] { std::string s; for (int i = 0; i < 7; ++i) s += line; return s; }());
  EXPECT_EQ(text.find("after"), std::string::npos);
  ResetLogFirstWrite();  // the next run
  LogPrint("next");
  EXPECT_EQ(Contents(), "next\r\n");
}

TEST_F(LogTest, ErrorFormatsOfTheEngine) {
  LogPrint("%s: %s", "D3DPlane::CreateSurface", "E_OUTOFMEMORY");
  LogPrint("%s: error: %s \"%s\"", "vdlFLD", "bad header", "data\\unit.dat");
  EXPECT_EQ(Contents(),
            "D3DPlane::CreateSurface: E_OUTOFMEMORY\r\n"
            "vdlFLD: error: bad header \"data\\unit.dat\"\r\n");
}

TEST_F(LogTest, FirstWriteOfTheRunReplacesThePreviousLog) {
  platform::MakeParentFolders(path_);
  ScratchFolder::Write(path_, "previous run\r\n");
  LogPrint("one");
  LogPrint("two");
  EXPECT_EQ(Contents(), "one\r\ntwo\r\n");
}

TEST_F(LogTest, CreateLogFileMakesFoldersAndKeepsLaterLines) {
  EXPECT_FALSE(LogStarted());
  ASSERT_TRUE(CreateLogFile());
  EXPECT_TRUE(LogStarted());
  EXPECT_EQ(Contents(), "");
  LogPrint("Product: x");
  EXPECT_EQ(Contents(), "Product: x\r\n");
}

TEST_F(LogTest, StartUpHoldsLinesUntilItsLogStep) {
  platform::MakeParentFolders(path_);
  ScratchFolder::Write(path_, "previous run\r\n");
  HoldLogUntilCreated();
  LogPrint("early");
  velmora::get_logstream() << "streamed early\r\n" << std::flush;
  EXPECT_EQ(Contents(), "previous run\r\n");  // the crash notice may still send it
  ASSERT_TRUE(CreateLogFile());
  LogPrint("later");
  EXPECT_EQ(Contents(), "early\r\nstreamed early\r\nlater\r\n");
}

TEST_F(LogTest, SwitchedOffWritesNothingAndDiscardsStreamText) {
  LogPrint("before");
  {
    LogSwitchOff off;
    LogPrint("hidden");
    velmora::get_logstream() << "also hidden" << std::flush;
  }
  LogPrint("after");
  velmora::get_logstream() << "streamed" << std::flush;
  EXPECT_EQ(Contents(), "before\r\nafter\r\nstreamed");
}

TEST_F(LogTest, StreamWritesOnlyAtFlushAndDropsZeroCharacters) {
  LogPrint("x");
  std::ostream& s = velmora::get_logstream();
  s << "abc";
  EXPECT_EQ(Contents(), "x\r\n");
  s << std::flush;
  EXPECT_EQ(Contents(), "x\r\nabc");
  s << 'd' << '\0' << 'e' << std::endl;
  EXPECT_EQ(Contents(), "x\r\nabcde\n");
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
  constexpr int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) LogPrint("thread %d line %03d %s", t, i, "payload");
    });
  for (auto& th : threads) th.join();
  std::string text = Contents();
  int lines = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(pos, end - pos);
    EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
    EXPECT_EQ(line.size(), std::string("thread 0 line 000 payload").size()) << line;
    ++lines;
    pos = end + 2;
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

// What is not a regular file under the log's name (a FIFO, whose blocking open would wait for
// a reader for good; a folder) is left alone: the run goes on with its lines on stderr only,
// and stderr says so once. A reader at the FIFO gets nothing.
TEST_F(LogTest, ALogThatIsNotARegularFileLeavesItsLinesOnStderr) {
  struct Case {
    const char* what;
    bool fifo;
    bool log_step;  // start-up's log step empties the file (else the run's first write)
  } cases[] = {
      {"a FIFO at the log step", true, true},
      {"a FIFO at the first write", true, false},
      {"a folder at the log step", false, true},
  };
  const std::string told = "\" cannot be written (it is not a regular file); the log's lines go to stderr only\n";
  for (const Case& c : cases) {
    std::filesystem::remove_all(path_);
    platform::MakeParentFolders(path_);
    if (c.fifo)
      ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0) << c.what;
    else
      std::filesystem::create_directory(path_);
    ResetLogFirstWrite();
    // A log whose open waited on the FIFO would be let go by the reader, and its lines come
    // through: the test then fails instead of hanging.
    FifoReader reader(c.fifo ? std::vector<std::string>{path_} : std::vector<std::string>{});
    testing::internal::CaptureStderr();
    platform::SetDebugOutputEnabled(true);
    if (c.log_step) {
      EXPECT_FALSE(CreateLogFile()) << c.what;
    }
    LogPrint("first line");
    LogPrint("second line");
    platform::SetDebugOutputEnabled(false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reader.Stop()) << c.what << ": lines went into the FIFO";
    EXPECT_EQ(Count(err, "log: the log file \"" + path_ + told), 1u) << c.what << "\n" << err;
    EXPECT_NE(err.find("first line\nsecond line\n"), std::string::npos) << c.what << "\n" << err;
    struct stat st {};
    ASSERT_EQ(::lstat(path_.c_str(), &st), 0) << c.what;
    EXPECT_TRUE(c.fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode)) << c.what << ": the file under the name changed";
  }
  // The null device is how the tools keep the lines on stderr only: nothing is said of it.
  SetLogPath("/dev/null");
  ResetLogFirstWrite();
  testing::internal::CaptureStderr();
  platform::SetDebugOutputEnabled(true);
  LogPrint("a tool's line");
  platform::SetDebugOutputEnabled(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "a tool's line\n");
  SetLogPath(path_.c_str());
}

// A player's game copies no line to stderr: the file has them all. Only lines the file cannot
// take reach stderr then: those of a log that is no regular file, of the null device, and
// those held before a log step that fails.
TEST_F(LogTest, WithoutTheCopyOnlyLinesTheFileCannotTakeReachStderr) {
  struct Case {
    const char* what;
    const char* under;  // what stands under the log's name: "file", "folder", "null"
    bool held;          // lines held before the log step
    const char* err;    // what stderr shows after the told line ("" for nothing at all)
  } cases[] = {
      {"a regular file", "file", false, ""},
      {"a regular file, held lines", "file", true, ""},
      {"a folder", "folder", false, "first line\nsecond line\n"},
      {"a folder, held lines", "folder", true, "held line\nfirst line\nsecond line\n"},
      {"the null device", "null", true, "held line\nfirst line\nsecond line\n"},
  };
  SetLogEchoed(false);
  for (const Case& c : cases) {
    std::filesystem::remove_all(path_);
    platform::MakeParentFolders(path_);
    const std::string under = c.under;
    if (under == "folder") std::filesystem::create_directory(path_);
    SetLogPath(under == "null" ? "/dev/null" : path_.c_str());
    ResetLogFirstWrite();
    testing::internal::CaptureStderr();
    platform::SetDebugOutputEnabled(true);
    if (c.held) {
      HoldLogUntilCreated();
      LogPrint("held line");
    }
    CreateLogFile();
    LogPrint("first line");
    LogPrint("second line");
    platform::SetDebugOutputEnabled(false);
    std::string err = testing::internal::GetCapturedStderr();
    if (under == "folder") {
      const std::size_t told = err.find("the log's lines go to stderr only\n");
      ASSERT_NE(told, std::string::npos) << c.what << "\n" << err;
      err.erase(0, told + std::strlen("the log's lines go to stderr only\n"));
    }
    EXPECT_EQ(err, c.err) << c.what;
    if (under == "file") {
      EXPECT_EQ(Contents(), std::string(c.held ? "held line\r\n" : "") + "first line\r\nsecond line\r\n") << c.what;
    }
  }
  SetLogEchoed(true);
  SetLogPath(path_.c_str());
}

// Start-up after a run that did not end normally keeps that run's log as the crash log beside
// the log (replacing an older one) before its log step empties the log, and the new log says
// so. Nothing but a regular file is moved; without a log an older crash log stays.
TEST_F(LogTest, TheLogOfARunThatDidNotEndNormallyIsKeptBesideTheNewOne) {
  const std::string crash = folder_.File("sub/dir/Vostrel-crash.log");
  ASSERT_EQ(platform::EngineToNative(GetCrashLogPath()).value_or(""), crash);
  struct Case {
    const char* what;
    const char* log;  // what is under the log's name: its text, "" none, nullptr a FIFO
    bool kept;
    const char* crash_after;
  } cases[] = {
      {"a log", "the crashed run\r\n", true, "the crashed run\r\n"},
      {"no log", "", false, "an older crash\r\n"},
      {"a FIFO", nullptr, false, "an older crash\r\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder_.File("sub"));
    platform::MakeParentFolders(path_);
    ScratchFolder::Write(crash, "an older crash\r\n");
    if (!c.log)
      ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    else if (*c.log)
      ScratchFolder::Write(path_, c.log);
    ResetLogFirstWrite();
    HoldLogUntilCreated();
    EXPECT_EQ(KeepLogOfUncleanEnd(), c.kept) << c.what;
    EXPECT_EQ(ScratchFolder::Read(crash), c.crash_after) << c.what;
    if (!c.log) {
      struct stat st {};
      EXPECT_TRUE(::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << c.what;
      continue;
    }
    ASSERT_TRUE(CreateLogFile()) << c.what;
    LogPrint("the new run");
    const std::string kept_line =
        "log: the log of the last run, which did not end normally, is kept as \"" + std::string(GetCrashLogPath()) + "\"\r\n";
    EXPECT_EQ(Contents(), (c.kept ? kept_line : "") + "the new run\r\n") << c.what;
  }
  ResetLogFirstWrite();  // no lines held for the tests after this one
}

TEST_F(LogTest, UnwritableLogDropsLinesQuietly) {
  SetLogPath(folder_.File("missing-folder-is-a-file/x.log").c_str());
  ScratchFolder::Write(folder_.File("missing-folder-is-a-file"), "plain file");
  LogPrint("goes nowhere");  // must not crash or throw
  SUCCEED();
}

}  // namespace

// A keeper takes its thread's lines whether they come formatted or as text written whole (a
// script's print), in order; they are written when given back, and another thread's lines
// are not kept.
TEST_F(LogTest, AKeeperKeepsItsThreadsLinesFormattedOrWrittenWhole) {
  std::vector<std::string> lines;
  {
    LogLinesKept kept;
    LogPrint("formatted %d", 1);
    LogWrite("written whole\r\n");
    std::thread([] { LogPrint("another thread"); }).join();
    lines = kept.Take();
  }
  ASSERT_EQ(lines, (std::vector<std::string>{"formatted 1\r\n", "written whole\r\n"}));
  EXPECT_EQ(Contents(), "another thread\r\n");
  LogKeptLines(lines);
  EXPECT_EQ(Contents(), "another thread\r\nformatted 1\r\nwritten whole\r\n");
}
