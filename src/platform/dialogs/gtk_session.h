// GTK is started once, on the main thread, the first time a dialog needs it.
#pragma once

namespace platform {
// False when GTK cannot open the display.
bool EnsureGtk();
}  // namespace platform
