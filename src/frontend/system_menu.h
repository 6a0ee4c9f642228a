// What the main window's commands use of the system menus: save and load slot commands,
// returning to the title, the quit confirmation, and opening or closing the system menu.
// The system menus themselves are the toplevel menus of frontend/sysmenu.
#pragma once

// A save-slot command id (40400 + slot) saves to that slot, a load-slot id (40200 + slot)
// loads from it; `ask` below 0 saves without a question; true when a load was started.
bool ExecuteSlotCommand(int command, int ask, int notify);
// Asks "タイトルに戻ってもよろしいですか？" and returns to the title when confirmed.
void ReturnToTitle();
// The quit confirmation; confirming posts 1036 (wait) and 1034 (close now) to the main window.
void RequestQuit();

bool IsSaveLoadMenuOpen();
bool IsMessageBoxOpen();
bool IsQuitBoxOpen();
// With a system menu open: false while one of its sub-menus or boxes is open; with none:
// true unless the program is quitting or a movie is playing.
bool CanOpenSystemMenu();
// Closes the system menu (true when one was open) or opens it (true when it opened).
bool ToggleSystemMenu();
