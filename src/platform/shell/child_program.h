// Programs the game starts and watches without waiting (the key customisation): started
// directly, no shell between, and reaped once they have ended.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts the program at the native path with the arguments; its id, or 0 when it could not
// be started (missing, not executable).
int StartProgram(const std::string& nativePath, const std::vector<std::string>& args);
// True once the program has ended (or the id is unknown); it is reaped then.
bool ProgramEnded(int id);

}  // namespace platform
