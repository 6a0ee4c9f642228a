#include "core/startup.h"

#include "core/log.h"

int RunProgram(int argc, char** argv) {
  LogPrint("start");
  return 0;
}
