#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/settings_fixture.h"
#include "core/registry.h"
#include "core/settings.h"
#include "frontend/crash_notice.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/text_literal.h"
#include "frontend/front_end_dialogs.h"
#include "platform/dialogs/choice_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/messages.h"
#include "platform/files/base_folders.h"
#include "platform/files/disk_path.h"
#include "platform/shell/clipboard.h"
#include "platform/shell/shell_execute.h"
#include "platform/text_encoding.h"

namespace {

class CrashNoticeTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    g_Settings.SafetyQuit = 1;
    WriteDwordSetting("SafetyQuit");
    // The mail program is never started: the test sees the address it would get.
    platform::SetShellOpener([this](const std::string& target) {
      opened_.push_back(target);
      return true;
    });
  }
  void TearDown() override {
    platform::SetShellOpener(nullptr);
    platform::SetChoiceDialogAnswerer(nullptr);
    platform::SetMessageBoxAnswerer(nullptr);
    g_Settings.SafetyQuit = 0;
    platform::ReleaseClipboard();  // a later test's window opens on its own display
    SettingsFixture::TearDown();
  }
  std::vector<std::string> opened_;
  DWORD StoredMarker() {
    DWORD value = 99;
    ReadRegistryValue("main", "SafetyQuit", &value, sizeof value);
    return value;
  }
};

TEST_F(CrashNoticeTest, ButtonsDecideAndOnlyStartingClearsTheMarker) {
  struct Case {
    std::vector<int> presses;
    int result;
    DWORD marker;
  } cases[] = {
      {{0}, 1, 0},     // start the game
      {{1}, 2, 1},     // back to the desktop: the marker stays
      {{2, 1}, 2, 1},  // the support mail keeps the notice open
      {{2, 0}, 1, 0},
  };
  for (const auto& c : cases) {
    g_Settings.SafetyQuit = 1;
    WriteDwordSetting("SafetyQuit");
    int shown = 0;
    platform::SetChoiceDialogAnswerer([&](const platform::ChoiceDialog& d) {
      ++shown;
      EXPECT_EQ(d.buttons.size(), 3u);
      return c.presses;
    });
    EXPECT_EQ(ShowCrashNotice(), c.result);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(StoredMarker(), c.marker);
  }
}

// The support mail: the log and "support.txt" on the clipboard, the mail program opened at a
// prepared mail whose address has every field percent-encoded.
TEST_F(CrashNoticeTest, TheSupportMailPutsTheLogAndTheSupportTextOnTheClipboard) {
  const std::string program = platform::GetProgramFolder();
  std::filesystem::create_directories(folder_.File("game/doc"));
  ASSERT_TRUE(platform::SetProgramFolder(folder_.File("game")));
  SetResourceFolders("PellumorWorks\\Vostrel");
  {
    std::ofstream support(folder_.File("game/doc/support.txt"), std::ios::binary);
    support << Sjis("（サポート用の文）");
  }
  LogPrint("the last run's line");
  SendSupportMail(nullptr);
  const std::string log = ScratchFolder::Read(logPath_);
  const std::string clipboard = platform::GetClipboardText();
  EXPECT_NE(clipboard.find("the last run's line"), std::string::npos);
  EXPECT_EQ(clipboard.size() >= std::string("（サポート用の文）").size() &&
                clipboard.compare(clipboard.size() - std::string("（サポート用の文）").size(), std::string::npos,
                                  "（サポート用の文）") == 0,
            true)
      << clipboard;
  ASSERT_EQ(opened_.size(), 1u);
  const std::string& mail = opened_[0];
  EXPECT_EQ(mail.rfind("mailto:support@pellumorworks.example?subject=", 0), 0u) << mail;
  EXPECT_NE(mail.find(":%E3%82%B5%E3%83%9D%E3%83%BC%E3%83%88%E4%BE%9D%E9%A0%BC&body=%0D%0ACtrl"), std::string::npos)
      << mail;  // ":サポート依頼"
  for (char c : mail) EXPECT_TRUE(c > ' ' && c < 0x7F) << mail;

  // Without a log the clipboard is emptied, and the mail opens all the same.
  SetLogPath(platform::NativeToEngine(folder_.File("missing/none.log")).c_str());
  ASSERT_TRUE(platform::SetClipboardText("before"));
  SendSupportMail(nullptr);
  EXPECT_EQ(platform::GetClipboardText(), "");
  EXPECT_EQ(opened_.size(), 2u);
  platform::SetProgramFolder(program);
}

// The notice says what is true on this system: each button its text names is one of its
// buttons (none is "Windowsに戻る").
TEST_F(CrashNoticeTest, TheNoticeNamesOnlyItsOwnButtons) {
  const std::string program = platform::GetProgramFolder();
  ASSERT_TRUE(platform::SetProgramFolder(std::string(VOSTREL_BINARY_DIR) + "/bin"));  // the shipped doc folder
  SetResourceFolders("PellumorWorks\\Vostrel");
  std::string text;
  std::vector<std::string> buttons;
  platform::SetChoiceDialogAnswerer([&](const platform::ChoiceDialog& d) {
    text = d.text;
    buttons = d.buttons;
    return std::vector<int>{1};
  });
  EXPECT_EQ(ShowCrashNotice(), 2);
  platform::SetProgramFolder(program);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[1], Sjis("デスクトップに戻る"));
  ASSERT_FALSE(text.empty()) << "no emergency.txt beside the program";
  const std::string open = Sjis("「"), close = Sjis("」");
  int named = 0;
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t end = text.find(close, at);
    ASSERT_NE(end, std::string::npos);
    const std::string name = text.substr(at + open.size(), end - at - open.size());
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), name), buttons.end()) << platform::Cp932ToUtf8(name);
    ++named;
  }
  EXPECT_EQ(named, 3);
  for (const std::string& t : buttons) EXPECT_EQ(t.find("Windows"), std::string::npos);
  // The log file it asks for is the one kept of the run that did not end normally.
  const std::string kept = std::filesystem::path(platform::EngineToNative(GetCrashLogPath()).value_or("")).filename();
  EXPECT_EQ(kept, "Vostrel-crash.log");
  EXPECT_NE(text.find(Sjis("ログファイル（") + kept + Sjis("）")), std::string::npos) << platform::Cp932ToUtf8(text);
}

// When no mail program can be started the player is told so on the screen, with the address
// to write to and where the report is, in a box above the window that asked (the notice, which
// stays open).
TEST_F(CrashNoticeTest, WithoutAMailProgramABoxGivesTheAddress) {
  platform::SetShellOpener([this](const std::string& target) {
    opened_.push_back(target);
    return false;  // xdg-email found no mail program
  });
  std::vector<MessageBoxRequest> boxes;
  bool ownerAlive = false;
  platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& box) {
    boxes.push_back(box);
    ownerAlive = box.owner && IsWindow(box.owner);
    return IDOK;
  });
  // The notice's report is the log kept of the run that did not end normally.
  const std::string kept = platform::EngineToNative(GetCrashLogPath()).value_or("");
  ScratchFolder::Write(kept, "the last run's line\r\n");
  LogPrint("this run's line");
  platform::SetChoiceDialogAnswerer([](const platform::ChoiceDialog&) { return std::vector<int>{2, 0}; });
  EXPECT_EQ(ShowCrashNotice(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ownerAlive) << "the box does not belong to the notice";
  EXPECT_EQ(boxes[0].caption, Sjis("エラー"));
  EXPECT_EQ(boxes[0].text, MailFailureText(true, GetCrashLogPath()));
  EXPECT_NE(boxes[0].text.find("support@pellumorworks.example"), std::string::npos);
  EXPECT_NE(boxes[0].text.find(Sjis("クリップボード")), std::string::npos);
  EXPECT_NE(boxes[0].text.find(platform::Utf8ToCp932(kept)), std::string::npos) << boxes[0].text;
  EXPECT_EQ(platform::GetClipboardText().rfind("the last run's line\r\n", 0), 0u) << platform::GetClipboardText();
  EXPECT_EQ(opened_.size(), 1u);

  // From the game's menu: the box belongs to the window given and names the run's own log;
  // a mail program that starts gives no box.
  boxes.clear();
  EXPECT_FALSE(SendSupportMail(nullptr));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, MailFailureText(true));
  EXPECT_NE(boxes[0].text.find(platform::Utf8ToCp932(logPath_)), std::string::npos) << boxes[0].text;
  EXPECT_NE(platform::GetClipboardText().find("this run's line"), std::string::npos) << platform::GetClipboardText();
  platform::SetShellOpener([](const std::string&) { return true; });
  boxes.clear();
  EXPECT_TRUE(SendSupportMail(nullptr));
  EXPECT_TRUE(boxes.empty());
  platform::SetMessageBoxAnswerer(nullptr);
}

TEST(ScreenModeFailure, TheFullScreenFailureAddsTheHintAndTheButtonsAnswer) {
  struct Case {
    bool fullscreen;
    std::vector<int> presses;
    int result;
  } cases[] = {{true, {0}, 1}, {true, {1}, 7}, {false, {1}, 7}, {false, {}, 2}};
  for (const Case& c : cases) {
    std::string text;
    platform::SetChoiceDialogAnswerer([&](const platform::ChoiceDialog& d) {
      text = d.text;
      EXPECT_EQ(d.buttons.size(), 2u);
      return c.presses;
    });
    EXPECT_EQ(ShowScreenModeFailureDialog(nullptr, c.fullscreen), c.result);
    const bool hint = text.find(Sjis("「フルスクリーン不可」")) != std::string::npos;
    EXPECT_EQ(hint, c.fullscreen);
    EXPECT_EQ(text.find(Sjis("フルスクリーンモードへの切り替えに失敗しました。")) != std::string::npos, c.fullscreen);
    EXPECT_EQ(text.find(Sjis("ウィンドウモードへの切り替えに失敗しました。")) != std::string::npos, !c.fullscreen);
    EXPECT_NE(text.find(Sjis("未対応の解像度である可能性があります。")), std::string::npos);
  }
  platform::SetChoiceDialogAnswerer(nullptr);
}

}  // namespace
