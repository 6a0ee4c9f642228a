/*
 * Runs the choice between the pictures of one gallery entry, from opening the menu to calling a
 * script. OpenTitleEntryMenu stores the current entry and either opens a menu or, for a single
 * picture, sets the result at once. The handler turns a chosen line into that pending result, and
 * DeliverTitleEntryChoice passes it to the script, which can come back through
 * CallTitleEntryPicture. The current entry in g_TitleData links these steps, so it must stay the
 * same from opening to that last call.
 */
#include "frontend/title/title_entry_menu.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/view.h"
#include "frontend/sysmenu/system_sound.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_items.h"
#include "menu2/select_menu.h"
#include "scenario/game_state.h"
#include "script/script_files.h"
#include "script/script_vars.h"

namespace {

// An entry's seen flags are one byte, so a ninth line would have no bit.
constexpr int kMaxLines = 8;

// The result outlives the menu: the handler closes the menu first, and the line waits here until
// it is delivered. -1 means nothing is pending.
struct EntryMenu {
  CSelectMenu* menu = nullptr;
  int count = 0;
  int result = -1;
};
EntryMenu g_entry;

// Empty pieces are kept so that a part's position stays its line number: "a++b" gives "a", "" and
// "b". An empty text gives no parts at all.
std::vector<std::string> SplitEntry(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t plus = text.find('+', from);
    parts.push_back(text.substr(from, plus == std::string::npos ? std::string::npos : plus - from));
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  return parts;
}

bool LineChoosable(int line) {
  const int entry = g_TitleData.currentEntry;
  if (entry < 0 || static_cast<std::size_t>(entry) >= g_TitleData.flags.size() || line < 0 || line > 7) return false;
  return (g_TitleData.flags[static_cast<std::size_t>(entry)] >> line) & 1;
}

// The old menu goes first, so a refused or failed opening leaves no menu and no pending result.
void Open(const std::vector<std::string>& texts) {
  DestroyTitleEntryMenu();
  if (texts.size() > kMaxLines) return;
  const double scale = CurrentView().scale;
  const int fontHeight = static_cast<int>(20 * scale);
  CSelectMenu* menu = CSelectMenu::Create(kMenuAuto, kMenuAuto, kMenuAuto, kMenuAuto,
                                          static_cast<std::int32_t>(1.2 * fontHeight), &TitleEntryMenuHandler, 0, 0);
  if (!menu) return;
  menu->SetFrame(GetResourcePath(22, "frame.png"));
  LOGFONTA font{};
  font.lfHeight = fontHeight;
  font.lfWeight = 700;
  font.lfCharSet = 128;  // Shift-JIS
  font.lfQuality = 4;    // antialiased
  std::strcpy(font.lfFaceName, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
  menu->SetFont(font);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string caption = texts[i];
    SelectMenuItem item;
    const bool choosable = LineChoosable(static_cast<int>(i));
    item.flags = choosable ? 0 : kItemDisabled;
    item.colour = choosable ? 0xFFFFFFFFu : 0xFF808080u;
    item.caption = caption.data();
    menu->AddItem(item);
  }
  // Recorded before Activate, because the handler ignores events from a menu that is not the one
  // stored here.
  g_entry.menu = menu;
  g_entry.count = static_cast<int>(texts.size());
  menu->Activate();
}

}  // namespace

// Returns 1 for an event handled here and 0 for one left to the toolkit. A greyed line is also
// handled: it plays a sound and the menu stays open.
std::int32_t TitleEntryMenuHandler(CSelectMenu* menu, int event, std::intptr_t parameter, std::uint32_t) {
  if (menu != g_entry.menu) return 0;
  if (event == kEventChosen && parameter >= 0) {
    const int line = static_cast<int>(parameter);
    if (!LineChoosable(line)) {
      PlaySystemSound("se003");
      return 1;
    }
    // Destroying resets the result to -1, so the line is stored after it; the other way round the
    // choice would be lost.
    DestroyTitleEntryMenu();
    g_entry.result = line;
    PlaySystemSound("se001");
    return 1;
  }
  if (event == kEventCancel) {
    DestroyTitleEntryMenu();
    PlaySystemSound("se002");
    if (g_TitleItemList) g_TitleItemList->rightHeld = true;
    return 1;
  }
  return 0;
}

void OpenTitleEntryMenu(int entry, const char* const (&texts)[8]) {
  // Set before the range check, so an entry outside the table replaces the old one and later
  // picture calls are refused.
  g_TitleData.currentEntry = entry;
  if (entry < 0 || static_cast<std::size_t>(entry) >= g_TitleData.names.size()) return;
  const std::vector<std::string> parts = SplitEntry(g_TitleData.names[static_cast<std::size_t>(entry)]);
  if (parts.size() <= 1) {
    // One picture needs no choice: the next update delivers line 0.
    DestroyTitleEntryMenu();
    g_entry.result = 0;
    return;
  }
  if (static_cast<std::size_t>(entry) >= g_TitleData.flags.size()) return;
  CloseTitleBalloon();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < parts.size(); ++i) lines.emplace_back(i < 8 && texts[i] ? texts[i] : "");
  Open(lines);
}

bool CallTitleEntryPicture(int line, const char* label) {
  const int entry = g_TitleData.currentEntry;
  if (entry < 0 || static_cast<std::size_t>(entry) >= g_TitleData.names.size() || line < 0) return false;
  const std::vector<std::string> parts = SplitEntry(g_TitleData.names[static_cast<std::size_t>(entry)]);
  if (static_cast<std::size_t>(line) >= parts.size()) return false;
  const std::string& script = parts[static_cast<std::size_t>(line)];
  // The picture's script is named by the title's data: a name that would leave the script
  // folder is refused.
  if (!IsSafeResourceName(script)) {
    LogPrint("Title: _MeCall: script name \"%s\" leaves the script folder", script.c_str());
    return false;
  }
  CloseTitleBalloon();
  return CallScript(ScriptResourcePath(script.c_str()).c_str(), label ? label : "");
}

// The script variable is set before the menu state is cleared, since clearing sets the result back
// to -1.
bool DeliverTitleEntryChoice() {
  if (g_entry.result < 0) return false;
  SetScriptVar("Result", g_entry.result);
  CloseTitleBalloon();
  DestroyTitleEntryMenu();  // the result is consumed either way
  return CallScript(ScriptResourcePath("title").c_str(), "_mecall");
}

bool TitleEntryMenuActive() { return g_entry.menu && CSelectMenu::Exists(g_entry.menu); }

// The stored pointer is cleared before the menu is deleted, so an event raised during the deletion
// no longer matches in the handler. A pending result is dropped too.
void DestroyTitleEntryMenu() {
  CSelectMenu* menu = g_entry.menu;
  g_entry.menu = nullptr;
  if (menu) CSelectMenu::DeleteIfOpen(menu);
  g_entry.count = 0;
  g_entry.result = -1;
}

CSelectMenu* TitleEntryMenuHandle() { return g_entry.menu; }
int TitleEntryMenuCount() { return g_entry.count; }
int TitleEntryMenuResult() { return g_entry.result; }
