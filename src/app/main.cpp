// Program entry: hands the command line to the start-up sequence.
#include "app/engine_services.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
