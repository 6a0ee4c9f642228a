// The GTK view of a one-page dialog on an X server of the test's own: the page's timer runs,
// its progress bar follows the page, its icon shows, and the page ends the dialog by itself (as a download's
// dialog does when its worker is done). Skipped where Xvfb is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/desktop.h"
#include "gtk_test_display.h"
#include "core/scratch_folder.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/dialogs/tabbed_dialog_gtk.h"

namespace {

using namespace platform;

struct Ticker : DialogPageProc {
  int* ticks;
  explicit Ticker(int* t) : ticks(t) {}
  std::vector<ControlSpec> Layout() const override {
    return {{1, ControlKind::kLabel, "working"}, {2, ControlKind::kProgress, "", 1}, {3, ControlKind::kButton, "x", 2},
            {4, ControlKind::kIcon, "", 0, 1}};
  }
  void OnInit(DialogPage& page) override {
    static const std::uint32_t pixels[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0x00000000u};
    static HICON icon = CreateIconFromPixels(2, 2, pixels);
    page.SetIcon(4, icon);
    page.SetRange(2, 0, 1000);
    page.SetTimer(1);
  }
  bool OnCommand(DialogPage&, int, int) override { return true; }
  void OnScroll(DialogPage&, int, int) override {}
  void OnTimer(DialogPage& page, int) override {
    page.SetPosition(2, ++*ticks * 100);
    if (*ticks == 5) page.SetIcon(4, nullptr);  // the view shows none now
    if (*ticks == 10) page.EndDialog(3);
  }
  void OnDestroy(DialogPage&) override {}
};

TEST(TabbedDialogGtk, APageWithAProgressBarEndsItsDialogFromItsTimer) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  const std::string display = GtkTestDisplay();
  ASSERT_FALSE(display.empty()) << "the X server did not start";
  const char* saved = std::getenv("DISPLAY");
  const std::optional<std::string> savedDisplay = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("DISPLAY", display.c_str(), 1);

  int ticks = 0;
  TabbedDialog dialog;
  dialog.caption = "progress";
  dialog.tabs = {""};
  dialog.hide_tabs = true;
  dialog.cancel_id = 3;
  dialog.make_page = [&](int) -> std::unique_ptr<DialogPageProc> { return std::make_unique<Ticker>(&ticks); };
  TabbedDialogSession session(dialog);
  const bool shown = ShowTabbedDialogGtk(session);

  if (savedDisplay)
    setenv("DISPLAY", savedDisplay->c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_TRUE(shown) << "GTK did not start on the test's display";
  EXPECT_EQ(ticks, 10);
  EXPECT_TRUE(session.Closed());
  EXPECT_EQ(session.Result(), 3);
}

}  // namespace
