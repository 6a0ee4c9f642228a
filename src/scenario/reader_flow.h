// The reader's side of a scenario frame: cancel, advance, typing, hiding the windows, and
// the waits that decide whether the script is resumed this frame.
#pragma once

#include <cstdint>

class CScriptProcess;

// Cancel input, the pad latch, the advance input, the typed text, the hide toggle, the
// curtain and the mode locks, in that order.
void HandleReaderInput(double step, CScriptProcess* process);
// Whether the timed, deadline and page waits let the script run on this frame of `step`
// seconds (they count down here).
bool WaitsAllowResume(double step);
// Ends the page wait as an advance does once all text is shown.
void EndPageByReader();
