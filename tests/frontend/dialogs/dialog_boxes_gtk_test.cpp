// Boxes and pages of the desktop dialogs as GTK shows them, on an X server of the test's own:
// a question a page asks is kept above its dialog (the dialog is its transient parent), and the
// settings dialog keeps its usual size on the voice page, whose many rows scroll. Skipped where
// Xvfb is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "app/desktop.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"
#include "frontend/dialogs/display_network_page.h"
#include "frontend/dialogs/startup_dialog.h"
#include "frontend/display_settings.h"
#include "frontend/online/account.h"
#include "frontend/online/login.h"
#include "graphics/d3d_application.h"
#include "platform/dialogs/gtk_test_display.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/dialogs/tabbed_dialog_gtk.h"

namespace {

using namespace platform;

using DialogBoxesGtkTest = DialogFixture;

// The start-up dialog's "クリア" asks its question in a box whose transient parent is the
// dialog: a click on the dialog cannot raise the dialog over the box.
TEST_F(DialogBoxesGtkTest, AQuestionOfTheStartupDialogIsKeptAboveIt) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(OnDisplay()) << "the X server did not start";
  g_Settings.ConnectNetwork = 1;  // the login buttons can be pressed

  TabbedDialog dialog;
  dialog.caption = "Vostrel";
  dialog.tabs = {Sjis("環境設定")};
  dialog.close_label = Sjis("ゲームを開始します");
  dialog.make_page = [](int) { return CreateStartupPage(1); };
  TabbedDialogSession session(dialog);
  std::vector<ShownMessageBox> boxes;
  SetShownMessageBoxObserver([&](const ShownMessageBox& box) {
    boxes.push_back(box);
    return IDNO;
  });
  int calls = 0;
  SetShownDialogObserver([&](const ShownDialog&) {
    if (++calls == 3) session.Page()->Click(kClearLoginButton);  // returns once the box was answered
    if (calls == 4 || calls > 600) session.Close(0);
  });
  const bool run = ShowTabbedDialogGtk(session);
  ASSERT_TRUE(run) << "GTK did not start on the test's display";
  ASSERT_EQ(boxes.size(), 1u) << calls;
  EXPECT_EQ(boxes[0].caption, "確認");
  EXPECT_EQ(boxes[0].text, "本当にクリアしても良いですか？");
  EXPECT_EQ(boxes[0].owner_title, "Vostrel");
  // A box of no dialog has no parent to stay above.
  SetShownMessageBoxObserver([&](const ShownMessageBox& box) {
    boxes.push_back(box);
    return IDOK;
  });
  // ShowMessageBox shows GTK's box only with a player: the test asks through a page.
  TabbedDialog other;
  other.caption = "other";
  other.tabs = {""};
  struct Asking : DialogPageProc {
    std::vector<ControlSpec> Layout() const override { return {{1, ControlKind::kButton, "ask"}}; }
    void OnInit(DialogPage&) override {}
    bool OnCommand(DialogPage&, int, int) override {
      MessageBoxA(nullptr, "lone", "caption", MB_OK);
      return true;
    }
    void OnScroll(DialogPage&, int, int) override {}
    void OnDestroy(DialogPage&) override {}
  };
  other.make_page = [](int) -> std::unique_ptr<DialogPageProc> { return std::make_unique<Asking>(); };
  TabbedDialogSession second(other);
  calls = 0;
  SetShownDialogObserver([&](const ShownDialog&) {
    if (++calls == 3) second.Page()->Click(1);
    if (calls == 4 || calls > 600) second.Close(0);
  });
  ASSERT_TRUE(ShowTabbedDialogGtk(second));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "lone");
  EXPECT_EQ(boxes[1].owner_title, "");
}

// The voice page has a row for each character: it scrolls inside the dialog's usual size
// rather than making the dialog as tall as the screen.
TEST_F(DialogBoxesGtkTest, TheVoicePageKeepsTheSettingsDialogAtItsUsualSize) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(OnDisplay()) << "the X server did not start";
  TabbedDialog dialog;
  dialog.caption = Sjis("環境設定");
  dialog.tabs = {Sjis("サウンド"), Sjis("ボイス")};
  dialog.close_label = Sjis("閉じる");
  dialog.make_page = [](int tab) { return CreateConfigPage(tab == 0 ? kConfigSound : kConfigVoice); };
  TabbedDialogSession session(dialog);
  std::vector<ShownDialog> seen;
  int calls = 0;
  SetShownDialogObserver([&](const ShownDialog& shown) {
    if (++calls > 600) session.Close(0);
    if (calls % 5 != 0 || shown.tab != static_cast<int>(seen.size())) return;
    seen.push_back(shown);
    if (seen.size() == 1) session.SelectTab(1);
    if (seen.size() == 2) session.Close(1);
  });
  const bool run = ShowTabbedDialogGtk(session);
  ASSERT_TRUE(run) << "GTK did not start on the test's display";
  ASSERT_EQ(seen.size(), 2u) << calls;
  EXPECT_EQ(seen[1].height, seen[0].height);
  EXPECT_EQ(seen[1].width, seen[0].width);
  EXPECT_LT(seen[1].height, 600);
}

}  // namespace
