// The screenshot posting dialog against a loopback game server, driven in the player's place:
// the rules reply decides whether the dialog shows, the title is limited and confirmed, the
// file goes under a fixed name, and the server's reply code picks what the player is told.
#include "frontend/online/screenshot_post_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/settings.h"
#include "core/settings_fixture.h"
#include "core/text_literal.h"
#include "frontend/online/account.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/net/tls_test_server.h"

namespace {

// Each test gets its own loopback TLS server, a stored login and a picture on disk. Message boxes
// are recorded and answered from confirm_, and the open dialog is handed to drive_, so a test
// scripts the player first and then calls Post().
class ScreenshotPostTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    // The value is copied into a string before setenv below, because the pointer getenv returned
    // may no longer be valid after the variable changes.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    hadBus_ = bus != nullptr;
    savedBus_ = bus ? bus : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);  // no keyring: the token file
    // The client takes the server's address and the CA it trusts from these two values, so
    // pointing GameServerCA at another CA is enough to make the server untrusted.
    WriteText("GameServer", server_.Base());
    WriteText("GameServerCA", server_.caFile());
    g_Settings.ConnectNetwork = 1;
    ASSERT_TRUE(StoreLoginName("alice"));
    std::filesystem::create_directories(folder_.path() / "private shots");
    ScratchFolder::Write(picture_, "PNGDATA");
    // MB_YESNO is a single bit, so the test still matches when icon and default-button flags are
    // added to it. Plain notices get IDOK.
    previousBox_ = platform::SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
      boxes_.push_back(box);
      return box.flags & MB_YESNO ? confirm_ : IDOK;
    });
    // The count goes up before drive_ runs, so shown_ == 0 proves that the dialog was not opened.
    // A test may leave drive_ empty.
    previousDriver_ = platform::SetTabbedDialogDriver([this](platform::TabbedDialogSession& session) {
      ++shown_;
      if (drive_) drive_(*session.Page());
    });
  }
  // Both hooks capture this fixture, so the previous ones must be back in place before it is
  // destroyed.
  void TearDown() override {
    platform::SetTabbedDialogDriver(previousDriver_);
    platform::SetMessageBoxAnswerer(previousBox_);
    ClearStoredLogin();
    g_Settings.ConnectNetwork = DefaultSettings().ConnectNetwork;
    if (hadBus_) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
    SettingsFixture::TearDown();
  }
  // The size passed for REG_SZ data counts the terminating zero, hence the + 1.
  static void WriteText(const char* name, const std::string& value) {
    ASSERT_TRUE(WriteRegistryValue("main", name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1)));
  }
  // Clearing the record first lets each test judge the boxes of its latest post alone. The result
  // is 0 once a reply was received, even a refusal, and -1 when the dialog was cancelled or did
  // not show.
  int Post() {
    boxes_.clear();
    return ShowScreenshotPostDialog(nullptr, picture_.c_str());
  }

  // The initialisers use folder_ from the base class, which is constructed before these members.
  TlsTestServer server_{folder_.path() / "server"};
  const std::string picture_ = folder_.File("private shots/ss0007.png");
  std::vector<MessageBoxRequest> boxes_;
  int confirm_ = IDYES;
  int shown_ = 0;
  std::function<void(platform::OpenPage&)> drive_;

 private:
  platform::MessageBoxAnswerer previousBox_;
  platform::TabbedDialogDriver previousDriver_;
  std::string savedBus_;
  bool hadBus_ = false;
};

// The refused text lacks the leading asterisk that the accepted rules carry in the next test. It
// reaches the player unchanged in an error box, line break included.
TEST_F(ScreenshotPostTest, RulesThatAreNotMarkedOrNoServerEndTheDialogBeforeItShows) {
  struct Case {
    const char* name;
    std::string rules;  // empty: the server cannot be trusted
    std::string told;
  } cases[] = {
      {"refused", "posting is closed for maintenance\r\n", "posting is closed for maintenance\r\n"},
      {"unreachable", "",
       Sjis("サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてください。")},
  };
  // The unreachable case has to stay last: it swaps the trusted CA and nothing swaps it back, so a
  // case after it would fail to connect too.
  for (const Case& c : cases) {
    if (c.rules.empty())
      WriteText("GameServerCA", server_.otherCaFile());
    else
      server_.Serve("regulation.txt", c.rules);
    EXPECT_EQ(Post(), -1) << c.name;
    EXPECT_EQ(shown_, 0) << c.name;
    ASSERT_EQ(boxes_.size(), 1u) << c.name;
    EXPECT_EQ(boxes_[0].text, c.told) << c.name;
    EXPECT_EQ(boxes_[0].caption, Sjis("エラー")) << c.name;
  }
  EXPECT_EQ(server_.Requests().find("ss_upload"), std::string::npos);
}

TEST_F(ScreenshotPostTest, TheTitleIsLimitedAndConfirmedAndTheFileGoesUnderAFixedName) {
  // This runs inside Post() while the dialog is open. A failing ASSERT in here leaves only the
  // lambda, not the test.
  drive_ = [&](platform::OpenPage& page) {
    const platform::DialogPage& c = page.Controls();
    EXPECT_EQ(c.Text(kPostText), "*Posting rules: one picture at a time.\r\n");
    page.Type(kPostTitle, std::string(150, 'x'));
    EXPECT_EQ(c.Text(kPostTitle).size(), 140u);
    // The limit counts bytes. "x" and 71 two-byte characters make 143; a cut at 140 would split
    // the 70th character, so 1 + 69 * 2 = 139 bytes stay.
    std::string wide;
    for (int i = 0; i < 71; ++i) wide += Sjis("あ");
    page.Type(kPostTitle, "x" + wide);
    EXPECT_EQ(c.Text(kPostTitle), "x" + wide.substr(0, 138)) << "never half a character";
    page.Type(kPostTitle, "");
    page.Click(IDOK);  // no title: told, the dialog stays
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Sjis("タイトルを入力してください。"));
    EXPECT_EQ(boxes_[0].caption, Sjis("お知らせ"));
    page.Type(kPostTitle, "Sunset tower");
    page.Click(kPostSpoiler);
    confirm_ = IDNO;
    page.Click(IDOK);  // not confirmed: nothing is sent
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, std::string("Sunset tower\r\n") + Sjis("ネタバレ属性：あり") + "\r\n" +
                                  Sjis("この内容でアップロードしてもよろしいですか？"));
    // MB_DEFBUTTON2 makes "No" the default, so a stray Enter does not send the picture.
    EXPECT_EQ(boxes_[1].flags, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    EXPECT_EQ(server_.Requests().find("ss_upload"), std::string::npos);
    confirm_ = IDYES;
    page.Click(IDOK);
    EXPECT_FALSE(c.Enabled(kPostTitle));
    EXPECT_EQ(c.Text(kPostText), Sjis("\nデータをアップロード中です..."));
  };
  EXPECT_EQ(Post(), 0);
  EXPECT_EQ(shown_, 1);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text.rfind("uploaded ", 0), 0u) << boxes_.back().text;  // the server's message
  EXPECT_EQ(boxes_.back().caption, Sjis("お知らせ"));

  const std::string requests = server_.Requests();
  EXPECT_NE(requests.find("GET /ss_regulation.php?product=Vostrel&type=release"), std::string::npos) << requests;
  // The stem is replaced and the .png kept, so neither the private folder nor the original number
  // appears in the request.
  EXPECT_NE(requests.find("Content-Disposition: form-data; name=\"ss\"; filename=\"screenshot.png\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\nPNGDATA\r\n"),
            std::string::npos)
      << requests;
  EXPECT_NE(requests.find("name=\"comment\"\r\n\r\nSunset tower\r\n"), std::string::npos);
  EXPECT_NE(requests.find("name=\"secret\"\r\n\r\n1\r\n"), std::string::npos);
  EXPECT_EQ(requests.find("private shots"), std::string::npos) << "the local path never leaves the machine";
  EXPECT_EQ(requests.find("ss0007"), std::string::npos);
}

// The code is cut from the shown text: 100 gives a notice and 150 an error with the server's
// words, 50 replaces them with the general connection failure, and 400 with no words leaves an
// empty error box.
TEST_F(ScreenshotPostTest, TheReplyCodePicksWhatThePlayerIsTold) {
  const std::string failure =
      Sjis("サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてください。");
  struct Case {
    const char* title;  // the test server answers a title that starts with a code with itself
    std::string text;
    std::string caption;
  } cases[] = {
      {"150 too many posts today", "too many posts today", Sjis("エラー")},
      {"50 try later", failure, Sjis("エラー")},
      {"100 thank you", "thank you", Sjis("お知らせ")},
      {"400 ", "", Sjis("エラー")},
  };
  for (const Case& c : cases) {
    drive_ = [&](platform::OpenPage& page) {
      page.Type(kPostTitle, c.title);
      page.Click(IDOK);
    };
    EXPECT_EQ(Post(), 0) << c.title;
    ASSERT_FALSE(boxes_.empty()) << c.title;
    EXPECT_EQ(boxes_.back().text, c.text) << c.title;
    EXPECT_EQ(boxes_.back().caption, c.caption) << c.title;
    // An unticked spoiler box is sent as an explicit 0 rather than left out.
    EXPECT_NE(server_.Requests().find(std::string("name=\"secret\"\r\n\r\n0\r\n")), std::string::npos);
  }
  // Cancel ends it with -1 and tells nothing.
  drive_ = [](platform::OpenPage& page) { page.Click(IDCANCEL); };
  EXPECT_EQ(Post(), -1);
  EXPECT_TRUE(boxes_.empty());
}

// The extension keeps its case. The dot in "/x.d/ss0001" belongs to the folder, so it yields none,
// and a quote would end the filename field of the upload header, so "p\"ng" is dropped whole.
TEST(PostedFileName, OnlyAPlainExtensionIsKept) {
  EXPECT_EQ(PostedFileName("\\home\\me\\ss\\ss0001.png"), "screenshot.png");
  EXPECT_EQ(PostedFileName("/x/ss0001.JPG"), "screenshot.JPG");
  EXPECT_EQ(PostedFileName("/x.d/ss0001"), "screenshot");
  EXPECT_EQ(PostedFileName("/x/a.p\"ng"), "screenshot");
}

}  // namespace
