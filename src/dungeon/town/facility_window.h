// What the windows of the shop, the smith and the quest board share: their lines (flags,
// caption, colour, id), the quit line, the weapon-kind header lines, the screen row of a
// chosen line (where the quantity and confirmation windows and the notices open), and the
// making of a child window on the layer above its parent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dungeon/town/menu_window.h"

constexpr std::uint32_t kTownDefaultColour = 0xFFFFFFFFu;
constexpr std::uint32_t kTownGreyColour = 0xFFA0A0A0u;
// The town menus' own line flag: the line cannot be used (confirm is ignored).
constexpr std::uint32_t kTownUnusable = 0x1;
// Ids of the lines that are not goods.
constexpr std::int32_t kQuitLineId = -1, kEmptyLineId = -2;

void AddFacilityLine(CSelectMenu* menu, std::uint32_t flags, const char* caption, std::int32_t id,
                     std::uint32_t colour = kTownDefaultColour);
// "-やめる-", centred, id -1.
void AddQuitLine(CSelectMenu* menu);
// The grey information line of an empty list (id -2).
void AddEmptyLine(CSelectMenu* menu, const char* caption);

// "----------------%s----------------" with the name of the weapon kind (10 … 60).
std::string WeaponKindHeader(std::int32_t kind);
// The weapon kind of an id: the party member its weapon belongs to (0 for none).
std::int32_t WeaponKindOf(std::int32_t id);
// The ids in order, a header line (flags 24, id 0) before each run of one weapon kind; each
// entry's line from `line` (flags 0).
template <class LineOf>
void AddKindRuns(CSelectMenu* menu, const std::vector<std::int32_t>& ids, LineOf line) {
  bool first = true;
  std::int32_t kind = 0;
  for (std::int32_t id : ids) {
    const std::int32_t k = WeaponKindOf(id);
    if (first || k != kind) AddFacilityLine(menu, 24, WeaponKindHeader(k).c_str(), 0);
    first = false;
    kind = k;
    AddFacilityLine(menu, 0, line(id).c_str(), id);
  }
}

// A list's height in rows: its lines before the quit line (1 to 17) and the quit line.
std::int32_t FacilityListHeight(std::size_t lines);
// The screen row of the line at `index` of a list whose first line lies on row 5 (at most 18).
std::int32_t ChosenRow(const CSelectMenu* menu, std::int32_t index);
// The line of a confirm or cursor event (null for none) and its id.
SelectMenuItem* EventItem(CSelectMenu* menu, std::intptr_t index);
std::int32_t LineId(const SelectMenuItem* item);
// Puts the cursor on the first line it may rest on (without flag 8).
void CursorToFirstSelectable(CSelectMenu* menu);
// Activates the menu and shows what its handler shows for the line the cursor starts on.
void ActivateWithHelp(CSelectMenu* menu);
// Puts the cursor on the line at the index.
void CursorTo(CSelectMenu* menu, std::int32_t index);

// Closes a child window, giving its parent's marked item its colour back and the input.
void CloseUnderParent(CMenuWindow* window);
// Cancel: "se002" and the window closed under its parent; with rebuildSave (a deal's quantity,
// a synthesis' confirmation) the in-memory save image is rebuilt.
void CancelWindow(CMenuWindow* window, bool rebuildSave);
// "はい" (id 1) and "いいえ" (id -1), centred, the cursor on "いいえ"; the menu activated.
void AddYesNo(CSelectMenu* menu);
// The shop's and the smith's top menu: cancel closes it, the cursor shows the line's label
// help, and its going removes every menu window and sets "Result" to 0.
std::int32_t FacilityTopMenuEvent(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

// A new window under the parent (none when the parent is not open).
CMenuWindow* NewFacilityWindow(CMenuWindow* parent);
// The shop's or the smith's top menu at (4, 5), one centred line per (caption, id), its
// balloon; the icon sheet held while it is open. Null when no menu could be made.
struct FacilityLine {
  const char* caption;
  std::int32_t id;
};
CSelectMenu* OpenFacilityTopMenu(const char* name, const std::vector<FacilityLine>& lines, MenuWindowHandler handler);
// The window laid out, its column
// menu on the layer above the parent's (0 without parent); its first column menu.
CSelectMenu* OpenFacilityWindow(CMenuWindow* window, MenuWindowLayout layout);
// The sorted copy of a facility list.
std::vector<std::int32_t> SortedIds(const std::vector<std::int32_t>& ids);
