// The notification-area ("tray") icon. It reports to its owner window as posted messages:
// the callback message with lParam WM_LBUTTONUP or WM_RBUTTONUP for clicks the owner
// answers itself, with lParam WM_COMMAND (wParam = the item's id) for an item chosen in
// the menu the tray host shows for the icon, and with lParam WM_DESTROY when the desktop's
// tray host goes away. The desktop's status-notifier host shows it, or else a tray manager
// on the X display embeds it; where neither exists no icon can be added.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/menu/menu.h"
#include "platform/video/window_icon.h"
#include "platform/win_types.h"

namespace platform {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
};

struct TrayIconRequest {
  HWND owner = nullptr;
  UINT callback_message = 0;
  std::string tip;  // CP932
  HICON icon = nullptr;
  HMENU menu = nullptr;  // the items of the host's menu (read when the icon is added)
};

// Null when no tray host can show the icon.
std::unique_ptr<TrayIcon> AddTrayIcon(const TrayIconRequest& request);

using TrayIconFactory = std::function<std::unique_ptr<TrayIcon>(const TrayIconRequest&)>;
// Replaces how icons are added (null restores the default); returns the previous.
TrayIconFactory SetTrayIconFactory(TrayIconFactory factory);

}  // namespace platform
