/*
 * Turns changes on the page into stored settings at once and then refills the controls from those
 * settings. Display changes pass through the write helpers and LoadDisplaySettings, network
 * changes through FillNetwork. The login test runs beside the page: the button starts it, a page
 * timer watches for its end, and the timer handler takes the notice and shows it. When the page
 * goes away, an edited user name is stored and the password field is emptied.
 */
#include "frontend/dialogs/display_network_page.h"

#include <string>

#include "core/globals.h"
#include "core/log.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/shared_queries.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"
#include "frontend/display_settings.h"
#include "frontend/online/account.h"
#include "frontend/online/login.h"
#include "frontend/online/update_check.h"
#include "graphics/d3d_application.h"
#include "platform/dialogs/message_box.h"
#include "platform/messages.h"
#include "platform/secure_wipe.h"

using platform::ControlKind;
using platform::DialogPage;

namespace {

constexpr int kLoginTimer = 2;
constexpr int kLoginTextLimit = 79;

// The settings that are stored whatever their value.
void WriteAlways(const char* name, std::int32_t value) {
  // A name without a DwordSetting still reaches the registry here and only the copy in g_Settings
  // is skipped. WriteWithDefault does nothing at all for such a name.
  if (const DwordSetting* setting = FindDwordSetting(name)) g_Settings.*(setting->member) = value;
  const DWORD stored = static_cast<DWORD>(value);
  WriteRegistryValue("main", name, REG_DWORD, &stored, 4);
}

// The settings stored unless they equal their defaults (a default is deleted).
void WriteWithDefault(const char* name, std::int32_t value) {
  if (const DwordSetting* setting = FindDwordSetting(name)) {
    g_Settings.*(setting->member) = value;
    WriteDwordSetting(*setting);
  }
}

void WriteResolution(int width, int height, int refresh) {
  WriteAlways("ScreenWidth", width);
  WriteAlways("ScreenHeight", height);
  WriteAlways("RefreshRate", refresh);
}

int BitsOf(D3DFORMAT format) {
  // Starts at 0, so a format for which the call sets no depth counts as not above 16 bits.
  int bits = 0;
  D3D_GetFormatName(format, &bits);
  return bits;
}

// Overwrites the user name field with the stored name, which is why the two network switches store
// an edited name before they call this. The password field is not refilled, so a half-typed
// password survives.
void FillNetwork(DialogPage& page) {
  const NetworkPage n = FillNetworkPage();
  page.SetChecked(kConnectNetworkCheck, n.connectNetwork);
  page.SetChecked(kAutoUpdateCheck, n.autoUpdate);
  // The connect switch is not in this list: it has to stay usable to turn the other controls on
  // again.
  for (int id : {kAutoUpdateCheck, kUserNameLabel, kPasswordLabel, kUserNameEdit, kPasswordEdit, kClearLoginButton,
                 kLoginTestButton})
    page.SetEnabled(id, n.controlsEnabled);
  page.SetText(kUserNameEdit, n.userName);
  page.SetText(kLoginTestButton, n.buttonText);
}

// The user name edit becomes the stored login (the password is never stored).
void StoreEditedName(DialogPage& page) {
  const std::string name = page.Text(kUserNameEdit);
  // An unchanged name causes no write. A failed write is only logged, and the text stays in the
  // field.
  if (name != StoredLoginName() && !StoreLoginName(name)) LogPrint("UserAccount: the login cannot be stored");
}

void WipePassword(DialogPage& page) {
  std::string text = page.Text(kPasswordEdit);
  // Overwrites the local copy before its memory is released, then empties the field itself.
  platform::SecureWipe(text);
  page.SetText(kPasswordEdit, "");
}

// AttachToolTip skips an id that the page does not have, so the table may name more controls than
// Layout creates.
const ToolTipEntry kToolTips[] = {
    {1069, "画面全体を使ってゲームをプレイします。"},
    {1070, "最大の色数でゲームをプレイします。\r\nチェックを外すと画質は若干落ちますが、動作が軽くなることがあります。"},
    {1071, "ゲーム画面の解像度を選びます。\r\n下の方ほど高品質ですが、速度が低下することがあります。"},
    {1072, "解像度の設定を初期設定に戻します。"},
    {1074, "画面モードの各設定を初期設定に戻します。"},
    {1073, "画面モードの各設定を現在のデスクトップと同じにします。\r\n液晶ディスプレイや高解像度でゲームを楽しみたい方向けですが、高速なビデオカードが必要です。"},
    {1120, "３Ｄ画面における画像の品質を選びます。\r\n正常に動作しない場合やビデオメモリが少ない場合は設定を変えてみてください。"},
    {1121, "16bitにすると動作が軽くなりますが、画面がちらつくことがあります。\r\n通常はAUTOにしてください。"},
    {1123, "地形テクスチャの解像度を粗くすることで消費メモリ量を減らします。"},
    {1124, "キャラクタの解像度を粗くすることで消費メモリ量を減らします。"},
    {1075, "表示速度をディスプレイ機器の垂直同期に合わせます。"},
    {1077, "ハードウェアカーソル機能がある場合、使用することでカーソルの動きをスムーズにします。\r\nマウスカーソルがうまく動かない場合は無効にしてみてください。"},
    {1076, "シェーダ機能を有効にします。\r\n正常に表示されない場合は無効にしてみてください。"},
    {1080, "ゲームパッドを有効にします。"},
    {1081, "マウスホイールを有効にします。"},
    {1082, "特定の環境における問題を回避するために、ムービーを再生しません。"},
    {1083, "ムービーを新しい方式で再生します。\r\n再生できない場合は従来の方法で再生します。"},
    {1078, "ミップマップを使用し描画品質を向上させます。\r\n正常に動作しない場合やビデオメモリが少ない場合は無効にしてみてください。"},
    {1079, "Desktop Window Manager による画面合成を無効にします。\r\nフレーム遅延を軽減出来る場合がありますが、Aeroも無効になります。\r\nOSの設定がすでに無効になっている場合は何も起こりません。"},
    {1092, ""},
    {1084, "インターネットに接続してオンライン機能を使用します。"},
    {1085, "起動時に最新のアップデートがないかチェックします。"},
    {1087, "登録されたユーザー名を入力します。"},
    {1089, "登録されたパスワードを入力します。"},
    {1091, "接続テストを行います。"},
    {1090, "ログイン情報をクリアします"},
};

}  // namespace

void ApplyTextureQuality(int item) {
  WriteAlways("DrawMode", item);
  // Items 0 and 1 store 0 here, item 2 and above store 73.
  WriteAlways("DepthFormat", item < 2 ? 0 : 73);  // 73: 16-bit depth with one stencil bit
  // Item 0 gives FieldReduce 0 and CharReduce 0, item 1 gives 1 and 0, item 2 gives 1 and 1. From
  // item 3 on, both keep the values they had.
  if (item <= 2) {
    WriteAlways("FieldReduce", item == 0 ? 0 : 1);
    WriteAlways("CharReduce", item == 2 ? 1 : 0);
  }
  // No page is passed here, so a caller that shows one has to load again with its page, as the
  // page reset does.
  LoadDisplaySettings();
}

DisplayNetworkPageProc::DisplayNetworkPageProc(std::function<void()> updateInstalling)
    : update_installing_(std::move(updateInstalling)) {}

DisplayNetworkPageProc::~DisplayNetworkPageProc() {
  // The window exists only once the login test has been pressed. It belongs to this object and is
  // kept for later tests until the object goes.
  if (login_window_) DestroyWindow(login_window_);
}

// The user name and password labels have ids of their own because FillNetwork enables and disables
// them together with their fields. The other labels are never addressed and share -1.
std::vector<platform::ControlSpec> DisplayNetworkPageProc::Layout() const {
  return {
      {-1, ControlKind::kLabel, Sjis("画面"), 0, 0},
      {kFullScreenCheck, ControlKind::kCheck, Sjis("フルスクリーンで起動する(&F)"), 0, 1},
      {kFullColourCheck, ControlKind::kCheck, Sjis("フルカラーで表示(&C)"), 0, 2},
      {-1, ControlKind::kLabel, Sjis("解像度(&R)"), 1, 0},
      {kResolutionCombo, ControlKind::kCombo, "", 1, 1, 2},
      {kResetResolutionButton, ControlKind::kButton, Sjis("解像度を戻す"), 1, 3},
      {kBestResolutionButton, ControlKind::kButton, Sjis("最高品質の解像度に設定する"), 2, 1},
      {kStandardDisplayButton, ControlKind::kButton, Sjis("標準的な設定にする"), 2, 2},
      {kVsyncCheck, ControlKind::kCheck, Sjis("垂直同期を行う(&V)"), 3, 1},
      {kShaderCheck, ControlKind::kCheck, Sjis("シェーダを使用する(&S)"), 3, 2},
      {kHardwareCursorCheck, ControlKind::kCheck, Sjis("ハードウェアカーソル有効(&H)"), 4, 1},
      {kMipMapCheck, ControlKind::kCheck, Sjis("ミップマップ有効(&M)"), 4, 2},
      {kDwmCheck, ControlKind::kCheck, Sjis("DWMコンポジション無効(&D)"), 5, 1},
      {kPadCheck, ControlKind::kCheck, Sjis("ゲームパッドを使用する(&P)"), 5, 2},
      {kWheelCheck, ControlKind::kCheck, Sjis("マウスホイールを使用する(&W)"), 6, 1},
      {kMovieSkipCheck, ControlKind::kCheck, Sjis("ムービーを再生しない(&O)"), 6, 2},
      {kEvrCheck, ControlKind::kCheck, Sjis("ムービーを新しい方式で再生する(&E)"), 7, 1, 2},
      {-1, ControlKind::kLabel, Sjis("ネットワーク"), 8, 0},
      {kConnectNetworkCheck, ControlKind::kCheck, Sjis("インターネットに接続する(&N)"), 8, 1},
      {kAutoUpdateCheck, ControlKind::kCheck, Sjis("起動時にアップデートをチェックする(&U)"), 8, 2},
      {kUserNameLabel, ControlKind::kLabel, Sjis("ユーザー名"), 9, 0},
      {kUserNameEdit, ControlKind::kEdit, "", 9, 1},
      {kClearLoginButton, ControlKind::kButton, Sjis("クリア"), 9, 2},
      {kPasswordLabel, ControlKind::kLabel, Sjis("パスワード"), 10, 0},
      {kPasswordEdit, ControlKind::kEdit, "", 10, 1, 1, true},
      {kLoginTestButton, ControlKind::kButton, Sjis("ログインテスト"), 10, 2},
      {kResetPageButton, ControlKind::kButton, Sjis("このページを初期設定に戻す"), 11, 1, 2},
  };
}

void DisplayNetworkPageProc::OnInit(DialogPage& page) {
  AttachToolTips(page, kToolTips);
  page.SetTextLimit(kUserNameEdit, kLoginTextLimit);
  page.SetTextLimit(kPasswordEdit, kLoginTextLimit);
  LoadDisplaySettings(&page);
  FillNetwork(page);
  // The test does not end with the page that started it. Without a timer on the new page, nothing
  // here would fetch its notice or restore the button text.
  if (LoginRunning()) page.SetTimer(kLoginTimer);  // a test started before a tab switch
}

// Returns false for ids and notifications it does not act on, and true once a command is dealt
// with, even if nothing was stored.
bool DisplayNetworkPageProc::OnCommand(DialogPage& page, int id, int code) {
  Settings& s = g_Settings;
  switch (id) {
    case kFullColourCheck:
    case kVsyncCheck:
    case kShaderCheck:
    case kHardwareCursorCheck:
    case kMipMapCheck:
    case kDwmCheck:
    case kPadCheck:
    case kWheelCheck:
    case kMovieSkipCheck:
    case kEvrCheck:
      if (code != platform::BN_CLICKED) return false;
      // A click on one switch stores the whole group from the state of the boxes, so each box must
      // already show its setting by then.
      WriteWithDefault("Vsync", page.Checked(kVsyncCheck));
      WriteWithDefault("HWCursor", page.Checked(kHardwareCursorCheck));
      WriteWithDefault("ShaderEnable", page.Checked(kShaderCheck));
      WriteWithDefault("PadEnable", page.Checked(kPadCheck));
      WriteWithDefault("WheelEnable", page.Checked(kWheelCheck));
      WriteAlways("Fullcolor", page.Checked(kFullColourCheck));
      WriteWithDefault("MipMap", page.Checked(kMipMapCheck));
      WriteWithDefault("MovieSkip", page.Checked(kMovieSkipCheck));
      // An unticked box stores -1, not 0; 0 is the value the page reset puts in the settings.
      WriteWithDefault("EvrMode2", page.Checked(kEvrCheck) ? 1 : -1);
      // The box is worded as "composition off", so a tick stores 0. While the box is disabled its
      // state says nothing about the setting, and the value is left alone.
      if (page.Enabled(kDwmCheck)) WriteWithDefault("DwmComposition", !page.Checked(kDwmCheck));
      g_UseEvrRenderer = UseEvrRenderer();
      [[fallthrough]];
    case kFullScreenCheck: {
      // Needed again because a click on the full screen box enters at this label without passing
      // the test above.
      if (code != platform::BN_CLICKED) return false;
      const D3DDISPLAYMODE desktop = DesktopDisplayMode();
      // A desktop mode with a zero side gives nothing to compare with, and the chosen resolution
      // is then kept.
      const bool known = desktop.Width > 0 && desktop.Height > 0;
      // A window as large as the desktop would not fit on it.
      if (!page.Checked(kFullScreenCheck) && known &&
          (s.ScreenWidth >= static_cast<int>(desktop.Width) || s.ScreenHeight >= static_cast<int>(desktop.Height))) {
        // One side reaching the desktop's is enough: a window of 1280 by 1080 on a desktop of 1920
        // by 1080 becomes 1024 by 576. The test reads the box and not the setting, because
        // Fullscreen is written only afterwards. The refresh rate is not changed.
        WriteAlways("ScreenWidth", 1024);
        WriteAlways("ScreenHeight", 576);
      }
      WriteWithDefault("Fullscreen", page.Checked(kFullScreenCheck));
      LoadDisplaySettings(&page);
      return true;
    }
    case kResolutionCombo: {
      if (code != platform::CBN_SELCHANGE) return false;
      const int index = page.Selection(kResolutionCombo);
      const std::vector<D3DDISPLAYMODE>& shown = ShownModes();
      // The selection is a position in the list of shown modes, so combo and list must have the
      // same order. A position outside the list stores nothing but still counts as handled.
      if (index < 0 || index >= static_cast<int>(shown.size())) return true;
      const D3DDISPLAYMODE mode = shown[index];
      WriteResolution(static_cast<int>(mode.Width), static_cast<int>(mode.Height), static_cast<int>(mode.RefreshRate));
      LoadDisplaySettings(&page);
      return true;
    }
    case kResetResolutionButton:
      // Resets only the size and refresh rate; full screen and colour depth stay as chosen.
      WriteResolution(1024, 576, 0);
      LoadDisplaySettings(&page);
      return true;
    case kBestResolutionButton:
    case kStandardDisplayButton: {
      const D3DDISPLAYMODE desktop = DesktopDisplayMode();
      // The best setting takes size and refresh rate from the desktop and goes full screen; the
      // standard one is a window of 1024 by 576.
      if (id == kBestResolutionButton) {
        WriteWithDefault("Fullscreen", 1);
        WriteResolution(static_cast<int>(desktop.Width), static_cast<int>(desktop.Height),
                        static_cast<int>(desktop.RefreshRate));
      } else {
        WriteWithDefault("Fullscreen", 0);
        WriteResolution(1024, 576, 0);
      }
      // Both buttons follow the desktop's colour depth: 32 bits store 1, 16 bits store 0.
      WriteAlways("Fullcolor", BitsOf(desktop.Format) > 16 ? 1 : 0);
      LoadDisplaySettings(&page);
      return true;
    }
    case kConnectNetworkCheck:
      StoreEditedName(page);  // a name typed but not stored yet stays
      WriteWithDefault("ConnectNetwork", page.Checked(kConnectNetworkCheck));
      FillNetwork(page);
      return true;
    case kAutoUpdateCheck:
      StoreEditedName(page);
      WriteWithDefault("AutoUpdate", page.Checked(kAutoUpdateCheck));
      FillNetwork(page);
      // s refers to g_Settings and so already holds the value just written: unticking the box
      // starts no check. The callback comes last because it ends the dialog, and it may be empty.
      if (s.ConnectNetwork && s.AutoUpdate && CheckForUpdate(page.Window()) && update_installing_) update_installing_();
      return true;
    case kUserNameEdit:
    case kPasswordEdit:
      // Stores the name when either field loses the focus, so typing does not write to the
      // registry at each key.
      if (code != platform::EN_KILLFOCUS) return false;
      StoreEditedName(page);
      return true;
    case kClearLoginButton:
      if (MessageBoxA(page.Window(), Sjis("本当にクリアしても良いですか？"), Sjis("確認"),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        ClearStoredLogin();
        page.SetText(kUserNameEdit, "");
        WipePassword(page);
      }
      return true;
    case kLoginTestButton: {
      StoreEditedName(page);
      // Created on the first test and used again by later ones.
      if (!login_window_) login_window_ = CreateMessageWindow("network page", DefWindowProcA);
      // The password has to be copied out before the field is emptied. The field is emptied
      // whether or not the test starts, so another test needs it typed again.
      std::string password = page.Text(kPasswordEdit);
      WipePassword(page);
      // The timer runs only for a test that did start. The button text is fetched after the start
      // so that it can show the new state.
      if (StartLogin(login_window_, std::move(password))) page.SetTimer(kLoginTimer);
      page.SetText(kLoginTestButton, FillNetworkPage().buttonText);
      return true;
    }
    case kResetPageButton:
      if (code != platform::BN_CLICKED || !ConfirmPageReset(page)) return true;
      // DepthFormat, FieldReduce and CharReduce are stored again further down by
      // ApplyTextureQuality(0).
      for (const char* name : {"Fullscreen", "Fullcolor", "DepthFormat", "FieldReduce", "CharReduce", "HWCursor", "Vsync"})
        DeleteRegistryValue("main", name);
      for (const char* name : {"ShaderEnable", "PadEnable", "WheelEnable", "MipMap", "DwmComposition"}) {
        // The write puts the value into g_Settings, and the delete then removes what is stored.
        // PadEnable, for example, ends as 1 in memory with no registry value.
        WriteWithDefault(name, 1);
        DeleteRegistryValue("main", name);
      }
      for (const char* name : {"MovieSkip", "EvrMode2"}) {
        WriteWithDefault(name, 0);
        DeleteRegistryValue("main", name);
      }
      WriteResolution(1024, 576, 0);
      // Where the box is disabled, HWCursor stays deleted as above.
      if (page.Enabled(kHardwareCursorCheck)) {
        page.SetChecked(kHardwareCursorCheck, true);
        WriteWithDefault("HWCursor", 1);
      }
      ApplyTextureQuality(0);
      WriteWithDefault("ConnectNetwork", 1);
      WriteWithDefault("AutoUpdate", 1);
      // The controls are refilled only now, after the last write, so they show the complete reset.
      LoadDisplaySettings(&page);
      FillNetwork(page);
      return true;
    default:
      return false;
  }
}

// Layout creates no control that scrolls.
void DisplayNetworkPageProc::OnScroll(DialogPage&, int, int) {}

// The login test's end: its notice, and the test button's text again.
void DisplayNetworkPageProc::OnTimer(DialogPage& page, int id) {
  // A tick during the test does nothing, and the timer keeps running until the test has ended.
  if (id != kLoginTimer || LoginRunning()) return;
  // Stopped before the message box, so that no further tick arrives while the box is open.
  page.KillTimer(kLoginTimer);
  FillNetwork(page);
  // Without a notice no box appears. The icon is chosen by comparing the caption with the error
  // caption, so the two texts must be changed together.
  if (const std::optional<LoginNotice> notice = TakeLoginNotice())
    MessageBoxA(page.Window(), notice->text.c_str(), notice->caption.c_str(),
                MB_OK | (notice->caption == Sjis("エラー") ? MB_ICONWARNING : MB_ICONINFORMATION));
}

void DisplayNetworkPageProc::OnDestroy(DialogPage& page) {
  page.KillTimer(kLoginTimer);
  // Catches a name whose field never reported losing the focus. A running test is not stopped
  // here; OnInit picks it up if the page is shown again.
  StoreEditedName(page);
  WipePassword(page);
}
