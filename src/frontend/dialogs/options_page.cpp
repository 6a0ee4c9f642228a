/*
 * Shows and edits a group of fields in g_Settings. The combo boxes, the sliders and the two check
 * boxes that enable a slider store their setting as they change; the remaining check boxes are
 * shown by ShowChecks and read back only in OnDestroy, which also saves to the registry. The
 * texture filters differ: each change is written and drawn at once, and OnInit reads them from the
 * registry again. The Show and Enable helpers look at g_Settings and not at the controls, so a
 * setting has to be stored before its helper is called.
 */
#include "frontend/dialogs/options_page.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/cursor_definitions.h"
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/login_params.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_image_cache.h"

using platform::ControlKind;
using platform::ControlSpec;
using platform::DialogPage;

namespace {

// The tool tip table in OnInit repeats these ids as plain numbers; the two have to be changed
// together.
enum : int {
  kAutoMoveCheck = 1003,
  kSpeedLabel = 1004,
  kOptionsPageSpeedSlider = 1005,
  kBalloonCheck = 1006,
  kBalloonLabel = 1007,
  kBalloonSlider = 1008,
  kWindowDisguise = 1009,
  kFullScreenDisguise = 1010,
  kCursorImage = 1011,
  kPauseInactive = 1012,
  kAdvEffect = 1013,
  kAdvCacheStand = 1014,
  kFilterMin = 1015,
  kFilterMag = 1016,
  kOptionsPageResetButton = 1017,
  kBtlAreaVisible = 1244,
  kBtlRapidAuto = 1245,
  kBtlLogVisible = 1246,
};

// Indexed by CursorSpeed - 1, from fastest to slowest. The slider runs the other way, as 5 -
// CursorSpeed, so its upper end (4) is speed 1.
const char* const kSpeedNames[] = {"瞬時", "高速", "中速", "低速"};  // "CursorSpeed" 1..4
// The position in this list is the stored disguise value for both combo boxes, so reordering the
// names would change what saved settings mean.
const char* const kDisguiseNames[] = {"黒画面", "メモ帳風", "タスクトレイ"};
// Indexed by the filter value from TextureFilterChoices, 0 to 5, and not by a row of the combo
// box.
const char* const kFilterNames[] = {"なし", "線形", "異方性(x2)", "異方性(x4)", "異方性(x8)", "異方性(x16)"};

bool FullScreen() { return !g_presentParams.Windowed; }

// The index of the cursor picture in force since start-up: the page's default.
int StartupCursorImage() { return CursorSet(); }

void ShowSpeed(DialogPage& page) {
  // The clamp guards the name table against a stored speed outside 1..4 and leaves the setting
  // itself alone.
  const int speed = std::clamp(g_Settings.CursorSpeed, 1, 4);
  page.SetText(kSpeedLabel, std::string(Sjis("速度(")) + Sjis(kSpeedNames[speed - 1]) + ")");
}

void ShowBalloonTime(DialogPage& page) {
  char text[64];
  const int ms = g_Settings.BalloonTime;
  // Whole seconds and one decimal, cut and not rounded: 1500 gives 1.5 and 1290 gives 1.2.
  std::snprintf(text, sizeof text, Sjis("表示まで %d.%d秒"), ms / 1000, (ms / 100) % 10);
  page.SetText(kBalloonLabel, text);
}

void EnableSpeed(DialogPage& page) {
  page.SetEnabled(kSpeedLabel, g_Settings.CursorAutoMove != 0);
  page.SetEnabled(kOptionsPageSpeedSlider, g_Settings.CursorAutoMove != 0);
}

void EnableBalloonTime(DialogPage& page) {
  page.SetEnabled(kBalloonLabel, g_Settings.BalloonEnable != 0);
  page.SetEnabled(kBalloonSlider, g_Settings.BalloonEnable != 0);
}

// In full screen the game always pauses while inactive: the box shows so and cannot change.
void ShowPauseInactive(DialogPage& page) {
  // Only the display is forced; the setting keeps the player's choice for windowed mode, and
  // OnDestroy does not read the box in full screen.
  page.SetChecked(kPauseInactive, FullScreen() || g_Settings.PauseInactive != 0);
  page.SetEnabled(kPauseInactive, !FullScreen());
}

void FillFilters(DialogPage& page, int id, bool magnification, int value) {
  page.ClearItems(id);
  // Without a device the zeroed capabilities offer no filter and the list stays empty.
  D3DCAPS9 none{};
  const D3DCAPS9& caps = g_d3dApp ? g_d3dApp->caps : none;
  for (int choice : TextureFilterChoices(caps, magnification)) {
    // The filter value travels as item data because a device may lack some: with linear but no
    // point filter, row 0 holds 1. A stored value that is not offered selects nothing here.
    page.AddItem(id, Sjis(kFilterNames[choice]), choice);
    if (choice == value) page.Select(id, page.ItemCount(id) - 1);
  }
}

// Searches by item data, as rows and filter values need not agree. With no match the selection
// stays as it was.
void SelectFilter(DialogPage& page, int id, int value) {
  for (int i = 0; i < page.ItemCount(id); ++i)
    if (page.ItemData(id, i) == value) page.Select(id, i);
}

// The new filter shows behind the dialog at once.
void StoreFilters() {
  WriteDwordSetting("TextureFilterMin");
  WriteDwordSetting("TextureFilterMag");
  RunFrameTicks(false);
}

// These boxes have no case in OnCommand. They must be shown again after code changes their
// settings, or OnDestroy would copy the old ticks back.
void ShowChecks(DialogPage& page) {
  const Settings& s = g_Settings;
  page.SetChecked(kAdvEffect, s.AdvEffectEnable != 0);
  page.SetChecked(kAdvCacheStand, s.AdvCacheStand != 0);
  page.SetChecked(kBtlAreaVisible, s.BtlAreaVisible != 0);
  page.SetChecked(kBtlRapidAuto, s.BtlRapidAuto != 0);
  page.SetChecked(kBtlLogVisible, s.BtlLogVisible != 0);
  ShowPauseInactive(page);
}

}  // namespace

std::int32_t g_AdvNude = 0;

std::vector<int> TextureFilterChoices(const D3DCAPS9& caps, bool magnification) {
  const DWORD point = magnification ? D3DPTFILTERCAPS_MAGFPOINT : D3DPTFILTERCAPS_MINFPOINT;
  const DWORD linear = magnification ? D3DPTFILTERCAPS_MAGFLINEAR : D3DPTFILTERCAPS_MINFLINEAR;
  const DWORD anisotropic = magnification ? D3DPTFILTERCAPS_MAGFANISOTROPIC : D3DPTFILTERCAPS_MINFANISOTROPIC;
  std::vector<int> choices;
  if (caps.TextureFilterCaps & point) choices.push_back(0);
  if (caps.TextureFilterCaps & linear) choices.push_back(1);
  // Value v needs a MaxAnisotropy of at least 2 to the power v - 1: 2 for value 2, 16 for value 5.
  // A device with a maximum of 8 therefore gets 2, 3 and 4.
  if (caps.TextureFilterCaps & anisotropic)
    for (int value = 2; value <= 5; ++value)
      if (caps.MaxAnisotropy >= (DWORD{1} << (value - 1))) choices.push_back(value);
  return choices;
}

// The combo boxes and the labels for speed and delay start empty and are filled by OnInit. Rows
// with id -1 are captions that the page does not address again.
std::vector<ControlSpec> OptionsPageProc::Layout() const {
  return {
      {-1, ControlKind::kLabel, Sjis("マウスカーソル"), 0, 0},
      {kAutoMoveCheck, ControlKind::kCheck, Sjis("マウスカーソル自動移動"), 0, 1},
      {kOptionsPageSpeedSlider, ControlKind::kSlider, "", 0, 2},
      {kSpeedLabel, ControlKind::kLabel, "", 0, 3},
      {kCursorImage, ControlKind::kCombo, "", 1, 1},
      {-1, ControlKind::kLabel, Sjis("説明"), 2, 0},
      {kBalloonCheck, ControlKind::kCheck, Sjis("説明ウィンドウ"), 2, 1},
      {kBalloonSlider, ControlKind::kSlider, "", 2, 2},
      {kBalloonLabel, ControlKind::kLabel, "", 2, 3},
      {-1, ControlKind::kLabel, Sjis("偽装(ウィンドウ)"), 3, 0},
      {kWindowDisguise, ControlKind::kCombo, "", 3, 1},
      {-1, ControlKind::kLabel, Sjis("偽装(フルスクリーン)"), 4, 0},
      {kFullScreenDisguise, ControlKind::kCombo, "", 4, 1},
      {kPauseInactive, ControlKind::kCheck, Sjis("非アクティブ時に一時停止する"), 5, 1, 3},
      {-1, ControlKind::kLabel, Sjis("シナリオ"), 6, 0},
      {kAdvEffect, ControlKind::kCheck, Sjis("エフェクトを有効にする"), 6, 1, 3},
      {kAdvCacheStand, ControlKind::kCheck, Sjis("立ち絵を再利用し高速化する"), 7, 1, 3},
      {-1, ControlKind::kLabel, Sjis("フィルタ(min)"), 8, 0},
      {kFilterMin, ControlKind::kCombo, "", 8, 1},
      {-1, ControlKind::kLabel, Sjis("フィルタ(max)"), 9, 0},
      {kFilterMag, ControlKind::kCombo, "", 9, 1},
      {-1, ControlKind::kLabel, Sjis("戦闘"), 10, 0},
      {kBtlAreaVisible, ControlKind::kCheck, Sjis("行動時、範囲を表示する"), 10, 1, 3},
      {kBtlRapidAuto, ControlKind::kCheck, Sjis("おまかせ中は高速化する"), 11, 1, 3},
      {kBtlLogVisible, ControlKind::kCheck, Sjis("戦闘ログを表示する"), 12, 1, 3},
      {kOptionsPageResetButton, ControlKind::kButton, Sjis("このページを初期設定に戻す"), 13, 1, 2},
  };
}

void OptionsPageProc::OnInit(DialogPage& page) {
  Settings& s = g_Settings;
  ShowChecks(page);
  // The row number itself is the CursorImage value, so the records are added in their own order
  // and the item data carries nothing.
  for (const CursorRecord& record : CursorRecords()) page.AddItem(kCursorImage, record.DisplayName(), 0);
  page.Select(kCursorImage, s.CursorImage);
  for (int id : {kWindowDisguise, kFullScreenDisguise})
    for (const char* name : kDisguiseNames) page.AddItem(id, Sjis(name), 0);
  page.Select(kWindowDisguise, s.WindowDisguiseType);
  page.Select(kFullScreenDisguise, s.FullScreenDisguiseType);

  page.SetChecked(kBalloonCheck, s.BalloonEnable != 0);
  page.SetRange(kBalloonSlider, 0, 3);
  // The slider moves in steps of 500 ms, from 0 to 1500. A stored 1200 puts it at 2, while the
  // label still says 1.2 until the slider moves.
  page.SetPosition(kBalloonSlider, s.BalloonTime / 500);
  ShowBalloonTime(page);
  EnableBalloonTime(page);

  page.SetChecked(kAutoMoveCheck, s.CursorAutoMove != 0);
  page.SetRange(kOptionsPageSpeedSlider, 1, 4);
  page.SetPosition(kOptionsPageSpeedSlider, 5 - s.CursorSpeed);
  ShowSpeed(page);
  EnableSpeed(page);

  // The filters may have been stored by an earlier opening of the page: read them again.
  ReadRegistryValue("main", "TextureFilterMin", &s.TextureFilterMin, 4);
  ReadRegistryValue("main", "TextureFilterMag", &s.TextureFilterMag, 4);
  // Has to follow the registry reads above, since the stored value decides which row is selected.
  FillFilters(page, kFilterMin, false, s.TextureFilterMin);
  FillFilters(page, kFilterMag, true, s.TextureFilterMag);

  static constexpr ToolTipEntry kTips[] = {
      {1006, "特定のメニューで説明が吹き出しで表示されます。"},
      {1008, "説明ウィンドウが開くまでの時間を調整します。"},
      {1003, "メニューが表示されたときに自動的にマウスカーソルが移動します。"},
      {1005, "マウスカーソルが移動する速さを調整します。"},
      {1011, "マウスカーソルの見た目を変更します。"},
      {1013, "シナリオパートのエフェクトを有効にします。"},
      {1014, "立ち絵を再利用し、高速に早送りできるようにします。\r\nメモリが少ない環境では効果が弱い場合があります。"},
      {1015, "画像を表示するときの補間の種類を選びます。\r\n基本的に下のものほど滑らかになります。"},
      {1016, "画像を表示するときの補間の種類を選びます。\r\n基本的に下のものほど滑らかになります。"},
      {1009, "ウィンドウモード時の偽装の種類です。\r\nゲーム中にF1を押すと偽装します。"},
      {1010, "フルスクリーン時の偽装の種類です。\r\nゲーム中にF1を押すと偽装します。"},
      {1012, "デスクトップやほかのウィンドウをクリックするなどして\r\nゲームを非アクティブにしたときに、ゲームの進行を一時停止します。"},
      {1244, "キャラクターが行動する直前に、効果範囲を表示します。"},
      {1245, "「おまかせ」コマンド実行中は高速にアニメーションし、早く戦闘が終わるようにします。"},
      {1246, "各々の行動やその結果の記録を表示します。"},
      {1017, ""},
  };
  AttachToolTips(page, kTips);
}

bool OptionsPageProc::OnCommand(DialogPage& page, int id, int code) {
  Settings& s = g_Settings;
  switch (id) {
    case kAutoMoveCheck:
      // Takes the state of the box instead of toggling, so a repeated notification gives the same
      // result. The store comes first because EnableSpeed looks at the setting.
      s.CursorAutoMove = page.Checked(id) ? 1 : 0;
      EnableSpeed(page);
      return true;
    case kBalloonCheck:
      s.BalloonEnable = page.Checked(id) ? 1 : 0;
      EnableBalloonTime(page);
      return true;
    case kWindowDisguise:
    case kFullScreenDisguise:
    case kCursorImage: {
      if (code != platform::CBN_SELCHANGE) return false;
      const int index = page.Selection(id);
      // No row is selected: the setting keeps its value and the command still counts as handled.
      if (index < 0) return true;
      (id == kWindowDisguise ? s.WindowDisguiseType : id == kFullScreenDisguise ? s.FullScreenDisguiseType : s.CursorImage) =
          index;
      return true;
    }
    case kFilterMin:
    case kFilterMag: {
      if (code != platform::CBN_SELCHANGE) return false;
      const int index = page.Selection(id);
      if (index < 0) return true;
      (id == kFilterMin ? s.TextureFilterMin : s.TextureFilterMag) = static_cast<std::int32_t>(page.ItemData(id, index));
      // Saved right away and not in OnDestroy, because OnInit reads the filters from the registry
      // each time the page opens and an unsaved choice could be replaced by an older one.
      WriteDwordSetting(id == kFilterMin ? "TextureFilterMin" : "TextureFilterMag");
      RunFrameTicks(false);
      return true;
    }
    case kOptionsPageResetButton: {
      if (code != platform::BN_CLICKED) return false;
      if (!ConfirmPageReset(page)) return true;
      const Settings& d = DefaultSettings();
      s.CursorAutoMove = d.CursorAutoMove;
      s.CursorSpeed = d.CursorSpeed;
      page.SetChecked(kAutoMoveCheck, true);
      page.SetPosition(kOptionsPageSpeedSlider, 5 - s.CursorSpeed);
      ShowSpeed(page);
      EnableSpeed(page);
      // The default picture comes from StartupCursorImage and not from DefaultSettings; OnDestroy
      // passes the same function's result as the default when it saves. AdvCacheStand below has
      // its own default function in the same way.
      s.CursorImage = StartupCursorImage();
      page.Select(kCursorImage, s.CursorImage);
      s.BalloonEnable = d.BalloonEnable;
      s.BalloonTime = d.BalloonTime;
      page.SetChecked(kBalloonCheck, true);
      page.SetPosition(kBalloonSlider, s.BalloonTime / 500);
      ShowBalloonTime(page);
      EnableBalloonTime(page);
      s.WindowDisguiseType = d.WindowDisguiseType;
      s.FullScreenDisguiseType = d.FullScreenDisguiseType;
      page.Select(kWindowDisguise, s.WindowDisguiseType);
      page.Select(kFullScreenDisguise, s.FullScreenDisguiseType);
      // StoreFilters writes the filter defaults to the registry, so their names are not in the
      // list of deleted values below.
      s.TextureFilterMin = d.TextureFilterMin;
      s.TextureFilterMag = d.TextureFilterMag;
      SelectFilter(page, kFilterMin, s.TextureFilterMin);
      SelectFilter(page, kFilterMag, s.TextureFilterMag);
      StoreFilters();
      s.PauseInactive = d.PauseInactive;
      s.AdvEffectEnable = d.AdvEffectEnable;
      g_AdvNude = 0;
      s.AdvCacheStand = Settings::DefaultAdvCacheStand();
      s.BtlAreaVisible = d.BtlAreaVisible;
      s.BtlRapidAuto = d.BtlRapidAuto;
      s.BtlLogVisible = d.BtlLogVisible;
      s.LimitDifferenceCG = d.LimitDifferenceCG;
      s.HSceneSkip = d.HSceneSkip;
      // Comes after the assignments above, so that the boxes carry the defaults into OnDestroy.
      ShowChecks(page);
      for (const char* name : {"BalloonEnable", "BalloonTime", "AdvEffectEnable", "AdvNude", "AdvCacheStand",
                               "ShadowEnable", "GlareEnable", "BumpEnable", "ReflectLevel", "CursorAutoMove",
                               "CursorSpeed", "CursorImage", "LimitDifferenceCG", "HSceneSkip", "WindowDisguiseType",
                               "FullScreenDisguiseType", "PauseInactive", "BtlAreaVisible", "BtlRapidAuto",
                               "BtlLogVisible"})
        DeleteRegistryValue("main", name);
      return true;
    }
    default: return false;
  }
}

void OptionsPageProc::OnScroll(DialogPage& page, int id, int) {
  if (id == kOptionsPageSpeedSlider) {
    // Mirrors the slider: position 4 stores speed 1 and position 1 stores speed 4.
    g_Settings.CursorSpeed = 5 - page.Position(id);
    ShowSpeed(page);
  } else if (id == kBalloonSlider) {
    g_Settings.BalloonTime = page.Position(id) * 500;
    ShowBalloonTime(page);
  }
}

void OptionsPageProc::OnDestroy(DialogPage& page) {
  Settings& s = g_Settings;
  // This is where these boxes reach the settings while the page closes. It must come before the
  // writes below, which pass only names.
  s.AdvEffectEnable = page.Checked(kAdvEffect) ? 1 : 0;
  s.AdvCacheStand = page.Checked(kAdvCacheStand) ? 1 : 0;
  s.BtlAreaVisible = page.Checked(kBtlAreaVisible) ? 1 : 0;
  s.BtlRapidAuto = page.Checked(kBtlRapidAuto) ? 1 : 0;
  s.BtlLogVisible = page.Checked(kBtlLogVisible) ? 1 : 0;
  // In full screen the box is ticked by force, so reading it would replace the choice made for
  // windowed mode. The registry write below is skipped for the same reason.
  if (!FullScreen()) s.PauseInactive = page.Checked(kPauseInactive) ? 1 : 0;
  s.LimitDifferenceCG = 0;  // its check box is gone: the stored value goes back to 0
  for (const char* name : {"BalloonEnable", "BalloonTime", "ShadowEnable", "GlareEnable", "BumpEnable", "ReflectLevel",
                           "CursorAutoMove", "CursorSpeed", "LimitDifferenceCG", "HSceneSkip", "WindowDisguiseType",
                           "FullScreenDisguiseType", "BtlAreaVisible", "BtlRapidAuto", "BtlLogVisible",
                           "AdvEffectEnable"})
    WriteDwordSetting(name);
  // The defaults of these two come from functions, so they are passed along with the value instead
  // of saving by name alone.
  WriteRegistryDword(s.AdvCacheStand, Settings::DefaultAdvCacheStand(), "main", "AdvCacheStand");
  WriteRegistryDword(s.CursorImage, StartupCursorImage(), "main", "CursorImage");
  if (!FullScreen()) WriteDwordSetting("PauseInactive");
  // The content gate is kept only for a logged-in player (see g_AdvNude: a convenience,
  // not access control).
  if (IsOnlineLoggedIn())
    WriteRegistryDword(g_AdvNude = 0, 0, "main", "AdvNude");
  else
    g_AdvNude = 0;
  // Tests the value just read from the box: with reuse switched off, the image cache is emptied as
  // the page closes.
  if (s.AdvCacheStand == 0) D3D_ClearImageCache();
}
