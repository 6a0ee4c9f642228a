// The news tab: where it goes (the news server over HTTPS, or the local page when the network
// is off), that its address carries no login, and the zoom that fits the page to the view.
#include "frontend/online/news_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../core/settings_fixture.h"
#include "core/files/resource_path.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "platform/dialogs/web_address.h"
#include "platform/files/base_folders.h"

namespace {

class NewsPageTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    connect_ = g_Settings.ConnectNetwork;
    program_ = platform::GetProgramFolder();
    game_ = folder_.File("game");
    std::filesystem::create_directories(game_ + "/doc");
    std::ofstream(game_ + "/doc/index.html") << "<html></html>";
    // The picture the news is laid out for: 960 x 540, from the demo's files.
    std::filesystem::copy_file(std::string(VOSTREL_SOURCE_DIR) + "/content/doc/back.jpg", game_ + "/doc/back.jpg");
    ASSERT_TRUE(platform::SetProgramFolder(game_));
    SetResourceFolders("PellumorWorks\\Vostrel");
  }
  void TearDown() override {
    platform::SetProgramFolder(program_);
    g_Settings.ConnectNetwork = connect_;
    SettingsFixture::TearDown();
  }
  static void SetServer(const std::string& base) {
    ASSERT_TRUE(WriteRegistryValue("main", "GameServer", REG_SZ, base.c_str(), static_cast<DWORD>(base.size() + 1)));
  }
  int connect_ = 0;
  std::string program_, game_;
};

TEST_F(NewsPageTest, TheAddressIsTheNewsServerOrTheLocalPageWithTheQuery) {
  SetServer("https://news.example:8443/vostrel/");
  g_Settings.ConnectNetwork = 1;
  NewsAddress online = NewsPageAddress();
  EXPECT_EQ(online.url.rfind("https://news.example:8443/vostrel/?product=Vostrel&type=release&major=", 0), 0u)
      << online.url;
  EXPECT_EQ(online.allowed, std::vector<std::string>{"https://news.example:8443/"});
  for (const char* secret : {"account", "token", "password", "username"})
    EXPECT_EQ(online.url.find(secret), std::string::npos) << secret;

  g_Settings.ConnectNetwork = 0;
  NewsAddress local = NewsPageAddress();
  const std::string file = "file://" + game_ + "/doc/index.html";
  EXPECT_EQ(local.url.rfind(file + "?product=Vostrel&type=release", 0), 0u) << local.url;
  ASSERT_EQ(local.allowed.size(), 1u);
  EXPECT_TRUE(platform::AddressAllowed(local.url, local.allowed));

  EXPECT_FALSE(online.unreachable);
  EXPECT_FALSE(local.unreachable);

  // With the network on but no https news server the local page stands in, said to be so.
  g_Settings.ConnectNetwork = 1;
  for (const char* base : {"http://news.example/", ""}) {
    SetServer(base);
    const NewsAddress standIn = NewsPageAddress();
    EXPECT_EQ(standIn.url, local.url) << base;
    EXPECT_TRUE(standIn.unreachable) << base;
  }
  // Nothing to show without the local page.
  std::filesystem::remove(game_ + "/doc/index.html");
  EXPECT_EQ(NewsPageAddress().url, "");
  g_Settings.ConnectNetwork = 0;
  EXPECT_EQ(NewsPageAddress().url, "");
  // Nor with a FIFO in its place, whose open would hold the view's loader for good.
  ASSERT_EQ(::mkfifo((game_ + "/doc/index.html").c_str(), 0600), 0);
  EXPECT_EQ(NewsPageAddress().url, "");
}

// The page itself: the notice line shows only when the server could not be reached, and the
// log says why.
TEST_F(NewsPageTest, WithoutAServerThePageSaysSoOverTheLocalPage) {
  struct Case {
    int connect;
    std::string server;
    bool notice;
  } cases[] = {{1, "", true}, {1, "http://news.example/", true}, {0, "", false}, {1, "https://news.example/", false}};
  for (const Case& c : cases) {
    g_Settings.ConnectNetwork = c.connect;
    SetServer(c.server);
    NewsPageProc proc;
    platform::DialogPage page(proc.Layout());
    const std::size_t before = LogText().size();
    proc.OnInit(page);
    EXPECT_EQ(page.Visible(kNewsNotice), c.notice) << c.server;
    EXPECT_EQ(page.Text(kNewsNotice), Sjis("サーバーに接続できませんでした。"));
    const bool local = page.Text(kNewsView).rfind("file://", 0) == 0;
    EXPECT_EQ(local, c.notice || c.connect == 0) << page.Text(kNewsView);
    EXPECT_EQ(LogText().find("NewsPage: the news server could not be reached", before) != std::string::npos, c.notice)
        << c.server;
    proc.OnDestroy(page);
  }
}

TEST(NewsPage, TheViewGoesOnlyWhereItIsAllowed) {
  const std::vector<std::string> allowed = {"https://news.example/", "file:///game/doc/index.html"};
  struct Case {
    const char* uri;
    bool allowed;
  } cases[] = {
      {"https://news.example/", true},
      {"https://news.example/2024/notes.html?x=1", true},
      {"http://news.example/", false},                   // not over HTTPS
      {"https://news.example.evil.test/", false},         // another host
      {"https://evil.test/?https://news.example/", false},
      {"file:///game/doc/index.html?product=Vostrel", true},
      {"file:///game/doc/index.html#top", true},
      {"file:///game/doc/index.html.evil", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::AddressAllowed(c.uri, allowed), c.allowed) << c.uri;
}

TEST(NewsPage, TheZoomFitsThePictureIntoTheView) {
  EXPECT_EQ(FittedZoom(100, 1920, 540, 960, 540), 100);  // twice as wide, as high: s = 1
  EXPECT_EQ(FittedZoom(100, 480, 300, 960, 540), 50);
  EXPECT_EQ(FittedZoom(125, 480, 270, 960, 540), 63);   // 62.5 rounds up
  EXPECT_EQ(FittedZoom(100, 0, 0, 960, 540), 100);       // the view's size is not known yet
  EXPECT_EQ(FittedZoom(100, 480, 270, 0, 540), 100);
}

TEST_F(NewsPageTest, ThePageZoomsOnceItHasLoaded) {
  g_Settings.ConnectNetwork = 0;
  NewsPageProc proc;
  platform::DialogPage page(proc.Layout());
  proc.OnInit(page);
  ASSERT_NE(page.Text(kNewsView), "");
  EXPECT_TRUE(page.Loading(kNewsView));
  ASSERT_EQ(page.Timers().size(), 1u);
  page.SetClientSize(kNewsView, 480, 270);
  proc.OnTimer(page, 1);  // still loading: nothing yet
  EXPECT_EQ(page.Zoom(kNewsView), 100);
  page.SetLoading(kNewsView, false);
  proc.OnTimer(page, 1);
  EXPECT_EQ(page.Zoom(kNewsView), 50);
  EXPECT_TRUE(page.Timers().empty());
  proc.OnDestroy(page);
}

}  // namespace
