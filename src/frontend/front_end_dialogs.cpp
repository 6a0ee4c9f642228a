#include "frontend/front_end_dialogs.h"

#include <cstdio>
#include <string>

#include "core/login_params.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/display_settings.h"
#include "platform/dialogs/choice_dialog.h"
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

int ShowScreenModeFailureDialog(HWND, bool fullscreen) {
  platform::ChoiceDialog dialog;
  dialog.caption = GetProductDescription();
  // A failed switch to full screen adds the hint about the resolutions full screen can show.
  dialog.text = fullscreen ? Sjis("フルスクリーンモードへの切り替えに失敗しました。") : Sjis("ウィンドウモードへの切り替えに失敗しました。");
  dialog.text += "\r\n";
  dialog.text += Sjis("未対応の解像度である可能性があります。");
  if (fullscreen) {
    dialog.text += "\r\n";
    dialog.text += Sjis("起動時の環境設定で、「フルスクリーン不可」と　” 表示されていない ”　解像度で試してみてください。");
  }
  dialog.buttons = {Sjis("解像度を切り替えずに、ゲームを再開"), Sjis("ゲームを終了")};
  dialog.default_button = 0;
  // 1 resumes, 7 ends the game (the caller does), 2 is Escape.
  switch (platform::ShowChoiceDialog(dialog)) {
    case 0: return 1;
    case 1: return 7;
    default: return 2;
  }
}

