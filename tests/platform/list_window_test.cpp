// The modeless list window of the developer aids, where a display exists (skipped without).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dialogs/list_window.h"

namespace {

TEST(ListWindow, ShowsRowsRewritesCellsAndCloses) {
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  auto window = platform::ListWindow::Create("Value List", {{"No.", 0}, {"Name", 120}, {"Dec", 40}}, 300, 200);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsOpen());
  window->SetRows({{"0", "Result", "1"}, {"1", "Code"}});
  window->SetCell(1, 2, "7");
  window->SetCell(5, 2, "ignored");  // no such row
  window->SetCell(0, 9, "ignored");  // no such column
  window->Pump();
  EXPECT_TRUE(window->IsOpen());
  window.reset();
}

}  // namespace
