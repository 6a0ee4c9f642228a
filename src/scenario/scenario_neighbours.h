// What the scenario's flow asks of the parts of the player that come later (backlog,
// choices and click selection, read-page records, scenario items, snapshots,
// the toplevel menus) and of the text-list menus. Each answers as the player does while
// that part holds nothing: no backlog, no choice, no voice, every page unread.
#pragma once

// Backlog.
bool BacklogViewExists();
bool IsBacklogOpen();
bool BacklogHasEntries();
void CloseBacklog();
// Text-list menus and choices.
bool AllSelectMenusHidden();
// A text-list menu other than hidden ones is open while a menu is active.
bool SelectMenuHoldsScript();
bool IsChoiceShowing();
bool ClickSelectionActive();
// Toplevel menus (the system menus of the front end); the save and load menus.
void OpenSaveLoadMenu(bool save);
bool IsToplevelMenuOpen();
// Speech balloon of the scenario.
bool IsBalloonOpen();
// The pointer mode of key-driven cursors (the pointer follows the mouse again).
void ClearPointerMode();
// The backlog entry being built: the voices played for it and the face shown with it.
void AddBacklogVoice(const char* voice);
void SetBacklogFace(const char* face);
// Whether the sprite is one of the click selection's targets.
bool IsClickSelectionTarget(const void* sprite);
// The title gallery: marks a picture or scene as seen (false when no entry lists it).
bool MarkGallerySeen(const char* name);
