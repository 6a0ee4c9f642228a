/*
 * Chooses the address of the news page, opens it in the web view and fits its zoom once loading
 * has ended. NewsPageAddress takes the server's base or falls back to LocalPage, and OnInit shows
 * or hides the notice, navigates and sets the timer. OnTimer then polls the view until it stops
 * loading, ends the timer and scales the zoom by the size of "back.jpg". When the address is
 * empty, neither navigation nor timer is started.
 */
#include "frontend/online/news_page.h"

#include <algorithm>
#include <cmath>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/online/game_server.h"
#include "frontend/online/text_codec.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"
#include "platform/image/image.h"

namespace {

constexpr int kLoadTimer = 1;

// "https://host[:port]/" of an https address.
std::string Origin(const std::string& base) {
  const std::size_t slash = base.find('/', 8);
  return slash == std::string::npos ? base + "/" : base.substr(0, slash + 1);
}

}  // namespace

namespace {

// The local page "index.html" beside the program, or an empty address.
NewsAddress LocalPage() {
  NewsAddress address;
  FileInfo info{};
  bool inArchive = false;
  const char* path = GetResourcePath(4, "index.html");
  if (!*path || !LocateFile(path, &info, &inArchive) || inArchive) return address;  // the view reads the disk
  const std::optional<std::string> native = platform::DiskPathFor(path);
  // The view's own open would wait on a FIFO of the name: only a regular file is shown.
  if (!native || platform::IsAnotherKindOfFile(*native)) return address;
  address.url = "file://" + UriEncode(*native, "/");  // the path can add no query of its own
  // Taken before NewsPageAddress appends the query, so the allowed entry is the bare file address.
  address.allowed = {address.url};
  return address;
}

}  // namespace

NewsAddress NewsPageAddress() {
  NewsAddress address;
  if (g_Settings.ConnectNetwork) {
    const GameServer server = ReadGameServer();
    if (server.host.empty()) {
      address = LocalPage();
      // Set after the assignment, which replaces the whole struct and would clear the flag. It
      // stays true even when no local page was found, so the notice still appears.
      address.unreachable = true;
    } else {
      address.url = server.base;
      address.allowed = {Origin(server.base)};
    }
  } else {
    address = LocalPage();
  }
  // An empty address has to stay empty, because OnInit reads it as nothing to show; with the query
  // added it would be navigated to.
  if (address.url.empty()) return address;
  // The page learns the product and the build; the login's token never goes into an address.
  address.url += "?" + BuildServerQuery();
  return address;
}

int FittedZoom(int zoom, int viewWidth, int viewHeight, int pictureWidth, int pictureHeight) {
  if (viewWidth <= 0 || viewHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return zoom;
  // The smaller ratio keeps both sides within the view. At zoom 100, a view of 800x600 and a
  // picture of 1000x1200 give 0.8 and 0.5, so the result is 50.
  const double s = std::min(static_cast<double>(viewWidth) / pictureWidth,
                            static_cast<double>(viewHeight) / pictureHeight);
  // The cast truncates, so adding 0.5 rounds to the nearest whole percent: 66.7 becomes 67.
  return static_cast<int>(zoom * s + 0.5);
}

std::vector<platform::ControlSpec> NewsPageProc::Layout() const {
  return {{kNewsView, platform::ControlKind::kWebView, "", 0, 0, 1},
          {kNewsNotice, platform::ControlKind::kLabel, Sjis("サーバーに接続できませんでした。"), 1, 0, 1}};
}

void NewsPageProc::OnInit(platform::DialogPage& page) {
  const NewsAddress address = NewsPageAddress();
  page.SetVisible(kNewsNotice, address.unreachable);
  if (address.unreachable)
    LogPrint("NewsPage: the news server could not be reached (no https \"GameServer\" is set); %s",
             address.url.empty() ? "there is no local page" : "the local page is shown");
  if (address.url.empty()) return;
  page.Navigate(kNewsView, address.url, address.allowed);
  page.SetTimer(kLoadTimer);
}

bool NewsPageProc::OnCommand(platform::DialogPage&, int, int) { return false; }
void NewsPageProc::OnScroll(platform::DialogPage&, int, int) {}

void NewsPageProc::OnTimer(platform::DialogPage& page, int id) {
  // While the view is loading the timer is left running, and the next tick asks again.
  if (id != kLoadTimer || page.Loading(kNewsView)) return;
  // Stopped before the picture is read, so a missing or unreadable picture is not tried again on
  // each tick. It also keeps the zoom from being scaled twice, as FittedZoom starts from the
  // view's current zoom.
  page.KillTimer(kLoadTimer);
  FileBuffer file = LoadFileBuffer(GetResourcePath(4, "back.jpg"));
  platform::image::ImageInfo picture;
  if (!file || !platform::image::ReadImageInfo(file.data(), file.size(), &picture)) return;
  const int zoom = FittedZoom(page.Zoom(kNewsView), page.ClientWidth(kNewsView), page.ClientHeight(kNewsView),
                              static_cast<int>(picture.width), static_cast<int>(picture.height));
  page.SetZoom(kNewsView, zoom);
  LogPrint("NewsPage: loaded; zoom %d%%", zoom);
}

// The page may be closed while it is still loading, when OnTimer has not yet ended the timer.
void NewsPageProc::OnDestroy(platform::DialogPage& page) { page.KillTimer(kLoadTimer); }
