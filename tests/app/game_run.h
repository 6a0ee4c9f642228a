// Runs the real program headless with private config, data and runtime folders under a
// home folder, and reads back what the run left there.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_convert.h"

// The demo opens at its title screen. A run of the demo (the built one, or a game folder
// whose start script opens the title too) gets the title's click in front of its input and
// every frame of its input and its frame count moved by kTitleFrames, so that what follows
// the title happens at the frames the run was written for.
// The click: the pointer enters in the middle of the picture, goes up onto the first button
// ("はじめから", 392-632 x 190-230), clicks it and goes back to the middle, where a run's own
// first move starts from. The opening then starts 30 frames late: the battles' input is timed
// against their animations, which shorter shifts put out of step.
inline constexpr int kTitleFrames = 30;
inline constexpr const char* kTitleClick[] = {
    "26 mouse move 0 -78", "27 mouse left down", "28 mouse left up", "29 mouse move 0 78",
};

// The arguments of a demo run with the title in front (other runs' unchanged); a shifted
// input file is written into `folder`.
inline std::string WithTitleClick(const std::string& args, const std::filesystem::path& folder) {
  std::istringstream in(args);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  bool frames = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--data") {
      // A probe game of its own starts elsewhere.
      std::ifstream start(std::filesystem::path(i + 1 < words.size() ? words[i + 1] : "") / "script" / "start.scb");
      const std::string text((std::istreambuf_iterator<char>(start)), std::istreambuf_iterator<char>());
      if (text.find("call(\"title\", \"main\")") == std::string::npos) return args;
    }
    frames = frames || words[i] == "--frames";
  }
  if (!frames) return args;
  std::string given;
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == "--input") given = words[i + 1];
  if (!given.empty() && !std::filesystem::exists(given)) return args;
  std::filesystem::create_directories(folder);
  const std::filesystem::path shifted = folder / "input-after-title.txt";
  {
    std::ofstream out(shifted);
    for (const char* line : kTitleClick) out << line << "\n";
    std::ifstream original(given);
    for (std::string line; !given.empty() && std::getline(original, line);) {
      char* rest = nullptr;
      const long frame = std::strtol(line.c_str(), &rest, 10);
      if (rest == line.c_str())
        out << line << "\n";  // not a timed line: left to the program's own check
      else
        out << frame + kTitleFrames << rest << "\n";
    }
  }
  std::string result;
  bool inputSeen = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string w = words[i];
    if (i > 0 && words[i - 1] == "--frames") {
      char* end = nullptr;
      const long n = std::strtol(w.c_str(), &end, 10);
      if (end != w.c_str() && *end == '\0') w = std::to_string(n + kTitleFrames);
    }
    if (i > 0 && words[i - 1] == "--input") w = shifted.string(), inputSeen = true;
    result += (result.empty() ? "" : " ") + w;
  }
  if (!inputSeen) result += " --input " + shifted.string();
  return result;
}

struct GameRun {
  std::filesystem::path home;
  std::string env;  // extra "NAME=value " words before the program
  bool tile_threads = false;  // the software rasteriser draws on its tile threads, as for a player

  std::string Program() const { return std::string(VOSTREL_BINARY_DIR) + "/bin/vostrel"; }
  std::string LogPath() const { return (home / "data/PellumorWorks/Vostrel/Vostrel.log").string(); }
  std::string Log() const { return ScratchFolder::Read(LogPath()); }
  std::string ErrPath() const { return (home / "stderr.txt").string(); }
  std::string Err() const { return ScratchFolder::Read(ErrPath()); }
  std::string SettingsPath() const { return (home / "config/PellumorWorks/Vostrel/settings.cfg").string(); }

  // Writes the settings file with these lines (`"Name"=dword:...`) in its [main] section.
  void WriteSettings(const std::string& main_lines) const {
    std::filesystem::create_directories(home / "config/PellumorWorks/Vostrel");
    std::ofstream(SettingsPath()) << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n" << main_lines;
  }

  // What a failed run left to read: the program's stderr and the last lines of its log.
  std::string Report(int log_lines = 40) const {
    const std::string log = Log();
    std::size_t from = log.size();
    // The line ends before the tail's lines (the log's last line ends with one too).
    for (int n = 0; n <= log_lines && from > 0; ++n) {
      const std::size_t end = log.rfind('\n', from - 1);
      from = end == std::string::npos ? 0 : end;
    }
    if (from > 0) ++from;
    return "\n--- stderr of the run:\n" + Err() + "\n--- the last lines of its log (" + std::to_string(log.size()) +
           " bytes in all):\n" + log.substr(from);
  }

  // A run that hangs is stopped after four minutes, and killed should it not quit on the
  // stop (the game takes a stop as a request to quit, which a stuck loop never reads). The
  // limit goes before `env` so that it watches the game itself, not a shell around it.
  static constexpr const char* kTimeLimit = "timeout -k 10 240 env ";
  // The shell command of one run (stdout dropped, stderr kept in stderr.txt). Unless
  // `tile_threads`, the software rasteriser draws on the calling thread (LP_NUM_THREADS=0),
  // so the many runs side by side do not each start a thread per core; the captures are the
  // same either way (see FrameBasedRunsWithTileThreadsCaptureTheLastFrame).
  std::string Command(const std::string& args) const {
    std::filesystem::create_directories(home / "run");
    return "XDG_RUNTIME_DIR=" + (home / "run").string() + " XDG_CONFIG_HOME=" + (home / "config").string() +
           " XDG_DATA_HOME=" + (home / "data").string() +
           " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 " +
           (tile_threads ? "" : "LP_NUM_THREADS=0 ") + env + Program() + " " + WithTitleClick(args, home / "run") +
           " >/dev/null 2>" + ErrPath();
  }
  // The exit status, or -1 when the program did not exit by itself.
  int Run(const std::string& args) const {
    int status = std::system((kTimeLimit + Command(args)).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A run that must end by itself with status 0 (else the test fails with Report()); the log.
  std::string RunForLog(const std::string& args) const {
    const int status = Run(args);
    EXPECT_EQ(status, 0) << "vostrel " << args << Report();
    return Log();
  }
  // The status RunAll recorded.
  int Status() const {
    std::string text = ScratchFolder::Read((home / "status.txt").string());
    return text.empty() ? -1 : std::atoi(text.c_str());
  }
};

// Runs every (run, arguments) side by side, each stopped should it hang (kTimeLimit);
// each run's exit status is then its Status().
inline void RunAll(const std::vector<std::pair<GameRun, std::string>>& runs) {
  std::string all;
  for (const auto& [run, args] : runs) {
    std::filesystem::create_directories(run.home);
    const std::string script = (run.home / "run.sh").string();
    std::ofstream(script) << GameRun::kTimeLimit << run.Command(args) << "\necho $? >"
                          << (run.home / "status.txt").string() << "\n";
    all += "sh " + script + " & ";
  }
  std::system((all + "wait").c_str());
}

// A text as the log writes it (CP932).
inline std::string Cp932(const char16_t* text) { return WStringToMultiByte(text); }

// Each wanted line in the log, each after the one before; the first missing one ("" when
// all are there in that order).
inline std::string FirstMissing(const std::string& log, const std::vector<std::string>& wanted) {
  std::size_t at = 0;
  for (const std::string& line : wanted) {
    const std::size_t found = log.find(line, at);
    if (found == std::string::npos) return line;
    at = found + line.size();
  }
  return "";
}
