#include "frontend/crash_notice.h"

#include <string>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/online/text_codec.h"
#include "platform/dialogs/choice_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/files/disk_path.h"
#include "platform/shell/clipboard.h"
#include "platform/shell/shell_execute.h"
#include "platform/text_encoding.h"

int ShowCrashNotice() {
  platform::ChoiceDialog dialog;
  dialog.caption = Sjis("お知らせ");
  if (FileBuffer text = LoadFileBuffer(GetResourcePath(4, "emergency.txt")))
    dialog.text.assign(reinterpret_cast<const char*>(text.data()), text.size());
  dialog.buttons = {Sjis("ゲームを起動する"), Sjis("デスクトップに戻る"), Sjis("サポートにメールを送る")};
  dialog.default_button = 0;
  // The report of the run that did not end normally is the log kept at this start (the
  // run's own log starts empty).
  dialog.on_button = [](int button, HWND notice) {
    if (button == 2) {
      SendSupportMail(notice, GetCrashLogPath());
      return false;
    }
    return true;
  };
  int pressed = platform::ShowChoiceDialog(dialog);
  if (pressed == 0) {
    g_Settings.SafetyQuit = 0;
    WriteDwordSetting("SafetyQuit");
    return 1;
  }
  return 2;
}

namespace {

// The maker's support address.
constexpr const char* kSupportAddress = "support@pellumorworks.example";

}  // namespace

std::string SupportMailAddress() {
  const std::string crlf = "%0D%0A";
  std::string url = "mailto:" + UriEncode(kSupportAddress, "@") + "?subject=" +
                    UriEncode(platform::Cp932ToUtf8(GetProductDescription())) + ":" + UriEncode("サポート依頼") +
                    "&body=" + crlf + UriEncode("Ctrlキーを押しながら、Vを押してください。") + crlf +
                    UriEncode("前回動作時のレポートが貼り付けられます。") + crlf;
  if (url.size() > 4095) url.resize(4095);
  return url;
}

std::string MailFailureText(bool reportCopied, const char* log_path) {
  std::string text = Sjis("メールソフトを起動できませんでした。\n"
                          "お手数ですが、次のアドレスへメールでお知らせください。\n\n");
  text += kSupportAddress;
  text += "\n\n";
  if (const auto log = platform::EngineToNative(log_path ? log_path : GetLogPath())) {
    text += Sjis(reportCopied ? "前回動作時のレポートをクリップボードにコピーしました。\n"
                                "メールの本文に貼り付けるか、次のファイルを添付してください。\n"
                              : "前回動作時のレポートは次のファイルにあります。\nメールに添付してください。\n");
    text += platform::Utf8ToCp932(*log);
  }
  return text;
}

bool SendSupportMail(HWND owner, const char* log_path) {
  // The clipboard gets the last run's log and the support text after it; without a log it
  // is left empty.
  if (!log_path) log_path = GetLogPath();
  std::string text;
  if (FileBuffer log = LoadFileBuffer(log_path)) {
    text.assign(reinterpret_cast<const char*>(log.data()), log.size());
    if (FileBuffer support = LoadFileBuffer(GetResourcePath(4, "support.txt")))
      text.append(reinterpret_cast<const char*>(support.data()), support.size());
  }
  const bool copied = platform::SetClipboardText(platform::Cp932ToUtf8(text));
  if (!copied) LogPrint("SendSupportMail: no clipboard");
  if (platform::OpenMailLink(SupportMailAddress())) return true;
  // Without a mail program the player is told where to write, above the window that asked.
  LogPrint("SendSupportMail: no mail program could be started");
  MessageBoxA(owner, MailFailureText(copied && !text.empty(), log_path).c_str(), Sjis("エラー"),
              MB_OK | MB_ICONWARNING);
  return false;
}
