/*
 * Runs a one-page dialog that posts a screenshot to the game server. ShowScreenshotPostDialog
 * opens a PostPage, whose OnInit fetches the posting rules and whose OnCommand checks the title,
 * asks for confirmation and uploads the file. The page leaves its verdict in an Outcome owned by
 * ShowScreenshotPostDialog, which turns it into a message box after the dialog has returned. A
 * cancel by the player leaves the Outcome unset, so nothing more is shown.
 */
#include "frontend/online/screenshot_post_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "core/text_literal.h"
#include "frontend/online/game_server.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"

using platform::ControlKind;
using platform::DialogPage;

namespace {

constexpr std::size_t kTitleMax = 4095;

const char* ConnectionFailure() {
  return Sjis("サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\n"
              "しばらく間を空けてから試してみてください。");
}

// The message box shown once the dialog has gone.
struct Outcome {
  bool shown = false;
  std::string text;
  std::string caption;
  void Set(std::string t, const char* c) {
    shown = true;
    text = std::move(t);
    caption = c;
  }
};

class PostPage : public platform::DialogPageProc {
 public:
  PostPage(std::string path, Outcome* outcome) : path_(std::move(path)), outcome_(outcome) {}

  std::vector<platform::ControlSpec> Layout() const override {
    // The title edit comes first: it takes the keyboard when the dialog opens.
    return {{kPostTitle, ControlKind::kEdit, "", 1, 1, 2},
            {kPostText, ControlKind::kTextView, "", 0, 0, 3},
            {kPostTitleLabel, ControlKind::kLabel, Sjis("タイトル"), 1, 0},
            {kPostSpoiler, ControlKind::kCheck, Sjis("ネタバレ扱いにする（サムネイルに表示されません）"), 2, 0, 3},
            {IDOK, ControlKind::kButton, Sjis("送信する"), 3, 1},
            {IDCANCEL, ControlKind::kButton, Sjis("キャンセル"), 3, 2}};
  }

  // Asks for the rules before the player can type. Both refusals fill outcome_ and then end the
  // dialog with -1, so the reason is still told after the page has gone.
  void OnInit(DialogPage& page) override {
    std::string rules;
    if (!RequestGameServer("../ss_regulation.php", nullptr, &rules)) {
      outcome_->Set(ConnectionFailure(), Sjis("エラー"));
      page.EndDialog(-1);
      return;
    }
    // The server refuses posting and says why, or sends its rules marked with a '*'.
    if (rules.empty() || rules[0] != '*') {
      outcome_->Set(rules, Sjis("エラー"));
      page.EndDialog(-1);
      return;
    }
    page.SetText(kPostText, rules);
    page.SetTextLimit(kPostTitle, kPostTitleLimit);
  }

  bool OnCommand(DialogPage& page, int id, int) override {
    if (id == IDCANCEL) {
      page.EndDialog(-1);
      return true;
    }
    if (id != IDOK) return false;
    const std::string title = page.Text(kPostTitle).substr(0, kTitleMax);
    // Returning true marks the command as handled while the dialog stays open, so the player can
    // add a title or, below, answer no and go on editing.
    if (title.empty()) {
      MessageBoxA(page.Window(), Sjis("タイトルを入力してください。"), Sjis("お知らせ"), MB_OK);
      return true;
    }
    const bool spoiler = page.Checked(kPostSpoiler);
    const std::string question = title + "\r\n" + Sjis(spoiler ? "ネタバレ属性：あり" : "ネタバレ属性：なし") + "\r\n" +
                                 Sjis("この内容でアップロードしてもよろしいですか？");
    if (MessageBoxA(page.Window(), question.c_str(), Sjis("確認"), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
      return true;
    // The upload is over when UploadToGameServer returns, so the title is locked and the notice
    // set before the call.
    page.SetEnabled(kPostTitleLabel, false);
    page.SetEnabled(kPostTitle, false);
    page.SetText(kPostText, Sjis("\nデータをアップロード中です..."));

    HttpForm form;
    form.files.push_back({"ss", path_, nullptr, 0, PostedFileName(path_)});
    form.fields = {{"comment", title}, {"secret", spoiler ? "1" : "0"}};
    std::string reply;
    const bool sent = UploadToGameServer(form, &reply);
    const ServerReply answer = ParseServerReply(reply);
    // From here the dialog's result is 0 whatever the server answered. A failed request, or a code
    // from 0 to just below kServerSuccess, gives the connection text; kServerSuccess gives the
    // server's message as a notice; other codes, negative ones included, give it as an error.
    page.EndDialog(0);
    // A request that failed is told as the connection failure it is, not as an empty error.
    if (!sent || (answer.code >= 0 && answer.code < kServerSuccess))
      outcome_->Set(ConnectionFailure(), Sjis("エラー"));
    else if (answer.code == kServerSuccess)
      outcome_->Set(answer.message, Sjis("お知らせ"));
    else
      outcome_->Set(answer.message, Sjis("エラー"));
    return true;
  }

  void OnScroll(DialogPage&, int, int) override {}
  void OnDestroy(DialogPage&) override {}

 private:
  std::string path_;
  Outcome* outcome_;
};

}  // namespace

std::string PostedFileName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t separator = path.find_last_of("\\/");
  // A dot before the last separator belongs to a folder: in "shots.v2/image" the dot is at 5 and
  // the separator at 8, so the result is "screenshot".
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return "screenshot";
  const std::string extension = path.substr(dot + 1);
  // An empty extension ("shot.") or one longer than 8 characters is dropped. The lambda takes
  // unsigned char because isalnum is undefined for negative values.
  const bool plain = !extension.empty() && extension.size() <= 8 &&
                     std::all_of(extension.begin(), extension.end(),
                                 [](unsigned char c) { return std::isalnum(c) && c < 0x80; });
  return plain ? "screenshot." + extension : "screenshot";
}

int ShowScreenshotPostDialog(HWND owner, const char* path) {
  // Must outlive the dialog, because the page writes through a pointer to it.
  Outcome outcome;
  platform::TabbedDialog dialog;
  dialog.caption = Sjis("スクリーンショットの投稿");
  dialog.owner = owner;
  dialog.tabs = {""};
  dialog.hide_tabs = true;
  dialog.cancel_id = IDCANCEL;
  const std::string file = path ? path : "";
  dialog.make_page = [&](int) -> std::unique_ptr<platform::DialogPageProc> {
    return std::make_unique<PostPage>(file, &outcome);
  };
  const int result = platform::ShowTabbedDialog(dialog);
  if (outcome.shown) MessageBoxA(owner, outcome.text.c_str(), outcome.caption.c_str(), MB_OK);
  return result;
}
