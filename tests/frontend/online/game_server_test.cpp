// Server requests and the login against a loopback server of the test's own: the reply
// format, the query, the token that replaces the stored password, and what scripts may ask.
#include "frontend/online/game_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "core/login_params.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/settings_fixture.h"
#include "frontend/online/account.h"
#include "frontend/online/login.h"
#include "platform/messages.h"
#include "platform/net/secret_store.h"
#include "platform/net/tls_test_server.h"

namespace {

// The first line gives the code and the message, and each later line is cut at its first '=', so
// "q=a=b" yields key "q" and value "a=b". A reply without a code reports -1.
TEST(ServerReply, CodeMessageAndPairsAreCutLineByLine) {
  struct Case {
    const char* name;
    std::string text;
    int code;
    std::string message;
    LoginParamList pairs;
  } cases[] = {
      {"login", "100 welcome home\r\nnickname=Mira\r\n", 100, "welcome home", {{"nickname", "Mira"}}},
      {"empty value", "100 ok\nempty=\nnext=1\n", 100, "ok", {{"empty", ""}, {"next", "1"}}},
      {"no message", "201\r\nkey=v\r\n", 201, "", {{"key", "v"}}},
      {"value with '='", "100 x\r\nq=a=b\r\n", 100, "x", {{"q", "a=b"}}},
      {"a line without '=' ends the pairs", "100 x\r\na=1\r\njunk\r\nb=2\r\n", 100, "x", {{"a", "1"}}},
      {"nothing", "", -1, "", {}},
      {"only spaces", "   ", -1, "", {}},
  };
  for (const Case& c : cases) {
    const ServerReply reply = ParseServerReply(c.text);
    EXPECT_EQ(reply.code, c.code) << c.name;
    EXPECT_EQ(reply.message, c.message) << c.name;
    EXPECT_EQ(reply.pairs, c.pairs) << c.name;
  }
  // Of 200 pairs only the first 128 are kept, key0 to key127; the rest are dropped without
  // spoiling the reply.
  std::string many = "100 many\r\n";
  for (int i = 0; i < 200; ++i) many += "key" + std::to_string(i) + "=v\r\n";
  const ServerReply reply = ParseServerReply(many);
  ASSERT_EQ(reply.pairs.size(), 128u);
  EXPECT_EQ(reply.pairs.back().first, "key127");
}

// The login's state lives in the settings of a scratch folder and the secret file beside them.
class GameServerTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    // No keyring in tests: the token goes to the private file.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The value is copied before setenv runs, which may invalidate the pointer from getenv. A null
    // pointer cannot be made into a std::string, so a separate flag remembers that the variable
    // was unset.
    savedBus_ = bus ? bus : "";
    hadBus_ = bus != nullptr;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    // Has to follow the change of the environment. With a keyring active, the tests would write
    // their token into the user's own store, and the checks on the secret file would mean nothing.
    ASSERT_EQ(platform::ActiveSecretBackend(), platform::SecretBackend::kFile);
    WriteText("GameServer", server_.Base());
    WriteText("GameServerCA", server_.caFile());
    g_Settings.ConnectNetwork = 1;
    ASSERT_TRUE(StoreLoginName("alice"));
  }
  void TearDown() override {
    // The worker is stopped first, so that it cannot store a token or parameters after they have
    // been cleared.
    StopLogin();
    ClearStoredLogin();
    SetLoginParams({});
    g_Settings.ConnectNetwork = DefaultSettings().ConnectNetwork;
    if (hadBus_) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
    SettingsFixture::TearDown();
  }
  // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
  // on. The same holds for Login below.
  static void WriteText(const char* name, const std::string& value) {
    // The size of a REG_SZ value includes the terminating zero, hence the + 1.
    ASSERT_TRUE(WriteRegistryValue("main", name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1)));
  }
  // Waits for the worker; the server answers at once, but a loaded machine may be slow.
  static void Login(HWND page, std::string password) {
    ASSERT_TRUE(StartLogin(page, std::move(password)));
    ASSERT_TRUE(WaitForLogin(120000));
  }

  // folder_ belongs to the base class, so it is already built when this initializer uses its path,
  // and it outlives the server.
  TlsTestServer server_{folder_.path() / "server"};
  std::string savedBus_;
  bool hadBus_ = false;
};

TEST_F(GameServerTest, APasswordTravelsOnceInAPostBodyAndOnlyTheTokenIsKept) {
  Login(nullptr, "s3cret pass");
  EXPECT_EQ(LoggedIn.load(), 1);
  // Asked for here in capitals and below in small letters, the same parameter is found both times,
  // so the lookup ignores case.
  EXPECT_STREQ(GetLoginParam("NICKNAME"), "Alice");
  EXPECT_STREQ(GetLoginParam("rank"), "3");
  EXPECT_EQ(GetLoginParam("token"), nullptr);  // never handed to scripts

  const std::string requests = server_.Requests();
  EXPECT_NE(requests.find("POST /login.html?product=Vostrel&type=release&major="), std::string::npos) << requests;
  EXPECT_NE(requests.find("username=alice&password=s3cret%20pass"), std::string::npos) << requests;
  EXPECT_EQ(requests.find("account="), std::string::npos);

  // The token sits in a file only the user may read; neither file holds the password.
  struct stat info {};
  ASSERT_EQ(::stat(platform::SecretFilePath().c_str(), &info), 0);
  // The mask strips the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string secretFile = ScratchFolder::Read(platform::SecretFilePath());
  EXPECT_NE(secretFile.find("tok-3f9a"), std::string::npos);
  for (const std::string& file : {secretFile, ScratchFolder::Read(SettingsFile())})
    EXPECT_EQ(file.find("s3cret"), std::string::npos);
  EXPECT_EQ(StoredLoginName(), "alice");

  // The next login (as at the next start) proves itself with the token alone.
  LoggedIn = 0;
  SetLoginParams({});
  // An empty password makes the login use the stored token.
  Login(nullptr, "");
  EXPECT_EQ(LoggedIn.load(), 1);
  EXPECT_STREQ(GetLoginParam("nickname"), "Alice");
  // Cuts off what the first login had sent, since its requests would otherwise be searched as
  // well.
  const std::string later = server_.Requests().substr(requests.size());
  EXPECT_NE(later.find("GET /login.html?product=Vostrel"), std::string::npos) << later;
  EXPECT_NE(later.find("Authorization: Bearer tok-3f9a"), std::string::npos) << later;
}

TEST_F(GameServerTest, TheWorkerTellsAPageThroughItsQueueAndTheMainThreadShowsIt) {
  HWND page = CreateMessageWindow("network page", DefWindowProcA);
  ASSERT_NE(page, nullptr);
  Login(page, "wrong");
  EXPECT_EQ(LoggedIn.load(), 0);
  MSG msg;
  bool told = false;
  // Takes every message off the queue, so the check after the second login cannot see a leftover
  // of this one.
  while (PeekMessageA(&msg, PM_REMOVE))
    if (msg.hwnd == page && msg.message == WM_APP_LOGIN_DONE) told = true;
  EXPECT_TRUE(told);
  const std::optional<LoginNotice> notice = TakeLoginNotice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "wrong name or password");
  EXPECT_FALSE(TakeLoginNotice());  // taken once
  DestroyWindow(page);

  // A page that is gone by the time the worker ends is simply not told.
  Login(page, "s3cret pass");
  // The login's result does not depend on the page: it succeeds although the window handle is no
  // longer valid.
  EXPECT_EQ(LoggedIn.load(), 1);
  while (PeekMessageA(&msg, PM_REMOVE)) EXPECT_NE(msg.message, WM_APP_LOGIN_DONE);
}

TEST_F(GameServerTest, AFailedConnectionIsNoLogin) {
  // Name and password are right in this test. Pointing the client at the other CA file is what
  // makes the connection fail.
  WriteText("GameServerCA", server_.otherCaFile());
  HWND page = CreateMessageWindow("network page", DefWindowProcA);
  Login(page, "s3cret pass");
  EXPECT_EQ(LoggedIn.load(), 0);
  const std::optional<LoginNotice> notice = TakeLoginNotice();
  ASSERT_TRUE(notice);
  EXPECT_NE(notice->text.find('\n'), std::string::npos);  // the connection-failed text
  DestroyWindow(page);
  EXPECT_NE(LogText().find("Connect failed"), std::string::npos);
}

TEST_F(GameServerTest, RequestsCarryTheQueryAndTheTokenAndScriptsReachOnlyListedEndpoints) {
  Login(nullptr, "s3cret pass");
  std::string reply;
  ASSERT_TRUE(RequestGameServer("info.txt", "page=2", &reply));
  const ServerReply parsed = ParseServerReply(reply);
  EXPECT_EQ(parsed.code, 100);
  EXPECT_EQ(parsed.message, "info.txt");
  // The test server answers with the query it received as the first pair's value and with whether
  // the token came along as the second.
  ASSERT_EQ(parsed.pairs.size(), 2u);
  EXPECT_EQ(parsed.pairs[0].second.rfind("product=Vostrel&type=release&major=", 0), 0u) << parsed.pairs[0].second;
  EXPECT_NE(parsed.pairs[0].second.find("&revision="), std::string::npos);
  // "&page=2" is seven characters long; the caller's part has to come last, after the product and
  // version fields.
  EXPECT_EQ(parsed.pairs[0].second.substr(parsed.pairs[0].second.size() - 7), "&page=2");
  EXPECT_EQ(parsed.pairs[1], (std::pair<std::string, std::string>{"authorized", "1"}));

  EXPECT_NE(ScriptRequestGameServer("info.txt", "").find("100 info.txt"), std::string::npos);
  // The server's record must not grow, which shows that the refused calls below are stopped before
  // anything is sent.
  const std::size_t before = server_.Requests().size();
  // Refused are paths that climb out with "..", an empty path, and queries holding a raw space or
  // '#'. A script gets an empty string back for each.
  for (const auto& [path, extra] : std::initializer_list<std::pair<const char*, const char*>>{
           {"../login.html", ""}, {"info.txt/../../x", ""}, {"", ""}, {"info.txt", "a b"}, {"info.txt", "x#y"}})
    EXPECT_EQ(ScriptRequestGameServer(path, extra), "") << path << " " << extra;
  EXPECT_EQ(server_.Requests().size(), before);
  EXPECT_NE(LogText().find("_RequestGameServer: error: not a server endpoint \"../login.html\""), std::string::npos);
}

TEST_F(GameServerTest, UploadsPostTheFormToTheUploadPageWithTheToken) {
  Login(nullptr, "s3cret pass");
  HttpForm form;
  const char picture[] = "PICTURE";
  // The array has eight bytes with its terminating zero, and the length 7 below leaves that zero
  // out. The empty path means the part is taken from memory.
  form.files = {{"file", "", picture, 7, "ss.png"}};
  form.fields = {{"comment", "hello"}};
  std::string reply;
  ASSERT_TRUE(UploadToGameServer(form, &reply));
  const ServerReply parsed = ParseServerReply(reply);
  EXPECT_EQ(parsed.code, 100);
  EXPECT_EQ(parsed.pairs, (LoginParamList{{"authorized", "1"}}));
  EXPECT_NE(server_.Requests().find("POST /ss_upload.php?product=Vostrel&type=release"), std::string::npos);
}

// Each row breaks one condition and keeps the others, so a refusal can be traced to that
// condition. A plain http address counts as no usable server.
TEST_F(GameServerTest, NothingIsSentWithoutTheNetworkALoginOrAServer) {
  struct Case {
    const char* name;
    int connect;
    bool account;
    std::string server;
  } cases[] = {
      {"network off", 0, true, server_.Base()},
      {"no login", 1, false, server_.Base()},
      {"no server", 1, true, ""},
      {"plain http server", 1, true, "http://127.0.0.1:" + std::to_string(server_.port()) + "/"},
  };
  for (const Case& c : cases) {
    // Settings last from one row to the next, so every row sets all three again.
    g_Settings.ConnectNetwork = c.connect;
    if (c.account) StoreLoginName("alice");
    else ClearStoredLogin();
    WriteText("GameServer", c.server);
    // Starting from "stale" shows that a failed request empties the reply instead of leaving old
    // text in it.
    std::string reply = "stale";
    EXPECT_FALSE(RequestGameServer("info.txt", "", &reply)) << c.name;
    EXPECT_EQ(reply, "") << c.name;
    EXPECT_FALSE(LoginAtStart()) << c.name;
  }
  // Checked once after the loop, this covers every row, as the record would keep a request from
  // any of them.
  EXPECT_EQ(server_.Requests(), "");
}

TEST_F(GameServerTest, AnotherNameDropsTheTokenAndThePageNeverShowsAPassword) {
  Login(nullptr, "s3cret pass");
  // The token is looked up by name and host, the host without its port.
  EXPECT_EQ(StoredLoginToken("alice", "127.0.0.1"), "tok-3f9a");
  const NetworkPage page = FillNetworkPage();
  EXPECT_TRUE(page.connectNetwork);
  EXPECT_TRUE(page.controlsEnabled);
  EXPECT_EQ(page.userName, "alice");
  // Storing another name ends the login and drops the token, so bob cannot go on with the one
  // issued to alice.
  ASSERT_TRUE(StoreLoginName("bob"));
  EXPECT_EQ(LoggedIn.load(), 0);
  EXPECT_EQ(StoredLoginToken("alice", "127.0.0.1"), "");
  EXPECT_EQ(FillNetworkPage().userName, "bob");
}

}  // namespace
