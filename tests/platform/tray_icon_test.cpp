// The tray icon on a display without a tray host: no session bus at all, and a session bus
// of the test's own on which no host watches for items. Either way no icon is added, so the
// disguise falls back instead of hiding the game where nothing could bring it back.
// Skipped where Xvfb or dbus-daemon is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop.h"
#include "platform/dialogs/gtk_test_display.h"
#include "core/scratch_folder.h"
#include "platform/shell/tray_icon.h"
#include "platform/shell/tray_icon_indicator.h"

namespace {

class SavedEnvironment {
 public:
  explicit SavedEnvironment(std::vector<std::string> names) {
    for (auto& name : names) {
      const char* value = std::getenv(name.c_str());
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~SavedEnvironment() {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(TrayIcon, NoIconWithoutATrayHost) {
  if (!Installed("Xvfb") || !Installed("dbus-daemon")) GTEST_SKIP() << "Xvfb or dbus-daemon is not installed";
  ScratchFolder scratch;
  const std::string display = GtkTestDisplay();
  ASSERT_FALSE(display.empty()) << "the X server did not start";
  SavedEnvironment saved({"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
  setenv("DISPLAY", display.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  platform::TrayIconRequest request;
  request.tip = "Vostrel";
  EXPECT_EQ(platform::AddIndicatorTrayIcon(request), nullptr);  // no session bus

  const std::string address_file = (scratch.path() / "bus.txt").string();
  const std::string pid_file = (scratch.path() / "bus.pid").string();
  std::system(("dbus-daemon --session --fork --print-address=3 --print-pid=4 3>" + address_file + " 4>" +
               pid_file + " </dev/null >/dev/null 2>&1")
                  .c_str());
  ASSERT_TRUE(WaitForText(address_file, "\n", 20)) << "the session bus did not start";
  std::string address = ScratchFolder::Read(address_file);
  address.resize(address.find('\n'));
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  EXPECT_EQ(platform::AddIndicatorTrayIcon(request), nullptr);  // a bus, but no host on it
  const int pid = std::atoi(ScratchFolder::Read(pid_file).c_str());
  if (pid > 0) std::system(("kill " + std::to_string(pid)).c_str());
}

}  // namespace
