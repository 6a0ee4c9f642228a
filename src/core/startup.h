// The program's start-up, message loop and shut-down.
#pragma once

int RunProgram(int argc, char** argv);
