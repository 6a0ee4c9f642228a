// What the main window's commands use of the system menus: save and load slot commands,
// returning to the title, the quit confirmation, and opening or closing the system menu.
// The system menus themselves come with the front end (later); until then these confirm
// with message boxes where the game needs an answer.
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
bool IsEndMessageBoxOpen();
// With no system menu open: true unless the program is quitting; with one open: whether
// it may be closed.
bool CanOpenSystemMenu();
// Opens the system menu (true) or closes it (false).
bool ToggleSystemMenu();
