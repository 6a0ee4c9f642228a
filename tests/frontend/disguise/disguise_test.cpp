/*
 * Drives the window disguise through real window messages. A test picks a type in
 * g_Settings.WindowDisguiseType, sends the disguise command, and checks the active disguise,
 * title, icon, volume cap and visibility. The same command starts a disguise and, once one is
 * active, asks whether to end it, so results depend on how often it was sent. Questions go to a
 * callback that logs their text, and the tray icon is a fake whose lifetime is counted, so nobody
 * has to answer. The disguise, the cap and the callbacks are process-wide, which is why the
 * fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/audio/music.h"
#include "core/icon_resources.h"
#include "core/menu_resources.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "core/window/window_fixture.h"
#include "frontend/disguise.h"
#include "frontend/disguise/disguise_host.h"
#include "platform/dialogs/message_box.h"
#include "platform/shell/tray_icon.h"
#include "platform/video/window.h"

namespace {

class Disguise : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    SetWindowHost(&disguise_host_);
    window_ = OpenFramedWindow();
    SetWindowTextA(window_, "Vostrel title");
    // 7000 differs from the 10000 that TearDown puts back, so a test can tell a cap returned to
    // its earlier value from one merely set to 10000.
    MusicVolumeCap = 7000;
    // The lambda reads answer_ when a question is asked, not when it is installed, so a test can
    // change the reply between two commands.
    platform::SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      questions_.push_back(r.text);
      return answer_;
    });
  }
  void TearDown() override {
    // Some tests end while still disguised. The disguise is ended first, while its window and host
    // still exist, or g_activeDisguise would leak into the next test.
    if (g_activeDisguise) EndDisguise();
    platform::SetMessageBoxAnswerer(nullptr);
    platform::SetTrayIconFactory(nullptr);
    MusicVolumeCap = 10000;
    // disguise_host_ is a member and dies with the fixture, so the base fixture's host has to be
    // back in place before its TearDown runs.
    SetWindowHost(&host_);
    WindowFixture::TearDown();
  }
  std::string Title() {
    char buffer[256];
    GetWindowTextA(window_, buffer, sizeof buffer);
    return buffer;
  }
  // SendMessageA returns only after the window has handled the command, question included, so a
  // test can check the outcome on the next line.
  void F1() { SendMessageA(window_, WM_COMMAND, kCmdDisguise, 0); }

  DisguiseHost disguise_host_;
  HWND window_ = nullptr;
  int answer_ = IDYES;
  std::vector<std::string> questions_;
};

TEST_F(Disguise, BlackScreenStaysOnNoAndRestoresTitleAndSoundOnYes) {
  g_Settings.WindowDisguiseType = 0;
  F1();
  ASSERT_NE(dynamic_cast<TDISGUISE_BLACK*>(g_activeDisguise), nullptr);
  EXPECT_EQ(Title(), "");
  EXPECT_EQ(GetClassIcon(window_), LoadIconResource(kDisguiseIconResource));
  EXPECT_EQ(MusicVolumeCap, 0);

  answer_ = IDNO;
  F1();
  // One entry only: the first command started the disguise without asking anything.
  EXPECT_EQ(questions_, std::vector<std::string>{Sjis("戻しますか？")});
  ASSERT_NE(g_activeDisguise, nullptr);

  answer_ = IDYES;
  F1();
  EXPECT_EQ(g_activeDisguise, nullptr);
  EXPECT_EQ(g_lastDisguise, nullptr);
  EXPECT_EQ(Title(), "Vostrel title");
  EXPECT_EQ(GetClassIcon(window_), nullptr);
  EXPECT_EQ(MusicVolumeCap, 7000);
  EXPECT_FALSE(FrameState().paused);
}

TEST_F(Disguise, CloseWhileDisguisedAsksToQuit) {
  g_Settings.WindowDisguiseType = 0;
  F1();
  answer_ = IDNO;
  SendMessageA(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_EQ(questions_, std::vector<std::string>{Sjis("終了しますか？")});
  // The empty() test has to come first, because back() on an empty vector is undefined.
  EXPECT_TRUE(disguise_host_.calls.empty() || disguise_host_.calls.back() != "request-quit");
}

TEST_F(Disguise, TheQuestionCarriesItsCaptionIconAndTaskBarEntry) {
  std::vector<MessageBoxRequest> seen;
  // Replaces the fixture's callback to keep the whole request, not just its text. The lambda
  // refers to a local, so nothing may ask a question after the body ends; no disguise is started
  // here, so TearDown has none to end.
  platform::SetMessageBoxAnswerer([&seen](const MessageBoxRequest& r) {
    seen.push_back(r);
    return IDNO;
  });
  const struct {
    const char* caption;
    int icon;
    bool taskbar;
    std::string shown_caption;
    int shown_icon;
  } cases[] = {
      {nullptr, 0, false, GetFileDescription(), kDisguiseIconResource},  // not disguised: the program's
      {"Memo", kNotepadIconResource, true, "Memo", kNotepadIconResource},
      {"Memo", kNotepadIconResource, false, "Memo", kNotepadIconResource},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown_caption + (c.taskbar ? " with" : " without") + " a task-bar entry");
    seen.clear();
    EXPECT_EQ(AskDisguiseQuestion(Sjis("戻しますか？"), nullptr, c.caption, c.icon, c.taskbar), IDNO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, c.shown_caption);
    // MB_DEFBUTTON2 makes "No" the default button, so a stray Enter leaves things as they are.
    EXPECT_EQ(seen[0].flags, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(seen[0].icon, LoadIconResource(c.shown_icon));
    EXPECT_NE(seen[0].icon, nullptr);
    EXPECT_EQ(seen[0].skip_taskbar, !c.taskbar);
  }
}

// Adds one to the caller's counter on construction and takes one off on destruction, so the
// counter shows whether the disguise still owns its icon. The int must outlive the icon.
struct FakeTray : platform::TrayIcon {
  explicit FakeTray(int* alive) : alive(alive) { ++*alive; }
  ~FakeTray() override { --*alive; }
  int* alive;
};

TEST_F(Disguise, TrayWithoutAHostFallsBackToTheBlackScreen) {
  // No icon factory is installed in this test, so type 2 cannot get its tray icon and the other
  // disguise takes over.
  g_Settings.WindowDisguiseType = 2;
  F1();
  EXPECT_NE(dynamic_cast<TDISGUISE_BLACK*>(g_activeDisguise), nullptr);
  EXPECT_TRUE(IsWindowVisible(window_));  // the failed tray disguise showed the window again
  EXPECT_EQ(MusicVolumeCap, 0);
}

TEST_F(Disguise, TrayHidesTheWindowAndAClickRestoresIt) {
  int alive = 0;
  platform::SetTrayIconFactory([&](const platform::TrayIconRequest& r) {
    EXPECT_EQ(r.callback_message, kTrayCallbackMessage);
    return std::make_unique<FakeTray>(&alive);
  });
  g_Settings.WindowDisguiseType = 2;
  F1();
  ASSERT_NE(dynamic_cast<TDISGUISE_HIDE*>(g_activeDisguise), nullptr);
  EXPECT_EQ(alive, 1);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(Title(), "Vostrel title");  // the tray keeps the title

  // The tray message carries the mouse event in lParam. The click only posts the command, so the
  // question does not come up until Drain runs the queue.
  SendMessageA(window_, kTrayCallbackMessage, 1, WM_LBUTTONUP);
  Drain();  // the posted F1 asks in window mode
  EXPECT_EQ(questions_, std::vector<std::string>{Sjis("戻しますか？")});
  EXPECT_EQ(g_activeDisguise, nullptr);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(MusicVolumeCap, 7000);
}

TEST_F(Disguise, TrayHostMenuItemsRestoreOrQuit) {
  int alive = 0;
  std::vector<std::string> items;
  platform::SetTrayIconFactory([&](const platform::TrayIconRequest& r) {
    // The labels are copied while the factory runs, so the test does not depend on how long the
    // menu handle stays valid.
    for (int i = 0; i < GetMenuItemCount(r.menu); ++i) {
      char text[64] = {};
      GetMenuStringA(r.menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.push_back(text);
    }
    EXPECT_EQ(r.icon, LoadIconResource(kDisguiseIconResource));
    return std::make_unique<FakeTray>(&alive);
  });
  g_Settings.WindowDisguiseType = 2;
  F1();
  EXPECT_EQ(items, (std::vector<std::string>{Sjis("元に戻す(&R)"), Sjis("終了(&X)")}));

  // "終了" while the window is hidden: "No" leaves the icon and the hidden window.
  answer_ = IDNO;
  // For a menu choice, wParam holds the item's command and lParam holds WM_COMMAND. Quitting asks
  // within this call, so no Drain is needed, unlike restoring below.
  SendMessageA(window_, kTrayCallbackMessage, kCmdTrayQuit, WM_COMMAND);
  EXPECT_EQ(questions_, std::vector<std::string>{Sjis("終了しますか？")});
  EXPECT_EQ(alive, 1);
  EXPECT_FALSE(IsWindowVisible(window_));

  // "元に戻す" asks to come back in window mode.
  answer_ = IDYES;
  SendMessageA(window_, kTrayCallbackMessage, kCmdTrayRestore, WM_COMMAND);
  Drain();
  // The quit question is still the first entry, so only the last one is compared.
  EXPECT_EQ(questions_.back(), Sjis("戻しますか？"));
  EXPECT_EQ(g_activeDisguise, nullptr);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(Disguise, TrayHostGoingAwayRestoresTheWindowWithoutAQuestion) {
  int alive = 0;
  platform::SetTrayIconFactory([&](const platform::TrayIconRequest&) { return std::make_unique<FakeTray>(&alive); });
  g_Settings.WindowDisguiseType = 2;
  F1();
  ASSERT_NE(g_activeDisguise, nullptr);
  // WM_DESTROY in lParam reports that the tray host is gone. With no icon left to click, the
  // window has to come back by itself, within this call.
  SendMessageA(window_, kTrayCallbackMessage, 1, WM_DESTROY);
  EXPECT_EQ(g_activeDisguise, nullptr);
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(MusicVolumeCap, 7000);
}

}  // namespace
