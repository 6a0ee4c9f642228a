/*
 * Fills a page that describes the machine and switches between two views of it: a grid of labelled
 * fields and the run's log as text. OnInit loads the log once and copies the system report, the
 * Direct3D adapter and the first sound driver into the controls; after that the detail check box
 * decides which view is visible. The copy button reads the log file again rather than taking the
 * text from the page. Page text is CP932, so the UTF-8 mount path is converted on the way in and
 * the log on its way to the clipboard.
 */
#include "frontend/dialogs/system_info_page.h"

#include <cstdio>

#include "core/audio/sound_driver_info.h"
#include "core/byte_size.h"
#include "core/files/file_access.h"
#include "core/log.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"
#include "frontend/system_report.h"
#include "graphics/d3d_application.h"
#include "platform/shell/clipboard.h"
#include "platform/system_info.h"
#include "platform/text_encoding.h"
#include "platform/xdg_folders.h"

using platform::ControlKind;
using platform::ControlSpec;
using platform::DialogPage;

namespace {

// The captions of the summary's fields have ids of their own, so that they hide with them.
constexpr int kCaptionBase = 2000;
// ShowSummary walks every id from the first to the last, so the field ids must stay consecutive; a
// control numbered in between would be hidden with the summary.
constexpr int kFirstField = SystemInfoPageProc::kProcessor, kLastField = SystemInfoPageProc::kSoundVersion;

// Shows either the summary or the log view, never both. Each field's caption is found by its
// offset: kProcessor is 1018 and its caption 3018.
void ShowSummary(DialogPage& page, bool shown) {
  for (int id = kFirstField; id <= kLastField; ++id)
    for (int control : {id, kCaptionBase + id}) {
      page.SetEnabled(control, shown);
      page.SetVisible(control, shown);
    }
  page.SetEnabled(SystemInfoPageProc::kLogView, !shown);
  page.SetVisible(SystemInfoPageProc::kLogView, !shown);
}

// The drive of the report that holds the player's data (saves, settings, the log); its
// sizes asked directly when the report did not list it.
void ShowDrive(DialogPage& page, const SystemReport& report) {
  const std::string mount = platform::MountPointOf(platform::UserDataFolder());
  std::uint64_t freeBytes = 0, totalBytes = 0;
  bool known = false;
  for (const DriveInfo& d : report.drives)
    if (d.present && d.path == mount) {
      freeBytes = d.freeBytes;
      totalBytes = d.totalBytes;
      // A listed size of zero counts as unknown, so the sizes are then asked for directly.
      known = totalBytes > 0;
    }
  if (!known) platform::FileSystemSpace(mount, &freeBytes, &totalBytes);
  page.SetText(SystemInfoPageProc::kDrive, platform::Utf8ToCp932(mount));
  page.SetText(SystemInfoPageProc::kDriveFree, FormatByteSize(static_cast<std::int64_t>(freeBytes)));
  page.SetText(SystemInfoPageProc::kDriveTotal, FormatByteSize(static_cast<std::int64_t>(totalBytes)));
}

}  // namespace

// Each 32-bit half holds two 16-bit numbers: high 0x0006000E with low 0x000B0A5F gives
// "6.14.11.2655". The widest result, four five-digit numbers and three dots, fits the buffer.
std::string FormatDriverVersion(std::uint32_t high, std::uint32_t low) {
  char text[48];
  std::snprintf(text, sizeof text, "%d.%02d.%02d.%04d", static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF),
                static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));
  return text;
}

// Turns each table entry into two labels, caption and value, on a grid of six columns. Row 4 holds
// three such pairs: captions in columns 0, 2 and 4, values in 1, 3 and 5. The values start empty
// and OnInit fills them.
std::vector<ControlSpec> SystemInfoPageProc::Layout() const {
  struct Field {
    int id;
    const char* caption;
    int row, column, span;  // the caption's cell; the field follows it over `span` cells
  };
  static constexpr Field kFields[] = {
      {kProcessor, "CPU", 0, 0, 5},         {kClock, "周波数", 1, 0, 5},        {kMemory, "メモリ", 2, 0, 5},
      {kSystem, "OS", 3, 0, 5},             {kDrive, "ドライブ", 4, 0, 1},      {kDriveFree, "空き", 4, 2, 1},
      {kDriveTotal, "容量", 4, 4, 1},       {kVideoCard, "ビデオカード", 5, 0, 3}, {kVideoVersion, "バージョン", 5, 4, 1},
      {kSoundCard, "サウンドカード", 6, 0, 3}, {kSoundVersion, "バージョン", 6, 4, 1},
  };
  std::vector<ControlSpec> layout;
  for (const Field& f : kFields) {
    layout.push_back({kCaptionBase + f.id, ControlKind::kLabel, Sjis(f.caption), f.row, f.column});
    layout.push_back({f.id, ControlKind::kLabel, "", f.row, f.column + 1, f.span});
  }
  layout.push_back({kDetailCheck, ControlKind::kCheck, Sjis("詳細表示"), 7, 0, 2});
  layout.push_back({kCopyButton, ControlKind::kButton, Sjis("コピー(&C)"), 7, 4, 2});
  layout.push_back({kLogView, ControlKind::kTextView, "", 8, 0, 6});
  return layout;
}

void SystemInfoPageProc::OnInit(DialogPage& page) {
  page.SetChecked(kDetailCheck, false);
  ShowSummary(page, true);
  // The detailed view shows the log as it was when the page opened.
  if (FileBuffer log = LoadFileBuffer(GetLogPath()))
    page.SetText(kLogView, std::string(reinterpret_cast<const char*>(log.data()), log.size()));

  const SystemReport& report = *GetSystemReport();
  page.SetText(kProcessor, report.processorName);
  page.SetText(kClock, FormatClock(report.clock));
  page.SetText(kMemory, FormatByteSize(static_cast<std::int64_t>(report.totalMemory)));
  page.SetText(kSystem, report.osText);
  ShowDrive(page, report);
  // Without a Direct3D application the two video fields stay blank.
  if (g_d3dApp) {
    const D3DADAPTER_IDENTIFIER9& adapter = g_d3dApp->adapterIdentifier;
    page.SetText(kVideoCard, adapter.Description);
    // The 64-bit version is cut into its upper and lower 32 bits, the two halves
    // FormatDriverVersion expects.
    const auto version = static_cast<std::uint64_t>(adapter.DriverVersion);
    page.SetText(kVideoVersion, FormatDriverVersion(static_cast<std::uint32_t>(version >> 32),
                                                    static_cast<std::uint32_t>(version)));
  }
  // With no sound driver listed the name stays blank and the version reads "0.00.00.0000".
  if (SoundDriverList.empty()) {
    page.SetText(kSoundVersion, FormatDriverVersion(0, 0));
  } else {
    const SoundDriverInfo& sound = SoundDriverList.front();
    page.SetText(kSoundCard, sound.name);
    page.SetText(kSoundVersion, FormatDriverVersion(sound.version_ms, sound.version_ls));
  }

  static constexpr ToolTipEntry kTips[] = {
      {kDetailCheck, "動作環境の表示を切り替えます。"},
      {kCopyButton, "現在の動作環境などをクリップボードに転送します。\r\nサポートメールを送る際にCtrl+Vで貼り付けます。"},
  };
  AttachToolTips(page, kTips);
}

bool SystemInfoPageProc::OnCommand(DialogPage& page, int id, int code) {
  if (code != platform::BN_CLICKED) return false;
  if (id == kDetailCheck) {
    // A checked box means the detailed view, hence the negation.
    ShowSummary(page, !page.Checked(kDetailCheck));
    return true;
  }
  if (id == kCopyButton) {
    // The log as it is now, in the clipboard's encoding; nothing when it cannot be read.
    FileBuffer log = LoadFileBuffer(GetLogPath());
    // The click still counts as handled, and the clipboard keeps what it held.
    if (!log) return true;
    const std::string text = platform::Cp932ToUtf8(std::string(reinterpret_cast<const char*>(log.data()), log.size()));
    if (!platform::SetClipboardText(text)) LogPrint("SystemInfo: the log could not be put on the clipboard");
    return true;
  }
  return false;
}

void SystemInfoPageProc::OnScroll(DialogPage&, int, int) {}

void SystemInfoPageProc::OnDestroy(DialogPage&) {}
