#include "frontend/front_end_dialogs.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/icon_resources.h"
#include "core/login_params.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/display_settings.h"
#include "platform/dialogs/choice_dialog.h"
#include "platform/dialogs/tabbed_dialog.h"

namespace {

class VersionPage : public platform::DialogPageProc {
 public:
  std::vector<platform::ControlSpec> Layout() const override {
    using platform::ControlKind;
    return {{kVersionIcon, ControlKind::kIcon, "", 0, 0},
            {kVersionText, ControlKind::kLabel, "", 0, 1, 2},
            {IDOK, ControlKind::kButton, "OK", 1, 2}};
  }

  void OnInit(platform::DialogPage& page) override {
    page.SetText(kVersionText, VersionDialogText());
    // The program's icons are kept for the whole run: nothing is released when the page closes.
    page.SetIcon(kVersionIcon, LoadIconResource(kApplicationIconResource));
  }

  bool OnCommand(platform::DialogPage& page, int id, int) override {
    if (id != IDOK) return false;
    page.EndDialog(0);
    return true;
  }

  void OnScroll(platform::DialogPage&, int, int) override {}
  void OnDestroy(platform::DialogPage&) override {}
};

}  // namespace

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

int ShowVersionDialog(HWND) {
  platform::TabbedDialog dialog;
  dialog.caption = Sjis("バージョン情報");
  dialog.icon = LoadIconResource(kApplicationIconResource);
  dialog.tabs = {""};
  dialog.hide_tabs = true;  // Escape and the close box close it with 0, as OK does
  dialog.make_page = [](int) -> std::unique_ptr<platform::DialogPageProc> { return std::make_unique<VersionPage>(); };
  return platform::ShowTabbedDialog(dialog);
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

