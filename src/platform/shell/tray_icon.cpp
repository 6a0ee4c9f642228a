#include "platform/shell/tray_icon.h"

#include <utility>

#include "platform/shell/tray_icon_embedded.h"
#include "platform/shell/tray_icon_indicator.h"
#include "platform/video/window.h"

namespace platform {
namespace {

TrayIconFactory& Factory() {
  static TrayIconFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<TrayIcon> AddTrayIcon(const TrayIconRequest& request) {
  if (Factory()) return Factory()(request);
  if (!HasInteractiveDisplay()) return nullptr;
  // The status-notifier host first; desktops without one may still have a tray manager.
  if (auto icon = AddIndicatorTrayIcon(request)) return icon;
  return AddEmbeddedTrayIcon(request);
}

TrayIconFactory SetTrayIconFactory(TrayIconFactory factory) { return std::exchange(Factory(), std::move(factory)); }

}  // namespace platform
