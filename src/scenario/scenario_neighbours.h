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
// Read pages: whether the current page was read before.
bool IsCurrentPageRead();
void WriteReadTextRecordIfChanged();
// The pointer mode of key-driven cursors (the pointer follows the mouse again).
void ClearPointerMode();
// Scenario items and the snapshot check.
void AdvanceScenarioItems(double step);
void DrawScenarioItems();
void DeleteScenarioItems();
// Whether a layer item (sprite false) or a sprite item of that name exists.
bool ScenarioItemExists(const char* name, bool sprite);
void CheckSnapshot();
