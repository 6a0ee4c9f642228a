/*
 * Edits the stored key and pad tables in a dialog that runs as its own program, and starts and
 * watches that program for the start-up dialog. RunKeyCustomisation finds the pad, reads the
 * tables into a local copy and lends it to the page, which changes it in place; the copy is
 * written back only after OK. On the other side a program number is kept from the start until
 * polling sees the end and has the input assignments reset.
 */
#include "frontend/dialogs/key_customisation.h"

#include <cstdio>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "core/log.h"
#include "core/registry.h"
#include "core/text_literal.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/files/base_folders.h"
#include "platform/files/disk_path.h"
#include "platform/files/mbcs.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/shell/child_program.h"

namespace key_customisation {

// Stored buttons may go up to 127. One beyond the offered 32 gets an item of its own through
// IndexOf.
constexpr int kPadButtonsOffered = 32;
// Must stay clear of the ids counted up from kKeyListBase and kPadListBase.
constexpr int kPadLabel = 1400;
constexpr DWORD kTableBytes = sizeof(std::int32_t) * kInputFunctionCount;


// Buttons count from 0 in the tables and from 1 on screen: button 0 reads "ボタン 1".
std::string ButtonName(int b) { return std::string(Sjis("ボタン")) + " " + std::to_string(b + 1); }

// The position of `data` in the list, adding an item for a value outside the offered ones.
int IndexOf(platform::DialogPage& page, int id, long data, const std::string& caption) {
  for (int i = 0; i < page.ItemCount(id); ++i)
    if (page.ItemData(id, i) == data) return i;
  page.AddItem(id, caption, data);
  // The added item is the last one, so its position is the new count less one.
  return page.ItemCount(id) - 1;
}

// The program started last, 0 for none. It stays set after the program ends until a poll clears
// it.
int g_program = 0;

}  // namespace key_customisation

InputTables ReadInputTables(const std::string& padName) {
  InputTables t;
  t.pads = kDefaultPadAssignment;
  t.keys = kDefaultKeyAssignment;
  // The defaults are copied again after a failed read, in case the read had already changed part
  // of the table.
  if (!ReadRegistryValue("custom", "KeyCustom", t.keys.data(), key_customisation::kTableBytes))
    t.keys = kDefaultKeyAssignment;
  // Mends single entries and keeps the rest: a stored 300 becomes 0, no key.
  for (std::int32_t& k : t.keys)
    if (k < 0 || k > 255) k = 0;
  t.padName = padName;
  // Without a pad name nothing is read, and the pad table keeps its defaults.
  if (!padName.empty() &&
      !ReadRegistryValue("custom", padName.c_str(), t.pads.data(), key_customisation::kTableBytes))
    t.pads = kDefaultPadAssignment;
  // -1 means no button because 0 is a real one. A stored 127 is kept, 128 becomes -1.
  for (std::int32_t& b : t.pads)
    if (b < -1 || b > 127) b = -1;
  return t;
}

bool WriteInputTables(const InputTables& t) {
  bool ok = WriteRegistryValue("custom", "KeyCustom", REG_BINARY, t.keys.data(), key_customisation::kTableBytes);
  if (!t.padName.empty()) {
    // The write stands before "&& ok", so it is tried even when the key table failed. The result
    // is true only if all writes succeeded.
    ok = WriteRegistryValue("custom", t.padName.c_str(), REG_BINARY, t.pads.data(), key_customisation::kTableBytes) &&
         ok;
    // Written only with a pad, so saving without one keeps the pad remembered from before.
    ok = WriteRegistryValue("custom", "PadGUID", REG_BINARY, &t.padGuid, sizeof t.padGuid) && ok;
  }
  return ok;
}

// Name and guid are set only on success; on false the caller's values are untouched.
bool FindConfiguredPad(std::string* name, GUID* guid) {
  std::unique_ptr<platform::input::System> system;
  if (FAILED(platform::input::CreateInputSystem(&system)) || !system) return false;
  std::vector<GUID> pads;
  system->EnumGamePads([&pads](const DIDEVICEINSTANCEA& d) {
    pads.push_back(d.guidInstance);
    return DIENUM_CONTINUE;
  });
  if (pads.empty()) return false;
  // The first pad found is the choice unless the stored one is attached too.
  GUID chosen = pads.front();
  GUID stored{};
  DWORD count = 0;
  // A stored value of another size than a GUID is ignored.
  if (ReadRegistryValue("custom", "PadGUID", &stored, sizeof stored, &count) && count == sizeof stored)
    for (const GUID& g : pads)
      if (std::memcmp(&g, &stored, sizeof g) == 0) chosen = g;
  char text[1024];
  if (!GuidToText(&chosen, text)) return false;
  *name = text;
  *guid = chosen;
  return true;
}

const std::array<KeyCustomisationRow, 6>& KeyCustomisationRows() {
  // The scenario player reads the keys of 1, 4, 5 and 6 and the buttons of 5, 6, 7 and 11
  // (the system menu opens on the button of 11); the rest of the table has no reader.
  static const std::array<KeyCustomisationRow, 6> rows = {{
      {1, Sjis("メッセージ送り"), true, false},
      {4, Sjis("決定"), true, false},
      {5, Sjis("キャンセル"), true, true},
      {6, Sjis("早送り"), true, true},
      {7, Sjis("スキップの切り替え"), false, true},
      {11, Sjis("システムメニュー"), false, true},
  }};
  return rows;
}

std::vector<platform::ControlSpec> KeyCustomisationPage::Layout() const {
  using platform::ControlKind;
  std::vector<platform::ControlSpec> specs = {
      // Every control has an id of its own, labels too: the page keeps state by id.
      {1097, ControlKind::kLabel, Sjis("機能"), 0, 0},
      {1098, ControlKind::kLabel, Sjis("キー"), 0, 1},
      {1099, ControlKind::kLabel, Sjis("パッドのボタン"), 0, 2},
  };
  int row = 1;
  for (const KeyCustomisationRow& r : KeyCustomisationRows()) {
    // The three ids of a row differ only in their base: function 5 has label 1105, key list 1205
    // and button list 1305.
    specs.push_back({1100 + r.function, ControlKind::kLabel, r.name, row, 0});
    if (r.key) specs.push_back({kKeyListBase + r.function, ControlKind::kCombo, "", row, 1});
    if (r.pad) specs.push_back({kPadListBase + r.function, ControlKind::kCombo, "", row, 2});
    ++row;
  }
  // row has moved past the last function, so the pad's line stands below the table.
  specs.push_back({key_customisation::kPadLabel, ControlKind::kLabel, "", row, 0, 3});
  return specs;
}

void KeyCustomisationPage::OnInit(platform::DialogPage& page) {
  using namespace key_customisation;
  const bool pad = !tables_->padName.empty();
  page.SetText(kPadLabel, pad ? std::string(Sjis("ゲームパッド")) + " " + tables_->padName : Sjis("ゲームパッドがつながっていません"));
  for (const KeyCustomisationRow& r : KeyCustomisationRows()) {
    const int f = r.function, keys = kKeyListBase + f, buttons = kPadListBase + f;
    if (r.key) {
      page.AddItem(keys, Sjis("なし"), 0);
      // Codes without a name are not offered. If one is stored, IndexOf adds it with its number as
      // the caption, so opening the page does not lose it.
      for (int code = 1; code < 256; ++code)
        if (const char* name = KeyCodeName(code)) page.AddItem(keys, name, code);
      page.Select(keys, IndexOf(page, keys, tables_->keys[f], std::to_string(tables_->keys[f])));
    }
    if (r.pad) {
      page.AddItem(buttons, Sjis("なし"), -1);
      for (int b = 0; b < kPadButtonsOffered; ++b) page.AddItem(buttons, ButtonName(b), b);
      page.Select(buttons, IndexOf(page, buttons, tables_->pads[f], ButtonName(tables_->pads[f])));
      // Without a pad the list still shows the default button but cannot be changed.
      page.SetEnabled(buttons, pad);
    }
  }
}

bool KeyCustomisationPage::OnCommand(platform::DialogPage& page, int id, int code) {
  if (code != platform::CBN_SELCHANGE) return false;
  const int selection = page.Selection(id);
  if (selection < 0) return false;
  const long data = page.ItemData(id, selection);
  if (id >= kKeyListBase && id < kKeyListBase + kInputFunctionCount) {
    // The id less the base is the function: list 1205 changes keys[5]. Only the caller's copy
    // changes here, nothing is stored yet.
    tables_->keys[id - kKeyListBase] = static_cast<std::int32_t>(data);
    return true;
  }
  if (id >= kPadListBase && id < kPadListBase + kInputFunctionCount) {
    tables_->pads[id - kPadListBase] = static_cast<std::int32_t>(data);
    return true;
  }
  return false;
}

int RunKeyCustomisation() {
  std::string name;
  GUID guid{};
  const bool pad = FindConfiguredPad(&name, &guid);
  // An empty name stands for no pad, and WriteInputTables then leaves out the pad table and the
  // still zero guid.
  InputTables tables = ReadInputTables(pad ? name : "");
  tables.padGuid = guid;
  platform::TabbedDialog dialog;
  dialog.caption = Sjis("キーカスタマイズ");
  dialog.tabs = {Sjis("キーカスタマイズ")};
  dialog.close_label = "OK";
  dialog.cancel_label = Sjis("キャンセル");  // as Escape and the close box: nothing is written
  // The page works on this function's local tables, which outlive the dialog because the call
  // below returns only after it has closed.
  dialog.make_page = [&tables](int) { return std::make_unique<KeyCustomisationPage>(&tables); };
  const int result = platform::ShowTabbedDialog(dialog);
  // -1 means that no dialog could be shown and 1 that OK closed it; other results count as
  // cancelled.
  if (result == -1) {
    std::fputs("vostrel-padconfig: no display to show the key customisation on\n", stderr);
    return 1;
  }
  if (result != 1) return 0;  // cancelled: nothing is written
  if (!WriteInputTables(tables)) {
    std::fputs("vostrel-padconfig: the settings could not be written\n", stderr);
    return 1;
  }
  return 0;
}

bool StartKeyCustomisationProgram(long window) {
  using namespace key_customisation;
  // Reports success while the program is still running, as the dialog the user asked for is
  // already there.
  if (!platform::ProgramEnded(g_program)) return true;  // one at a time
  // The program lies in the program folder, as the game's data does.
  std::string path = platform::GetProgramModulePath();
  // Cuts the game's file name off and keeps the folder with its separator, so the other program's
  // name can be appended directly.
  path.resize(platform::FileNameOffset932(path));
  path += "vostrel-padconfig";
  const std::optional<std::string> native = platform::EngineToNative(path);
  // A path that cannot be converted and a program that does not start both give 0 and share the
  // error box below.
  g_program = native ? platform::StartProgram(*native, {std::to_string(window)}) : 0;
  if (!g_program) {
    LogPrint("StartKeyCustomisation: \"%s\" cannot be started", path.c_str());
    MessageBoxA(nullptr, Sjis("キーカスタマイズを起動できませんでした。"), Sjis("エラー"), MB_OK | MB_ICONWARNING);
    return false;
  }
  LogPrint("StartKeyCustomisation: started \"%s\"", path.c_str());
  return true;
}

bool PollKeyCustomisationProgram() {
  using namespace key_customisation;
  // With no program started this returns at once, so it can be called at each tick.
  if (!g_program || !platform::ProgramEnded(g_program)) return false;
  // Cleared first, so the end is reported by one call only and a new start is possible.
  g_program = 0;
  ResetInputAssignments();
  LogPrint("StartKeyCustomisation: the key customisation ended");
  return true;
}
