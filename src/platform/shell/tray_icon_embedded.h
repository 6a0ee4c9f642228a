// The tray icon through the older tray protocol, where the desktop's panel embeds a small
// window of the program (a tray manager on the X display): for desktops whose panel has no
// status-notifier host. Null when no tray manager takes the icon.
#pragma once

#include "platform/shell/tray_icon.h"

namespace platform {
std::unique_ptr<TrayIcon> AddEmbeddedTrayIcon(const TrayIconRequest& request);
}  // namespace platform
