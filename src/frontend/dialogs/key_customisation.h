// The key customisation: a dialog of its own program (vostrel-padconfig) that gives each of
// the game's twelve input functions an extra key and a button of the game pad, and writes
// the two tables the game reads ("KeyCustom" and the pad's table in "custom", with the pad
// as "PadGUID"). The start-up dialog starts the program and waits for its end; the game then
// reads the tables afresh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/input_assignment.h"
#include "platform/dialogs/dialog_page.h"

struct InputTables {
  std::array<std::int32_t, kInputFunctionCount> keys{};  // key codes, 0: none
  std::array<std::int32_t, kInputFunctionCount> pads{};  // pad buttons 0-127, -1: none
  std::string padName;  // the pad's table name (its GUID in registry form); empty: no pad
  GUID padGuid{};
};

// The stored tables (their defaults where nothing or something unusable is stored).
InputTables ReadInputTables(const std::string& padName);
// Writes both tables (the pad's only with a pad, and then "PadGUID"); false on a failure.
bool WriteInputTables(const InputTables& tables);
// The pad the game would open: the stored "PadGUID" when that pad is attached, else the
// first one; false when none is attached.
bool FindConfiguredPad(std::string* name, GUID* guid);

// A row of the page: a function the game reads, named by what it does, with a key list when
// the game reads the function's key and a button list when it reads its pad button. The
// other entries of the tables stay as they are stored.
struct KeyCustomisationRow {
  int function;
  const char* name;  // CP932
  bool key;
  bool pad;
};
const std::array<KeyCustomisationRow, 6>& KeyCustomisationRows();

// Control ids of the page: the key list and the button list of function f are the base + f.
constexpr int kKeyListBase = 1200;
constexpr int kPadListBase = 1300;

// The page: a row a function with its name, its key and its button.
class KeyCustomisationPage : public platform::DialogPageProc {
 public:
  explicit KeyCustomisationPage(InputTables* tables) : tables_(tables) {}
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage&, int, int) override {}
  void OnDestroy(platform::DialogPage&) override {}

 private:
  InputTables* tables_;
};

// The program's dialog: shows the tables and writes them when OK closes it; キャンセル, Escape
// and the close box leave without writing. The exit status: 0 written or cancelled, 1 no
// display to show it on or a failed write.
int RunKeyCustomisation();

// The start-up dialog's key customisation entry: starts the program beside the game's (with
// the dialog's window as its argument); false (after the error box) when it cannot start.
bool StartKeyCustomisationProgram(long window);
// Called about every 100 ms while the start-up dialog shows: once the program has ended,
// the game's tables are read again when next asked. True when it ended this call.
bool PollKeyCustomisationProgram();
