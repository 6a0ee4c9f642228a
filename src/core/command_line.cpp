/*
 * Reads the program's arguments from left to right into a CommandLine and holds the usage text and
 * the shared instance. A bad argument is reported through the `error` text of the result, not by
 * printing or exiting, so a caller has to look at it before using the other fields. An option
 * given twice keeps its last value.
 */
#include "core/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Takes the following argument and moves `i` past it, so the loop does not read it as an
    // option. It is taken even if it starts with a dash: "--data --help" makes "--help" the
    // folder.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        cl.error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      cl.help = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      cl.version = true;
    } else if (std::strcmp(arg, "--data") == 0) {
      if (const char* v = value("--data")) cl.data_dir = v;
    } else if (std::strcmp(arg, "--capture") == 0) {
      if (const char* v = value("--capture")) cl.capture = v;
    } else if (std::strcmp(arg, "--dialog-capture") == 0) {
      if (const char* v = value("--dialog-capture")) cl.dialog_capture = v;
    } else if (std::strcmp(arg, "--frame-times") == 0) {
      if (const char* v = value("--frame-times")) cl.frame_times = v;
    } else if (std::strcmp(arg, "--input") == 0) {
      if (const char* v = value("--input")) cl.input = v;
    } else if (std::strcmp(arg, "--fill-near-pictures") == 0 || std::strcmp(arg, "--frames") == 0) {
      // A count of frames, 0 or more.
      if (const char* v = value(arg)) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise be taken for this number's.
        errno = 0;
        const long n = std::strtol(v, &end, 10);
        // strtol skips leading blanks and stops at the first character it cannot use, so " 5",
        // "12x" and an empty text are refused here. A number too big for a long still counts as
        // whole and gets the "too large" message.
        const bool whole = end != v && !*end && !std::isspace(static_cast<unsigned char>(*v));
        if (whole && n >= 0 && (errno == ERANGE || n > kMaxFrameCount))
          cl.error = std::string(arg) + " " + v + " is too large (at most " + std::to_string(kMaxFrameCount) + ")";
        else if (errno || !whole || n < 0)
          cl.error = std::string(arg) + " needs a whole number of 0 or more, not \"" + v + "\"";
        else
          (std::strcmp(arg, "--frames") == 0 ? cl.frames : cl.fill_near_pictures) = n;
      }
    } else {
      cl.error = std::string("unknown option ") + arg;
    }
    // The first error ends the parse, so a later argument cannot replace its text; what was read
    // before it stays set.
    if (!cl.error.empty()) break;
  }
  return cl;
}

const char* CommandLineUsage() {
  return "usage: vostrel [--data DIR] [--frames N] [--capture FILE.png] [--dialog-capture FILE.png] [--input FILE] [--frame-times FILE] [--fill-near-pictures N] [--help] [--version]\n"
         "  --data DIR          folder of the *.pak archives and loose files (default: the program's folder)\n"
         "  --frames N          shut down normally after N frame ticks\n"
         "  --capture FILE.png  write the last presented frame as PNG at shut-down\n"
         "  --dialog-capture FILE.png\n"
         "                      write the first settings dialog shown on the screen as PNG\n"
         "  --input FILE        play the timed key, mouse and pad events of FILE\n"
         "  --frame-times FILE  write each frame tick's main-thread time to FILE (benchmarks)\n"
         "  --fill-near-pictures N\n"
         "                      fill the pixels of only the N frames before each picture the run\n"
         "                      takes (the --capture frame, PrintScreen in --input); the others are\n"
         "                      drawn without pixels (automated runs that look only at those)\n"
         "  --help              show this text\n"
         "  --version           show the version\n";
}

// One object for the whole program, created with its defaults on the first call. ParseCommandLine
// returns a separate object and does not fill this one; a caller must assign to the reference.
CommandLine& CurrentCommandLine() {
  static CommandLine cl;
  return cl;
}
