// Why a start cannot run the game's scripts, in the words of the log, the terminal and the
// player's box.
#pragma once

#include <string>

struct StartFailureReason {
  std::string text;  // English: the log's line, or the terminal's
  std::string box;   // CP932: the player's box, below its first line ("ゲームを起動できません。")
};

// The start script (the engine path `start`) cannot run: the game data (no archives and no
// loose scripts, an empty, damaged or odd archive; named alone: the scripts are only what it
// took with it), "_global" (`global_error`: its load's kind and message, empty when it loaded
// or is missing), a start script the data lacks, or the start script's own error
// (`start_error`). `native`: files named by their real paths (the terminal, the box) instead of
// the engine's (the log).
StartFailureReason StartScriptFailure(const std::string& start, const std::string& global_error,
                                      const std::string& start_error, bool native);
