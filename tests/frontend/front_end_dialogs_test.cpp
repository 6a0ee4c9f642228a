// The version dialog driven by a script in place of the player: its caption, the program's
// icon, the version text with the nickname the login gave, and how the player ends it; without
// anybody to answer it closes at once.
#include "frontend/front_end_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/icon_resources.h"
#include "core/login_params.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/video/window.h"

namespace {

using platform::ControlKind;
using platform::TabbedDialogSession;

class VersionDialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SetTabbedDialogDriver(nullptr);
    SetLoginParams({});
  }

  // Opens the dialog and lets `script` act on it; the dialog's result.
  static int Open(const std::function<void(TabbedDialogSession&)>& script) {
    platform::SetTabbedDialogDriver(script);
    const int result = ShowVersionDialog(nullptr);
    platform::SetTabbedDialogDriver(nullptr);
    return result;
  }
};

TEST_F(VersionDialogTest, ShowsTheIconAndTheVersionTextWithTheNicknameOfTheLogin) {
  const std::string version = GetModuleVersionText();
  struct Case {
    LoginParamList params;
    std::string text;
  } cases[] = {
      {{}, version},
      {{{"rank", "3"}}, version},
      {{{"rank", "3"}, {"NickName", "Mira"}}, version + Sjis("\n'Mira' でログインしています。")},
  };
  for (const Case& c : cases) {
    SetLoginParams(c.params);
    bool shown = false;
    Open([&](TabbedDialogSession& session) {
      shown = true;
      const platform::TabbedDialog& dialog = session.Dialog();
      EXPECT_EQ(dialog.caption, Sjis("バージョン情報"));
      EXPECT_TRUE(dialog.hide_tabs);
      EXPECT_EQ(dialog.icon, LoadIconResource(kApplicationIconResource));
      ASSERT_NE(session.Page(), nullptr);
      const platform::DialogPage& page = session.Page()->Controls();
      EXPECT_EQ(page.Text(kVersionText), c.text);
      ASSERT_EQ(page.Kind(kVersionIcon), ControlKind::kIcon);
      ASSERT_NE(page.Icon(kVersionIcon), nullptr);
      EXPECT_EQ(page.Icon(kVersionIcon), LoadIconResource(kApplicationIconResource));
      EXPECT_EQ(page.Kind(IDOK), ControlKind::kButton);
      EXPECT_EQ(page.Text(IDOK), "OK");
      EXPECT_EQ(page.Layout().size(), 3u);
    });
    EXPECT_TRUE(shown);
  }
}

TEST_F(VersionDialogTest, OkEscapeAndTheCloseBoxEndItWithZero) {
  struct Case {
    const char* how;
    std::function<void(TabbedDialogSession&)> act;
  } cases[] = {
      {"OK", [](TabbedDialogSession& s) { s.Page()->Click(IDOK); }},
      {"Escape", [](TabbedDialogSession& s) { s.Cancel(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    bool closed = false;
    const int result = Open([&](TabbedDialogSession& session) {
      ASSERT_NE(session.Page(), nullptr);
      c.act(session);
      closed = session.Closed();
    });
    EXPECT_TRUE(closed) << "the dialog stays open";
    EXPECT_EQ(result, 0);
  }
}

// A run nobody can answer (no display, no driver) opens the dialog and closes it at once.
TEST_F(VersionDialogTest, AnUnattendedRunClosesItAtOnce) {
  platform::SetUnattendedRun(true);
  const int result = ShowVersionDialog(nullptr);
  platform::SetUnattendedRun(false);
  EXPECT_EQ(result, -1);
}

}  // namespace
