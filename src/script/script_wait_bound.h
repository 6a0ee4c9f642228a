// The longest a script's own wait may last. A longer one (or one without end: a huge or
// infinite number of seconds) would hold the script, or what it waits on, for good; the
// call is named in the log and the wait ends after this.
#pragma once

constexpr double kLongestScriptWait = 3600.0;

// `seconds`, or kLongestScriptWait with a log line naming `call` when it is longer. NaN and
// the rest pass unchanged.
double BoundedScriptWait(const char* call, double seconds);
