// Runs the real program the way automated runs do and checks what it leaves behind.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"

extern char** environ;

namespace {

// The run's settings, log and single-instance lock stay in private folders, out of the
// user's own and out of the test process's runtime folder (an in-process start-up test may
// hold the lock there).
// Its exit status; `err` gets what it wrote to stderr.
int RunProgramWith(const std::string& args, const std::filesystem::path& folder, std::string* err = nullptr) {
  GameRun run;
  run.home = folder;
  const int status = run.Run(args);
  if (err) *err = run.Err();
  return status;
}

TEST(ProgramRun, FramesAndCaptureWriteTheOpeningFrame) {
  ScratchFolder scratch;
  const auto& dir = scratch.path();
  auto png = (dir / "out.png").string();
  std::filesystem::remove(png);
  std::string err;
  const auto times = dir / "times.txt";
  ASSERT_EQ(RunProgramWith("--frames 60 --capture " + png + " --frame-times " + times.string(), dir, &err), 0) << err;
  // The frame-times file has a line for each tick, in order: its wall and CPU times, the
  // moment it ended, its draws (the opening's among them), its scene (the opening's script),
  // the process's peak memory so far and the GL programs it built.
  std::ifstream lines(times);
  std::string header;
  std::getline(lines, header);
  EXPECT_EQ(header.rfind("# tick", 0), 0u) << header;
  long tick = 0, count = 0, draws = 0, drawn = 0, peak = 0, previous_peak = 0, programs = -1, built = 0;
  double wall = 0, cpu = 0, end = 0, previous_end = 0;
  std::string scene, last_scene, text;
  while (std::getline(lines, text)) {
    programs = -1;
    ASSERT_TRUE(std::istringstream(text) >> tick >> wall >> cpu >> end >> draws >> scene >> peak >> programs) << text;
    // The GL programs the tick built (the opening's first picture builds some).
    EXPECT_GE(programs, 0) << text;
    built += programs;
    ++count;
    last_scene = scene;
    EXPECT_EQ(tick, count);
    EXPECT_GE(wall, 0.0);
    EXPECT_GE(cpu, 0.0);
    EXPECT_GE(end, previous_end);
    previous_end = end;
    drawn += draws;
    // The process's peak resident memory so far (kilobytes): a running game holds tens of
    // megabytes, and a peak never falls.
    EXPECT_GT(peak, 10'000);
    EXPECT_GE(peak, previous_peak);
    previous_peak = peak;
  }
  EXPECT_EQ(count, 60);
  EXPECT_GT(drawn, 0);
  EXPECT_GT(built, 0);
  EXPECT_EQ(last_scene, "Script");
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(png, &w, &h, &pixels));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 576);
  // Every pixel is opaque, and the top rows show the opening's evening sky (more blue than
  // red) over the whole width, not the black of an empty scenario.
  std::size_t opaque = 0, sky = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) opaque += (pixels[i] >> 24) == 0xFF;
  for (std::size_t i = 0; i < std::size_t{1024} * 20; ++i) {
    const std::uint32_t p = pixels[i];
    sky += (p & 0xFF) > ((p >> 16) & 0xFF) && (p & 0xFF) > 0x40;
  }
  EXPECT_EQ(opaque, pixels.size());
  EXPECT_GT(sky, std::size_t{1024} * 20 * 9 / 10);
}

TEST(ProgramRun, CommandLineAnswers) {
  ScratchFolder scratch;
  EXPECT_EQ(RunProgramWith("--help", scratch.path()), 0);
  EXPECT_EQ(RunProgramWith("--version", scratch.path()), 0);
  EXPECT_NE(RunProgramWith("--frames nope", scratch.path()), 0);
  std::string err;
  EXPECT_EQ(RunProgramWith("--frames 1 --frame-times " + (scratch.path() / "no/such/times.txt").string(),
                           scratch.path(), &err),
            2);
  EXPECT_NE(err.find("--frame-times"), std::string::npos) << err;
  // The switch of the processes the game starts to draw ahead, given by hand: refused.
  EXPECT_EQ(RunProgramWith("--draw-states-ahead 1 0 1", scratch.path(), &err), 2);
  EXPECT_NE(err.find("started by the game itself"), std::string::npos) << err;
}

// A bad option is said in one line on stderr that tells what is wrong with it (and nothing of
// the log comes before it), with status 2; a picture whose place turns out unwritable only when
// it is written is said the same way, with the system's reason, and the run ends with status 1.
TEST(ProgramRun, ABadOptionSaysWhatIsWrongWithIt) {
  ScratchFolder scratch;
  const std::string dir = scratch.path().string();
  std::filesystem::create_directories(scratch.path() / "folder");
  ScratchFolder::Write(dir + "/file.pak", "not a folder");
  ::mkfifo((dir + "/fifo.png").c_str(), 0600);
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string args;
    std::string said;
    int status = 2;  // a place found unwritable only as the picture is written: 1, after the run
  } cases[] = {
      {"--data " + dir + "/file.pak",
       "--data " + dir + "/file.pak: not a folder (the folder that holds the game's *.pak archives)"},
      {"--data " + dir + "/missing", "--data " + dir + "/missing: no such folder"},
      {"--frames 99999999999999999999", "--frames 99999999999999999999 is too large (at most 2147483647)"},
      {"--frames nope", "--frames needs a whole number of 0 or more, not \"nope\""},
      {"--frames", "--frames needs a value"},
      {"--bogus", "unknown option --bogus"},
      {"--frames 1 --input " + dir + "/folder",
       "--input: cannot read \"" + dir + "/folder\": it is a folder, not a file"},
      {"--frames 1 --input " + dir + "/missing.txt",
       "--input: cannot read \"" + dir + "/missing.txt\": No such file or directory"},
      {"--frames 1 --frame-times " + dir + "/no/such/times.txt",
       "--frame-times: cannot write \"" + dir + "/no/such/times.txt\": No such file or directory"},
      {"--frames 1 --capture " + dir + "/no/such/last.png",
       "--capture: cannot write \"" + dir + "/no/such/last.png\": No such file or directory"},
      {"--frames 1 --capture " + dir + "/folder", "--capture: cannot write \"" + dir + "/folder\": it is a folder"},
      {"--frames 1 --dialog-capture " + dir + "/file.pak/dialog.png",
       "--dialog-capture: cannot write \"" + dir + "/file.pak/dialog.png\": Not a directory"},
      // The picture is never written into a FIFO (nor waited on), and a folder that takes no
      // file (root may write into any folder, so only the write finds that out) fails the run.
      {"--frames 1 --capture " + dir + "/fifo.png",
       "--capture: cannot write \"" + dir + "/fifo.png\": not a regular file", 1},
      {"--frames 1 --capture /proc/x.png",
       std::string("--capture: cannot write \"/proc/x.png\": ") +
           (root ? "No such file or directory" : "Permission denied"),
       root ? 1 : 2},
      {"--frames 1 --capture /sys/x.png", "--capture: cannot write \"/sys/x.png\": Permission denied", root ? 1 : 2},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(RunProgramWith(c.args, scratch.path(), &err), c.status) << c.args;
    EXPECT_EQ(err.substr(0, err.find('\n')).rfind("vostrel: " + c.said, 0), 0u) << c.args << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args << ": " << err;
  }
}

// Where the sound library (ALSA) finds no device, its own reports of that go to the game's
// log, not to the player's terminal: a run that does its job prints nothing there. (An
// empty ALSA configuration stands in for a machine without a sound card.)
TEST(ProgramRun, TheSoundLibrarysReportsGoToTheLog) {
  if (!::dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD) && !::dlopen("libasound.so.2", RTLD_NOW))
    GTEST_SKIP() << "ALSA is not installed";
  ScratchFolder scratch;
  const std::string config = (scratch.path() / "alsa.conf").string();
  ScratchFolder::Write(config, "");
  GameRun run{scratch.path() / "run", "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + config + " "};
  ASSERT_EQ(run.Run("--frames 5"), 0) << run.Report();
  EXPECT_EQ(run.Err(), "");
  EXPECT_NE(run.Log().find("sound: ALSA pcm.c:"), std::string::npos) << run.Report();
}

// The processes the game starts to draw its journal's states ahead, run as the game runs them:
// handed the journal on descriptor 3, the game's process id and a share. The build's journal
// (its third share) leaves its programs in the program cache and the driver's code in the
// driver's disk cache and ends with status 0; a damaged journal draws nothing and says so by
// its status, so that its states are not taken as drawn. The driver's code is kept under the
// keys a later run looks for: a second process drawing the same share, finding every state's
// code in the cache, builds none (the rasteriser's key of a program's later states follows
// whether the code of its first one was built in the process or found in the cache, and a
// player's warm run would build them again in its frames).
TEST(ProgramRun, TheProcessDrawingAheadDrawsItsShareOfAJournalAndRefusesADamagedOne) {
  std::vector<char> journal;
  {
    std::ifstream in(std::string(VOSTREL_BINARY_DIR) + "/bin/draw-states", std::ios::binary);
    journal.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (journal.size() < 64) GTEST_SKIP() << "this build has no journal of draw states";
  ScratchFolder scratch;
  // One process drawing ahead the first `bytes` of the journal with its caches in `cache`: its
  // exit status (-1 when it had to be stopped).
  const auto draw_ahead = [&](const std::filesystem::path& cache, std::size_t bytes) {
    // The environment of the test with these set (the cache folders its own).
    const std::vector<std::string> set = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                          "LIBGL_ALWAYS_SOFTWARE=1",   "LP_NUM_THREADS=0",
                                          "XDG_CACHE_HOME=" + cache.string(),
                                          "MESA_SHADER_CACHE_DIR=" + (cache / "mesa").string()};
    std::vector<std::string> env = set;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool named = false;
      for (const std::string& own : set)
        named = named || entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
      if (!named) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {std::string(VOSTREL_BINARY_DIR) + "/bin/vostrel", "--draw-states-ahead",
                                     std::to_string(::getpid()), "2", "3"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int fd = ::memfd_create("journal", 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, journal.data(), bytes), static_cast<ssize_t>(bytes));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 3);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fd);
    EXPECT_EQ(spawned, 0);
    if (spawned) return -1;
    int status = -1;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > limit) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the process drawing ahead did not end";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto files_in = [](const std::filesystem::path& folder) {
    std::size_t files = 0;
    if (std::filesystem::exists(folder))
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) files += entry.is_regular_file();
    return files;
  };
  struct Case {
    const char* name;
    std::size_t bytes;
    int status;
  };
  for (const Case& c : {Case{"whole", journal.size(), 0}, Case{"damaged", journal.size() / 2, 1}}) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path cache = scratch.path() / c.name;
    std::filesystem::create_directories(cache);
    EXPECT_EQ(draw_ahead(cache, c.bytes), c.status);
    const std::filesystem::path programs = cache / "PellumorWorks/Vostrel/programs";
    std::size_t binaries = 0;
    if (std::filesystem::exists(programs))
      for (const auto& entry : std::filesystem::directory_iterator(programs))
        binaries += entry.path().extension() == ".bin";
    EXPECT_EQ(binaries > 0, c.status == 0) << "programs left in the program cache";
    EXPECT_FALSE(std::filesystem::exists(programs / "draw-states")) << "it keeps no journal of its own";
    if (c.status != 0) continue;
    const std::size_t built = files_in(cache / "mesa");
    EXPECT_GT(built, 0u) << "the driver's code in its disk cache";
    EXPECT_EQ(draw_ahead(cache, c.bytes), 0);
    EXPECT_EQ(files_in(cache / "mesa"), built) << "a second process drawing the same states built code again";
  }
}

}  // namespace
