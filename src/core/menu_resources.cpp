#include "core/menu_resources.h"

#include <cstdio>
#include <string>

#include "core/text_literal.h"
#include "platform/text_encoding.h"
#include "platform/win_types.h"

namespace {

void Item(HMENU menu, int id, const char* utf8) { AppendMenuA(menu, MF_STRING, static_cast<UINT>(id), Sjis(utf8)); }
void Separator(HMENU menu) { AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); }
// Texts built at run time are converted here (Sjis keeps literals only).
void Popup(HMENU menu, HMENU popup, const char* utf8) {
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), platform::Utf8ToCp932(utf8).c_str());
}

// Ten slot items "00"-"09", "10"-"19" … starting at `first_slot`.
HMENU SlotGroup(int first_command, int first_slot) {
  HMENU group = CreatePopupMenu();
  for (int slot = first_slot; slot < first_slot + 10; ++slot) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", slot);
    AppendMenuA(group, MF_STRING, static_cast<UINT>(first_command + slot), text);
  }
  return group;
}

// Groups of ten slots titled "<label> &1" … "&9", "1&0", and "&Auto" for an eleventh.
HMENU SlotMenu(const char* label, int first_command, int groups) {
  HMENU menu = CreatePopupMenu();
  for (int g = 0; g < groups; ++g) {
    std::string title = std::string(label) + (g < 9 ? " &" + std::to_string(g + 1) : g == 9 ? " 1&0" : " &Auto");
    Popup(menu, SlotGroup(first_command, g * 10), title.c_str());
  }
  return menu;
}

HMENU MainMenu() {
  HMENU bar = CreateMenu();

  HMENU file = CreatePopupMenu();
  Popup(file, SlotMenu("ロード項目", kCmdLoadSlotFirst, kLoadSlotCount / 10), "ロード(&L)");
  Popup(file, SlotMenu("セーブ項目", kCmdSaveSlotFirst, kSaveSlotCount / 10), "セーブ(&S)");
  Separator(file);
  Item(file, kCmdQuickLoad, "クイックロード(&R)");
  Item(file, kCmdQuickSave, "クイックセーブ(&W)");
  Separator(file);
  Item(file, kCmdReturnToTitle, "タイトルに戻る(&T)");
  Separator(file);
  Item(file, kCmdQuit, "終了(&Q)\tAlt+F4");
  Popup(bar, file, "ファイル(&F)");

  HMENU view = CreatePopupMenu();
  Item(view, kCmdScreenMode, "画面モード切替(&F)\tAlt+Enter");
  Separator(view);
  Item(view, kCmdScreenshot, "画像を保存する\tPrintScreen");
  Item(view, kCmdScreenshotPost, "画像を保存して投稿する\tCtrl+PrintScreen");
  HMENU format = CreatePopupMenu();
  Item(format, kCmdCaptureJpg, "JPG");
  Item(format, kCmdCapturePng, "PNG");
  Popup(view, format, "画像のフォーマット");
  Item(view, kCmdOpenScreenshots, "画像フォルダを開く");
  Popup(bar, view, "表示(&V)");

  HMENU settings = CreatePopupMenu();
  Item(settings, kCmdConfig, "環境設定(&E)...");
  Separator(settings);
  Item(settings, kCmdSkipMode, "早送りモード(&S)\tF3");
  Item(settings, kCmdAutoMode, "自動送りモード(&A)\tF4");
  Item(settings, kCmdBacklog, "読み返し(&L)\tF5");
  Separator(settings);
  Item(settings, kCmdSystemMenu, "システムメニュー(&M)\tF6");
  Popup(bar, settings, "設定(&C)");

  HMENU help = CreatePopupMenu();
  HMENU web = CreatePopupMenu();
  Item(web, kCmdWebFirst, "公式サイトへ移動(&O)");
  Item(web, kCmdWebFirst + 1, "サポートページへ移動(&S)");
  Item(web, kCmdWebAddOn, "アペンドの紹介ページへ移動(&A)");
  Item(web, kCmdWebFirst + 3, "更新情報ページへ移動(&U)");
  Item(web, kCmdWebLast, "よくある質問のページへ移動(&Q)");
  Popup(help, web, "ウェブサイトに移動(&W)");
  Item(help, kCmdSupportMail, "サポートメールを送る(&S)");
  Separator(help);
  Item(help, kCmdDisguise, "画面偽装(&D)\tF1");
  Separator(help);
  Item(help, kCmdManual, "マニュアル表示(&M)");
  Item(help, kCmdVersion, "バージョン表示(&A)...");
  Popup(bar, help, "ヘルプ(&H)");
  return bar;
}

HMENU TrayMenu() {
  HMENU bar = CreateMenu();
  HMENU tray = CreatePopupMenu();
  Item(tray, kCmdTrayRestore, "元に戻す(&R)");
  Item(tray, kCmdTrayQuit, "終了(&X)");
  Popup(bar, tray, "タスクトレイ右クリックメニュー");
  return bar;
}

HMENU NotepadMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  Item(file, kCmdQuit, "終了(&X)");
  Popup(bar, file, "ファイル(&F)");
  Popup(bar, CreatePopupMenu(), "編集(&E)");
  Popup(bar, CreatePopupMenu(), "書式(&O)");
  Popup(bar, CreatePopupMenu(), "表示(&V)");
  HMENU help = CreatePopupMenu();
  Item(help, kCmdDisguiseMenu, "元に戻す(&R)\tF1");
  Popup(bar, help, "ヘルプ(&H)");
  return bar;
}

constexpr BYTE kKey = FVIRTKEY | FNOINVERT;
constexpr ACCEL kGameTable[] = {
    {kKey, VK_F1, kCmdDisguise},       {kKey, VK_F2, kCmdF2},
    {kKey, VK_F3, kCmdSkipMode},       {kKey, VK_F4, kCmdAutoMode},
    {kKey, VK_F5, kCmdBacklog},        {kKey | FALT, VK_F4, kCmdQuit},
    {kKey, VK_F6, kCmdSystemMenu},     {kKey, VK_F7, 41011},
    {kKey, VK_F8, kCmdConfig},         {kKey, VK_F9, 41013},
    {kKey, VK_F10, 41014},             {kKey, VK_F11, kCmdConfigLast},
    {kKey | FSHIFT, 'I', kCmdFpsLine}, {kKey | FALT, VK_RETURN, kCmdScreenMode},
};
constexpr ACCEL kDisguiseTable[] = {{kKey, VK_F1, kCmdDisguise}};

// The maker's pages (addresses of this build's own choosing).
constexpr const char* kWebPages[] = {
    "https://www.pellumorworks.example/vostrel/",
    "https://www.pellumorworks.example/support/",
    "https://www.pellumorworks.example/vostrel/append/",
    "https://www.pellumorworks.example/vostrel/update/",
    "https://www.pellumorworks.example/vostrel/faq/",
};

}  // namespace

HMENU LoadMenuResource(int id) {
  if (id == kMainMenuResource) return MainMenu();
  if (id == kTrayMenuResource) return TrayMenu();
  if (id == kNotepadMenuResource) return NotepadMenu();
  return nullptr;
}

HACCEL LoadAcceleratorResource(int id) {
  if (id == kGameAccelerators) return CreateAcceleratorTableA(kGameTable, static_cast<int>(std::size(kGameTable)));
  if (id == kDisguiseAccelerators)
    return CreateAcceleratorTableA(kDisguiseTable, static_cast<int>(std::size(kDisguiseTable)));
  return nullptr;
}

const char* AddOnPageItemText() { return Sjis("アペンドの紹介ページへ移動(&A)"); }

const char* WebPageAddress(int index) {
  return index >= 0 && index < static_cast<int>(std::size(kWebPages)) ? kWebPages[index] : nullptr;
}
