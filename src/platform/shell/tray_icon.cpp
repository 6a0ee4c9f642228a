#include "platform/shell/tray_icon.h"

#include <utility>

namespace platform {
namespace {

TrayIconFactory& Factory() {
  static TrayIconFactory factory;
  return factory;
}

}  // namespace

// This build has no status-notifier client, so without an installed factory there is no
// tray host and the caller falls back.
std::unique_ptr<TrayIcon> AddTrayIcon(const TrayIconRequest& request) {
  if (Factory()) return Factory()(request);
  return nullptr;
}

TrayIconFactory SetTrayIconFactory(TrayIconFactory factory) { return std::exchange(Factory(), std::move(factory)); }

}  // namespace platform
