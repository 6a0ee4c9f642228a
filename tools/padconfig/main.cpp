// vostrel-padconfig [WINDOW]: the key customisation. Shows the dialog that gives each of the
// game's input functions an extra key and a game-pad button, and writes the tables the game
// reads into the player's settings. WINDOW is the window of the dialog that started it (the
// game's start-up dialog passes it; it is not needed here).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/tool_options.h"
#include "frontend/dialogs/key_customisation.h"
#include "platform/dialogs/tabbed_dialog.h"

namespace {
constexpr const char* kUsage =
    "usage: vostrel-padconfig [--dialog-capture FILE.png] [WINDOW]\n"
    "  Shows the key customisation: an extra key and a game-pad button for each of the\n"
    "  game's input functions, written to the player's settings when OK closes it.\n"
    "  --dialog-capture FILE.png  writes a picture of the dialog once it shows\n";
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const int answered = tool_options::Answer("vostrel-padconfig", kUsage, args); answered >= 0) return answered;
  std::size_t at = 0;
  if (args.size() >= 2 && args[0] == "--dialog-capture") {
    platform::SetDialogCapturePath(args[1]);
    at = 2;
  }
  // The window of the dialog that started it, a number; nothing else is accepted.
  if (args.size() > at + 1) return tool_options::Unknown("vostrel-padconfig", "argument", args[at + 1], kUsage);
  if (args.size() == at + 1 && (args[at].empty() || args[at].find_first_not_of("0123456789") != std::string::npos))
    return tool_options::Unknown(
        "vostrel-padconfig", !args[at].empty() && args[at][0] == '-' ? "option" : "argument", args[at], kUsage);
  const int code = RunKeyCustomisation();
  // The dialog's picture asked for is the run's job as the dialog is.
  if (const std::string why = platform::DialogCaptureFailure(); !why.empty()) {
    std::fprintf(stderr, "vostrel-padconfig: --dialog-capture: cannot write \"%s\": %s\n", args[1].c_str(), why.c_str());
    return code ? code : 1;
  }
  return code;
}
