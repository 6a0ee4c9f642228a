// The tray icon as a status-notifier item (libayatana-appindicator3, opened at run time):
// the desktop's tray host shows the icon and its menu. Null when the library is missing or
// no host watches for items on the session bus.
#pragma once

#include "platform/shell/tray_icon.h"

namespace platform {
std::unique_ptr<TrayIcon> AddIndicatorTrayIcon(const TrayIconRequest& request);
}  // namespace platform
