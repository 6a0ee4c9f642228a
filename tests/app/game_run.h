// Runs the real program headless with private config, data and runtime folders under a
// home folder, and reads back what the run left there.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/scratch_folder.h"

struct GameRun {
  std::filesystem::path home;
  std::string env;  // extra "NAME=value " words before the program

  std::string Program() const { return std::string(VOSTREL_BINARY_DIR) + "/bin/vostrel"; }
  std::string LogPath() const { return (home / "data/PellumorWorks/Vostrel/Vostrel.log").string(); }
  std::string Log() const { return ScratchFolder::Read(LogPath()); }
  std::string ErrPath() const { return (home / "stderr.txt").string(); }
  std::string Err() const { return ScratchFolder::Read(ErrPath()); }

  // The shell command of one run (stdout dropped, stderr kept in stderr.txt).
  std::string Command(const std::string& args) const {
    std::filesystem::create_directories(home / "run");
    return "XDG_RUNTIME_DIR=" + (home / "run").string() + " XDG_CONFIG_HOME=" + (home / "config").string() +
           " XDG_DATA_HOME=" + (home / "data").string() +
           " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 " + env + Program() + " " +
           args + " >/dev/null 2>" + ErrPath();
  }
  // The exit status, or -1 when the program did not exit by itself.
  int Run(const std::string& args) const {
    int status = std::system(Command(args).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};
