#include "frontend/front_end_dialogs.h"

#include <cstdio>
#include <string>

#include "core/login_params.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/display_settings.h"
#include "platform/dialogs/message_box.h"

void ApplyDisplayFormatSettings() { ApplyPresentSettings(); }

std::string VersionDialogText() {
  std::string text = GetModuleVersionText();
  if (const char* nickname = GetLoginParam("nickname")) {
    char line[512];
    std::snprintf(line, sizeof line, Sjis("\n'%s' でログインしています。"), nickname);
    text += line;
  }
  return text;
}

void ShowVersionDialog(HWND owner) {
  const std::string text = VersionDialogText();
  MessageBoxA(owner, text.c_str(), Sjis("バージョン情報"), MB_OK | MB_ICONINFORMATION);
}

int ShowScreenModeFailureDialog(HWND owner, bool fullscreen) {
  const char* text = fullscreen ? Sjis("フルスクリーンモードへの切り替えに失敗しました。\r\nゲームを続けますか？")
                                : Sjis("ウィンドウモードへの切り替えに失敗しました。\r\nゲームを続けますか？");
  // No (7) is "ゲームを終了".
  return MessageBoxA(owner, text, Sjis("エラー"), MB_YESNO | MB_ICONWARNING);
}

