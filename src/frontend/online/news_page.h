// The news tab of the start-up dialog ("お知らせ"): the maker's news page for the product in
// a web view, or, when the player does not allow network use, the local page "index.html"
// beside the program. With the network allowed but no news server set (or one that is not
// an https address) the local page is shown under a line saying that the server could not
// be reached. Either gets the common server query (product and build; never the
// account). Once the page has loaded it is zoomed so that a page laid out for "back.jpg"
// fills the view. The view goes only to the news host over HTTPS (or the local page); links
// elsewhere open in the desktop's web browser.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/dialog_page.h"

constexpr int kNewsView = 1094;
constexpr int kNewsNotice = 1095;  // the line under the view; hidden while the server's page shows

// The address the page opens and the addresses it may go to by itself; an empty address
// when there is nothing to show (no local page where it is needed). `unreachable`: the
// network is allowed but there is no server to reach, so the local page stands in.
struct NewsAddress {
  std::string url;
  std::vector<std::string> allowed;
  bool unreachable = false;
};
NewsAddress NewsPageAddress();

// The zoom that fits a page laid out for a picture of that size into the view: the zoom
// scaled by the smaller of the two ratios, rounded; the zoom unchanged when a size is unknown.
int FittedZoom(int zoom, int viewWidth, int viewHeight, int pictureWidth, int pictureHeight);

class NewsPageProc : public platform::DialogPageProc {
 public:
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnTimer(platform::DialogPage& page, int id) override;
  void OnDestroy(platform::DialogPage& page) override;
};
