// The start-up dialog driven by a script in place of the player: the start button waits for
// the archives, warns when no resolution can be shown, and logs in (asking when that fails);
// the display and network page stores what the player changes at once.
#include "frontend/dialogs/startup_dialog.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "core/icon_resources.h"
#include "core/globals.h"
#include "core/login_params.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "core/value/zf_block.h"
#include "frontend/dialogs/display_network_page.h"
#include "frontend/display_settings.h"
#include "frontend/online/account.h"
#include "frontend/online/login.h"
#include "frontend/online/text_codec.h"
#include "graphics/d3d_application.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/files/base_folders.h"
#include "platform/local_memory.h"
#include "platform/net/tls_test_server.h"

namespace {

bool g_ready = false;
bool Ready() { return g_ready; }

// A loopback server that takes connections and never answers: a login to it times out.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class StartupDialogTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    g_ready = true;
    platform::SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
      boxes_.push_back(box.text);
      owners_.push_back(box.owner);
      const int answer = answers_.empty() ? IDNO : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    });
  }
  void TearDown() override {
    SetLoginParams({});
    platform::SetTabbedDialogDriver(nullptr);
    platform::SetMessageBoxAnswerer(nullptr);
    DialogFixture::TearDown();
  }
  // Shows the dialog with the script in the player's place; the dialog's result.
  bool Run(const std::function<void(platform::TabbedDialogSession&)>& script) {
    platform::SetTabbedDialogDriver([&](platform::TabbedDialogSession& session) { script(session); });
    const bool started = RunStartupDialog(true, Ready);
    platform::SetTabbedDialogDriver(nullptr);
    return started;
  }
  static platform::DialogPage& Page(platform::TabbedDialogSession& session) {
    if (session.Tab() != 1) session.SelectTab(1);
    return session.Page()->Controls();
  }
  std::vector<std::string> boxes_;
  std::vector<HWND> owners_;  // each box's owner
  std::vector<int> answers_;
};

TEST_F(StartupDialogTest, TheStartButtonWaitsForTheArchives) {
  g_ready = false;
  const bool started = Run([](platform::TabbedDialogSession& session) {
    EXPECT_EQ(session.Tab(), 0);  // the news first
    // The window shows the program's own icon.
    EXPECT_NE(session.Dialog().icon, nullptr);
    EXPECT_EQ(session.Dialog().icon, LoadIconResource(kApplicationIconResource));
    EXPECT_FALSE(session.CloseEnabled());
    EXPECT_EQ(session.CloseLabel(), Sjis("データを読み込んでいます..."));
    EXPECT_FALSE(session.PressClose());
    session.Tick();
    EXPECT_FALSE(session.CloseEnabled());
    g_ready = true;
    session.Tick();
    EXPECT_TRUE(session.CloseEnabled());
    EXPECT_EQ(session.CloseLabel(), Sjis("ゲームを開始します"));
    EXPECT_TRUE(session.PressClose());
  });
  EXPECT_TRUE(started);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_NE(LogText().find("StartupDialog: the game starts"), std::string::npos);
  // Escape (or the close box) cancels the start.
  EXPECT_FALSE(Run([](platform::TabbedDialogSession& session) { session.Close(0); }));
}

TEST_F(StartupDialogTest, WithoutAResolutionTheStartWarnsOnTheDisplayPage) {
  ShownModes().clear();
  answers_ = {IDNO, IDYES};
  int tab = -1;
  bool first = true;
  const bool started = Run([&](platform::TabbedDialogSession& session) {
    session.Tick();
    first = session.PressClose();  // No: the dialog stays, showing the display page
    tab = session.Tab();
    EXPECT_TRUE(session.PressClose());  // Yes: the game starts anyway
  });
  EXPECT_FALSE(first);
  EXPECT_EQ(tab, 1);
  EXPECT_TRUE(started);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].rfind(Sjis("対応している解像度がないので"), 0), 0u) << boxes_[0];
}

TEST_F(StartupDialogTest, ALoginThatTimesOutAsksWhetherToStartWithoutIt) {
  SilentServer server;
  ASSERT_GT(server.port(), 0);
  const std::string base = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
  ASSERT_TRUE(WriteRegistryValue("main", "GameServer", REG_SZ, base.c_str(), static_cast<DWORD>(base.size() + 1)));
  g_Settings.ConnectNetwork = 1;
  ASSERT_TRUE(StoreLoginName("alice"));
  answers_ = {IDNO};
  bool first = true, second = false;
  HWND dialog = nullptr;
  const bool started = Run([&](platform::TabbedDialogSession& session) {
    dialog = session.Window();
    session.Tick();
    first = session.PressClose();   // no answer within the time limit: asked, No keeps the dialog
    second = session.PressClose();  // the login still runs: waited for briefly, then the game starts
  });
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_TRUE(started);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(owners_[0], dialog);  // the question stays above the dialog
  // No answer is no refusal: the server could not be reached.
  EXPECT_EQ(boxes_[0], Sjis("サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\n"
                            "しばらく間を空けてから試してみてください。\nこのままゲームを起動しますか？"));
  EXPECT_EQ(LoggedIn.load(), 0);
  EXPECT_NE(LogText().find("login: the server could not be reached"), std::string::npos);
  EXPECT_NE(LogText().find("login: the game starts without a login"), std::string::npos);
}

// The same login against a loopback server of the test's own (the token kept in the secret
// file, no keyring).
class StartupLoginTest : public StartupDialogTest {
 protected:
  void SetUp() override {
    StartupDialogTest::SetUp();
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    savedBus_ = bus ? bus : "";
    hadBus_ = bus != nullptr;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    SetText("GameServer", server_.Base());
    SetText("GameServerCA", server_.caFile());
    g_Settings.ConnectNetwork = 1;
    ASSERT_TRUE(StoreLoginName("alice"));
    LoggedIn = 0;
  }
  void TearDown() override {
    StartupDialogTest::TearDown();
    if (hadBus_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  static void SetText(const char* name, const std::string& value) {
    ASSERT_TRUE(WriteRegistryValue("main", name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1)));
  }
  std::size_t LoginRequests() const {
    const std::string requests = server_.Requests();
    std::size_t count = 0;
    for (std::size_t at = requests.find("/login.html"); at != std::string::npos; at = requests.find("/login.html", at + 1))
      ++count;
    return count;
  }
  TlsTestServer server_{folder_.path() / "server"};
  std::string savedBus_;
  bool hadBus_ = false;
};

// Only a server that answered can have refused the name and password; a login that never
// reached one (untrusted) says that the server could not be reached. Without a server set
// there is no login to try: nothing is asked, at this start or the next.
TEST_F(StartupLoginTest, TheQuestionSaysWhetherTheServerRefusedOrCouldNotBeReached) {
  const std::string refused = Sjis("ログインに失敗しました。\nユーザー名とパスワードをご確認ください。\nこのままゲームを起動しますか？");
  const std::string unreachable = Sjis("サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\n"
                                       "しばらく間を空けてから試してみてください。\nこのままゲームを起動しますか？");
  struct Case {
    const char* name;
    std::string server, ca;
    const std::string& box;
    const char* log;
  } cases[] = {
      {"wrong password", server_.Base(), server_.caFile(), refused, "login: the server refused the login"},
      {"untrusted server", server_.Base(), server_.otherCaFile(), unreachable, "login: the server could not be reached"},
  };
  for (const Case& c : cases) {
    SetText("GameServer", c.server);
    SetText("GameServerCA", c.ca);
    boxes_.clear();
    answers_ = {IDNO};
    const std::size_t before = LogText().size();
    EXPECT_FALSE(LoginBeforeStart(true, "wrong")) << c.name;
    ASSERT_EQ(boxes_.size(), 1u) << c.name;
    EXPECT_EQ(boxes_[0], c.box) << c.name;
    EXPECT_NE(LogText().find(c.log, before), std::string::npos) << c.name << LogText().substr(before);
  }
  SetText("GameServer", "");
  SetText("GameServerCA", "");
  boxes_.clear();
  answers_ = {IDNO, IDNO};
  const std::size_t requests = LoginRequests();
  for (int start = 1; start <= 2; ++start) {
    const std::size_t before = LogText().size();
    EXPECT_TRUE(LoginBeforeStart(true, "wrong")) << start;
    EXPECT_NE(LogText().find("login: no https \"GameServer\" is set", before), std::string::npos)
        << LogText().substr(before);
  }
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(LoginRequests(), requests) << server_.Requests();
  EXPECT_EQ(LoggedIn.load(), 0);
}

// A login test of the network page that ends while the start waits for it is followed by the
// start's own login (here with the password just typed, which the server takes).
TEST_F(StartupLoginTest, ALoginTestThatEndsWhileTheStartWaitsIsFollowedByItsOwnLogin) {
  server_.Serve("slow-login", "");
  ASSERT_TRUE(StartLogin(nullptr, "wrong"));  // refused after a fifth of a second
  EXPECT_TRUE(LoginBeforeStart(true, "s3cret pass"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(LoggedIn.load(), 1);
  EXPECT_EQ(LoginRequests(), 2u) << server_.Requests();
}

TEST_F(StartupDialogTest, ARunNobodyAnswersStartsWithoutQuestions) {
  SilentServer server;
  const std::string base = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
  ASSERT_TRUE(WriteRegistryValue("main", "GameServer", REG_SZ, base.c_str(), static_cast<DWORD>(base.size() + 1)));
  g_Settings.ConnectNetwork = 1;
  ASSERT_TRUE(StoreLoginName("alice"));
  EXPECT_TRUE(RunStartupDialog(false, Ready));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_NE(LogText().find("login: the game starts without a login"), std::string::npos);
}

TEST_F(StartupDialogTest, TheNetworkPageStoresTheNameAndClearsTheLogin) {
  g_Settings.ConnectNetwork = 1;
  answers_ = {IDYES};
  const bool started = Run([&](platform::TabbedDialogSession& session) {
    Page(session);
    platform::OpenPage& page = *session.Page();
    page.Type(kUserNameEdit, "a b");
    page.Leave(kUserNameEdit);
    EXPECT_EQ(StoredLoginName(), "a b");
    // The stored text has the space encoded.
    DWORD size = 0;
    void* text = UncompressBlock(g_UserAccount.data(), &size, static_cast<DWORD>(g_UserAccount.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(text)), "username=" + UrlEncode("a b"));
    EXPECT_EQ(std::string(static_cast<const char*>(text)).find(' '), std::string::npos);
    LocalFree(text);
    EXPECT_TRUE(HasRegistryValue("main", "UserAccount"));

    page.Click(kClearLoginButton);  // confirmed
    EXPECT_FALSE(HasRegistryValue("main", "UserAccount"));
    EXPECT_EQ(page.Controls().Text(kUserNameEdit), "");
    EXPECT_EQ(StoredLoginName(), "");
    session.Tick();
    EXPECT_TRUE(session.PressClose());  // no login to try: no question
  });
  EXPECT_TRUE(started);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], Sjis("本当にクリアしても良いですか？"));
  EXPECT_EQ(LogText().find("login: the game starts without a login"), std::string::npos);
}

// Every question the dialog or its page asks belongs to the dialog (the dialog's handle is its
// owner): the window manager keeps it above the dialog, which takes no input meanwhile.
TEST_F(StartupDialogTest, EveryQuestionBelongsToTheDialog) {
  g_Settings.ConnectNetwork = 1;
  HWND dialog = nullptr;
  const bool started = Run([&](platform::TabbedDialogSession& session) {
    dialog = session.Window();
    ASSERT_NE(dialog, nullptr);
    Page(session);
    platform::OpenPage& page = *session.Page();
    page.Click(kClearLoginButton);  // answered No
    page.Click(kResetPageButton);   // answered No
    ShownModes().clear();
    session.Tick();
    EXPECT_FALSE(session.PressClose());  // no resolution: answered No
    session.Close(0);
  });
  EXPECT_FALSE(started);
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[0], Sjis("本当にクリアしても良いですか？"));
  EXPECT_EQ(boxes_[1], Sjis("このページの設定を全て初期設定に戻しますか？"));
  EXPECT_EQ(boxes_[2].rfind(Sjis("対応している解像度がないので"), 0), 0u) << boxes_[2];
  for (HWND owner : owners_) EXPECT_EQ(owner, dialog);
}

TEST_F(StartupDialogTest, TurningTheNetworkOffGreysTheOnlineControls) {
  g_Settings.ConnectNetwork = 1;
  Run([&](platform::TabbedDialogSession& session) {
    platform::DialogPage& page = Page(session);
    const int online[] = {kAutoUpdateCheck, kUserNameEdit, kPasswordEdit, kClearLoginButton, kLoginTestButton};
    for (int id : online) EXPECT_TRUE(page.Enabled(id)) << id;
    session.Page()->Click(kConnectNetworkCheck);
    for (int id : online) EXPECT_FALSE(page.Enabled(id)) << id;
    EXPECT_TRUE(page.Enabled(kConnectNetworkCheck));
    session.Close(0);
  });
  DWORD stored = 9;
  EXPECT_TRUE(ReadRegistryValue("main", "ConnectNetwork", &stored, 4));
  EXPECT_EQ(stored, 0u);
}

TEST_F(StartupDialogTest, TheKeyCustomisationProgramCannotStart) {
  // A program folder without the key customisation program.
  const std::string empty = folder_.File("no-programs");
  std::filesystem::create_directories(empty);
  ASSERT_TRUE(platform::SetProgramFolder(empty));
  StartKeyCustomisation();
  platform::SetProgramFolder("");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], Sjis("キーカスタマイズを起動できませんでした。"));
}

// On the offscreen video system's adapter: leaving full screen with a resolution as large as
// the desktop puts the window back to 1024 x 576.
TEST_F(StartupDialogTest, LeavingFullScreenAtTheDesktopSizeResetsTheResolution) {
  ASSERT_TRUE(D3D_CreateApplication());
  const D3DDISPLAYMODE desktop = DesktopDisplayMode();
  if (desktop.Width == 0) {
    delete g_d3dApp;
    g_d3dApp = nullptr;
    GTEST_SKIP() << "no video system";
  }
  const D3DPRESENT_PARAMETERS params = g_presentParams;
  g_Settings.Fullscreen = 1;
  g_Settings.ScreenWidth = static_cast<int>(desktop.Width);
  g_Settings.ScreenHeight = static_cast<int>(desktop.Height);
  WriteDwordSetting("Fullscreen");
  for (const char* name : {"ScreenWidth", "ScreenHeight"}) {
    const DWORD value = static_cast<DWORD>(name[6] == 'W' ? desktop.Width : desktop.Height) + 64;
    WriteRegistryValue("main", name, REG_DWORD, &value, 4);
  }
  Run([&](platform::TabbedDialogSession& session) {
    platform::DialogPage& page = Page(session);
    ASSERT_TRUE(page.Checked(kFullScreenCheck));
    session.Page()->Click(kFullScreenCheck);
    session.Close(0);
  });
  DWORD width = 0, height = 0;
  EXPECT_TRUE(ReadRegistryValue("main", "ScreenWidth", &width, 4));
  EXPECT_TRUE(ReadRegistryValue("main", "ScreenHeight", &height, 4));
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 576u);
  DWORD fullscreen = 9;
  ReadRegistryValue("main", "Fullscreen", &fullscreen, 4);
  EXPECT_EQ(fullscreen, 0u);
  EXPECT_TRUE(g_presentParams.Windowed);
  delete g_d3dApp;
  g_d3dApp = nullptr;
  g_presentParams = params;
}

}  // namespace
