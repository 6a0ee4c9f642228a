#include "scenario/scenario_neighbours.h"

#include "core/process.h"

bool BacklogViewExists() { return false; }
bool IsBacklogOpen() { return false; }
bool BacklogHasEntries() { return false; }
void CloseBacklog() {}

bool AllSelectMenusHidden() { return true; }
bool SelectMenuHoldsScript() { return false; }
bool IsChoiceShowing() { return false; }
bool ClickSelectionActive() { return false; }

void OpenSaveLoadMenu(bool) {}

// The system menus run as the "SystemMenu" process while any is open.
bool IsToplevelMenuOpen() { return FindProcess("SystemMenu") != nullptr; }

bool IsBalloonOpen() { return false; }


void ClearPointerMode() {}

void AddBacklogVoice(const char*) {}
void SetBacklogFace(const char*) {}
bool IsClickSelectionTarget(const void*) { return false; }
bool MarkGallerySeen(const char*) { return false; }
