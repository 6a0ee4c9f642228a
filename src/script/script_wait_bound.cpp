#include "script/script_wait_bound.h"

#include "core/log.h"

double BoundedScriptWait(const char* call, double seconds) {
  if (!(seconds > kLongestScriptWait)) return seconds;
  LogPrint("%s: a wait of %g seconds would hold the script for good; it ends after %g seconds", call, seconds,
           kLongestScriptWait);
  return kLongestScriptWait;
}
