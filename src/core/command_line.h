// The program's command line.
#pragma once

#include <string>

struct CommandLine {
  std::string data_dir;  // folder of the *.pak archives and loose files; empty = the executable's
  long frames = -1;      // shut down normally after this many frame ticks (-1: run until closed)
  std::string capture;   // PNG written from the last presented frame at shut-down
  std::string dialog_capture;  // PNG of the first settings dialog shown on a display
  std::string input;     // input script fed to the devices (automated runs)
  std::string frame_times;  // per-frame main-thread times written here (benchmarks)
  // Fill the pixels of only this many frames before each picture the run takes (the --capture
  // frame, PrintScreen in the --input script); -1: every frame.
  long fill_near_pictures = -1;
  bool help = false;
  bool version = false;
  std::string error;     // non-empty when the command line is malformed
};

// The largest frame count an option takes: a year and more of frames at 60 a second, and
// small enough that a count added to the frames run so far never overflows.
inline constexpr long kMaxFrameCount = 2147483647;

CommandLine ParseCommandLine(int argc, char** argv);
const char* CommandLineUsage();

// The command line of this run (set by start-up).
CommandLine& CurrentCommandLine();
