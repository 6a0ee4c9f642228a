// What the main window's commands use of the system menus: save and load slot commands,
// returning to the title, the quit confirmation, and opening or closing the system menu.
// The system menus themselves are the toplevel menus of frontend/sysmenu.
#pragma once

// A save-slot command id (40400 + slot) saves to that slot, a load-slot id (40200 + slot)
// loads from it, through SaveAndNotify / LoadAndNotify with `ask` and `notify`; any other id
// plays "se003". True when a load was started.
bool ExecuteSlotCommand(int command, int ask, int notify);
// Asks in an in-game box; a yes resets the scenario and runs "start" from "restart".
bool ReturnToTitle();
// The quit question in an in-game box (nothing when one is open already).
void QuitGame();
// The quit box's answer: a yes lets a farewell voice of the scripts' "post_quit" play out
// (posts 1036 with its milliseconds) and then posts 1034 (close now).
void OnQuitAnswer(int result);

bool IsSaveLoadMenuOpen();
bool IsMessageBoxOpen();
bool IsQuitBoxOpen();
// With a system menu open: false while one of its sub-menus or boxes is open; with none:
// true unless the program is quitting or a movie is playing.
bool CanOpenSystemMenu();
// Closes the system menu (true when one was open) or opens it (true when it opened).
bool ToggleSystemMenu();
// Once a frame, after the input poll, while no system menu is open (an open one reads its
// pad button itself): when the pad button assigned to the system menu went down this frame,
// posts the main window's system-menu command, as F6 does. True when it posted.
bool PollSystemMenuPadButton();
