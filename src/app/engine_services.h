// The program: parses the command line and runs start-up, the loop and shut-down with the
// engine's own services.
#pragma once

// Returns the program's exit code.
int RunProgram(int argc, char** argv);
