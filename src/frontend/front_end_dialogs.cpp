#include "frontend/front_end_dialogs.h"

#include <string>

#include "core/log.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/display_settings.h"
#include "platform/dialogs/message_box.h"

void ApplyDisplayFormatSettings() { ApplyPresentSettings(); }

void ShowVersionDialog(HWND owner) {
  std::string text = GetModuleVersionText();
  MessageBoxA(owner, text.c_str(), Sjis("バージョン情報"), MB_OK | MB_ICONINFORMATION);
}

int ShowScreenModeFailureDialog(HWND owner, bool fullscreen) {
  const char* text = fullscreen ? Sjis("フルスクリーンモードへの切り替えに失敗しました。\r\nゲームを続けますか？")
                                : Sjis("ウィンドウモードへの切り替えに失敗しました。\r\nゲームを続けますか？");
  // No (7) is "ゲームを終了".
  return MessageBoxA(owner, text, Sjis("エラー"), MB_YESNO | MB_ICONWARNING);
}

void ShowScreenshotPostDialog(HWND, const char* path) {
  LogPrint("ScreenshotPost: posting \"%s\" is not available yet", path ? path : "");
}
