// The start-up dialog's display and network page as GTK shows it, on an X server of the
// test's own: the keys its texts mark ("(&F)") are GTK mnemonics, not literal "&"s, and the
// window fits each page it shows (it shrinks again after a larger page); no key is marked
// twice. Skipped where Xvfb is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "app/desktop.h"
#include "platform/dialogs/gtk_test_display.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/display_network_page.h"
#include "frontend/dialogs/startup_dialog.h"
#include "frontend/display_settings.h"
#include "frontend/online/login.h"
#include "graphics/d3d_application.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/dialogs/tabbed_dialog_gtk.h"

namespace {

using namespace platform;

// A small page in place of the news page (no web engine needed).
struct SmallPage : DialogPageProc {
  std::vector<ControlSpec> Layout() const override { return {{1, ControlKind::kLabel, "news"}}; }
  void OnInit(DialogPage&) override {}
  bool OnCommand(DialogPage&, int, int) override { return false; }
  void OnScroll(DialogPage&, int, int) override {}
  void OnDestroy(DialogPage&) override {}
};

class StartupDialogGtkTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    ShownModes() = {{1024, 576, 60, D3DFMT_X8R8G8B8}, {1280, 720, 60, D3DFMT_X8R8G8B8}};
  }
};

const ShownControl* Find(const ShownDialog& shown, int id, const std::string& label = {}) {
  for (const ShownControl& c : shown.controls)
    if (c.id == id && (label.empty() || c.label == label)) return &c;
  return nullptr;
}

TEST_F(StartupDialogGtkTest, MarkedKeysAreMnemonicsAndTheWindowFitsEachPage) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(OnDisplay()) << "the X server did not start";

  TabbedDialog dialog;
  dialog.caption = "Vostrel";
  dialog.tabs = {Sjis("お知らせ"), Sjis("環境設定")};
  dialog.close_label = Sjis("ゲームを開始します");
  dialog.make_page = [](int tab) -> std::unique_ptr<DialogPageProc> {
    if (tab == 0) return std::make_unique<SmallPage>();
    return CreateStartupPage(tab);
  };
  TabbedDialogSession session(dialog);
  // Each step waits a few ticks for the window to settle, then looks and moves on: the small
  // page, the display page, the small page again.
  std::vector<ShownDialog> seen;
  int calls = 0;
  SetShownDialogObserver([&](const ShownDialog& shown) {
    if (++calls > 600) session.Close(0);  // a minute: something went wrong
    if (calls % 5 != 0 || shown.tab != (seen.size() == 1 ? 1 : 0)) return;
    seen.push_back(shown);
    if (seen.size() == 1) session.SelectTab(1);
    if (seen.size() == 2) session.SelectTab(0);
    if (seen.size() == 3) session.Close(1);
  });
  const bool run = ShowTabbedDialogGtk(session);
  SetShownDialogObserver(nullptr);
  ASSERT_TRUE(run) << "GTK did not start on the test's display";
  ASSERT_EQ(seen.size(), 3u) << calls;

  const ShownDialog& page = seen[1];
  struct Case {
    int id;
    const char* label;  // UTF-8, as GTK holds it
    char key;
  } cases[] = {
      {kFullScreenCheck, "フルスクリーンで起動する(_F)", 'f'},
      {kFullColourCheck, "フルカラーで表示(_C)", 'c'},
      {kMipMapCheck, "ミップマップ有効(_M)", 'm'},
      {kWheelCheck, "マウスホイールを使用する(_W)", 'w'},
      {kConnectNetworkCheck, "インターネットに接続する(_N)", 'n'},
      {-1, "解像度(_R)", 'r'},
      {-1, "画面", 0},
      {kLoginTestButton, "ログインテスト", 0},
  };
  for (const Case& c : cases) {
    const ShownControl* shown = Find(page, c.id, c.id == -1 ? c.label : "");
    ASSERT_NE(shown, nullptr) << c.label;
    EXPECT_EQ(shown->label, c.label);
    EXPECT_EQ(shown->key, static_cast<unsigned>(c.key)) << c.label;
  }
  for (const ShownControl& c : page.controls) EXPECT_EQ(c.label.find('&'), std::string::npos) << c.label;
  // Alt and a marked key reach one control only: no key is marked twice on the page.
  std::map<unsigned, std::string> marked;
  for (const ShownControl& c : page.controls) {
    if (c.key == 0) continue;
    const auto [at, fresh] = marked.emplace(c.key, c.label);
    EXPECT_TRUE(fresh) << "\"" << c.label << "\" and \"" << at->second << "\" share their key";
  }

  // The display page is larger than the small one; back on the small page the window is the
  // size it had there before.
  EXPECT_GT(seen[1].height, seen[0].height);
  EXPECT_EQ(seen[2].width, seen[0].width);
  EXPECT_EQ(seen[2].height, seen[0].height);
}

}  // namespace
