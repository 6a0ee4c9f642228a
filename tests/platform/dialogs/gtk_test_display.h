// The X display the GTK tests show their windows on. GTK opens its display once a process
// and keeps it, and a display that goes away under it ends the process at GTK's next look at
// it; so the first GTK test of a process starts an X server that lives until the test
// program ends, and every GTK test uses the display GTK is on, whichever test started it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/desktop.h"
#include "platform/dialogs/gtk_session.h"

namespace gtk_test_display {

struct ProcessDesktop {
  ProcessDesktop()
      : home(std::filesystem::path(VOSTREL_BINARY_DIR) / "test-scratch" / ("gtk-desktop." + std::to_string(::getpid()))) {
    desktop.emplace(home, false);
  }
  ~ProcessDesktop() {
    desktop.reset();  // ends the X server, whose process number is kept in the folder
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  std::filesystem::path home;
  std::optional<Desktop> desktop;
};

}  // namespace gtk_test_display

// Empty when no X server could be started.
inline std::string GtkTestDisplay() {
  if (!platform::GtkDisplayName().empty()) return platform::GtkDisplayName();
  static gtk_test_display::ProcessDesktop own;
  return own.desktop->Ready() ? own.desktop->Display() : std::string();
}
