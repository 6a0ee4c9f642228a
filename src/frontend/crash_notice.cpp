#include "frontend/crash_notice.h"

#include <string>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "platform/dialogs/choice_dialog.h"

int ShowCrashNotice() {
  platform::ChoiceDialog dialog;
  dialog.caption = Sjis("お知らせ");
  if (FileBuffer text = LoadFileBuffer(GetResourcePath(4, "emergency.txt")))
    dialog.text.assign(reinterpret_cast<const char*>(text.data()), text.size());
  dialog.buttons = {Sjis("ゲームを起動する"), Sjis("Windowsに戻る"), Sjis("サポートにメールを送る")};
  dialog.default_button = 0;
  dialog.on_button = [](int button) {
    if (button == 2) {
      SendSupportMail(nullptr);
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

void SendSupportMail(HWND owner) { LogPrint("SendSupportMail: no mail client is set up"); }
