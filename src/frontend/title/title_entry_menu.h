// The title's entry menu: for a gallery entry of several pictures, a small text-list menu
// with one line per picture, the unseen ones greyed and refused. The chosen line reaches
// the scripts through "Result" and the label "_mecall" of the script "title", which shows
// the picture with _MeCall. One static menu; the title polls it every update and ignores
// its own input while it is active.
#pragma once

#include <cstdint>

class CSelectMenu;

// _MeMenu: opens the menu for the entry (texts: the eight line texts, "" = none).
void OpenTitleEntryMenu(int entry, const char* const (&texts)[8]);
// _MeCall: calls the script named by picture `line` of the current entry at the label.
bool CallTitleEntryPicture(int line, const char* label);
// Delivers a pending choice ("Result", "_mecall"); true when the call started.
bool DeliverTitleEntryChoice();
// The menu is the active text-list menu's owner: open and live.
bool TitleEntryMenuActive();
void DestroyTitleEntryMenu();

// For tests: the open menu (null when none), its line count and the pending line (-1 none).
CSelectMenu* TitleEntryMenuHandle();
int TitleEntryMenuCount();
int TitleEntryMenuResult();
// The toolkit's handler (tests drive it as the toolkit would).
std::int32_t TitleEntryMenuHandler(CSelectMenu* menu, int event, std::intptr_t parameter, std::uint32_t user);
