// The main window's menu resources and accelerator tables: menu 102 (the menu bar of the
// framed window), menu 239 (the task-tray menu of the disguise), menu 241 (the notepad
// disguise's menu bar), accelerator tables 104
// (the game) and 257 (the disguise windows). Texts are CP932.
#pragma once

#include "platform/accelerators.h"
#include "platform/menu/menu.h"

constexpr int kMainMenuResource = 102;
constexpr int kTrayMenuResource = 239;
constexpr int kNotepadMenuResource = 241;
constexpr int kGameAccelerators = 104;
constexpr int kDisguiseAccelerators = 257;

// Menu and command ids.
constexpr int kCmdLoadSlotFirst = 40200;   // + slot 0-109
constexpr int kCmdSaveSlotFirst = 40400;   // + slot 0-99
constexpr int kLoadSlotCount = 110;
constexpr int kSaveSlotCount = 100;
constexpr int kCmdQuickLoad = 41000;
constexpr int kCmdQuickSave = 41001;
constexpr int kCmdReturnToTitle = 41002;
constexpr int kCmdQuit = 41003;
constexpr int kCmdScreenMode = 41004;
constexpr int kCmdScreenshot = 41005;
constexpr int kCmdScreenshotPost = 41006;
constexpr int kCmdCaptureJpg = 41007;
constexpr int kCmdCapturePng = 41008;
constexpr int kCmdCaptureBmp = 41009;
constexpr int kCmdOpenScreenshots = 41010;
constexpr int kCmdConfigFirst = 41011;  // F7-F11
constexpr int kCmdConfig = 41012;       // 環境設定
constexpr int kCmdConfigLast = 41015;
constexpr int kCmdFpsLine = 41016;
constexpr int kCmdF2 = 41020;
constexpr int kCmdSkipMode = 41021;
constexpr int kCmdAutoMode = 41022;
constexpr int kCmdBacklog = 41023;
constexpr int kCmdSystemMenu = 41024;
constexpr int kCmdWebFirst = 41025;
constexpr int kCmdWebAddOn = 41027;
constexpr int kCmdWebLast = 41029;
constexpr int kCmdSupportMail = 41032;
constexpr int kCmdDisguise = 41033;
constexpr int kCmdManual = 41034;
constexpr int kCmdVersion = 41035;
constexpr int kCmdTrayRestore = 41036;
constexpr int kCmdTrayQuit = 41037;
constexpr int kCmdDisguiseMenu = 41038;

// Builds a menu resource; null for an unknown id.
HMENU LoadMenuResource(int id);
// Builds an accelerator table; null for an unknown id.
HACCEL LoadAcceleratorResource(int id);

// The text of the add-on page item, set again each time the Help menu opens.
const char* AddOnPageItemText();
// The fixed web addresses of commands 41025-41029 (index = command - 41025).
const char* WebPageAddress(int index);
