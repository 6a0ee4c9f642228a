// Start and shutdown of the text engine that renders the font system's glyphs (GDI+ in
// the interfaces the graphics code is written for), and the names of its status codes.
#pragma once

namespace GDIPLUS {

// Starts the text engine under the GDI+ lock. True when this call started it; false when it
// was already running or could not start (logged with the status name).
bool Initialize();
// Shuts the text engine down under the same lock when it was started.
void Shutdown();
bool IsRunning();
// "Ok", "Generic Error", … for the status values 0 to 21; "Unknown Status" otherwise.
const char* GetStatusName(int status);

}  // namespace GDIPLUS
