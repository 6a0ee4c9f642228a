#include "scenario/scenario_neighbours.h"

#include "core/process.h"

void OpenSaveLoadMenu(bool) {}

// The system menus run as the "SystemMenu" process while any is open.
bool IsToplevelMenuOpen() { return FindProcess("SystemMenu") != nullptr; }

bool IsBalloonOpen() { return false; }


void ClearPointerMode() {}

bool MarkGallerySeen(const char*) { return false; }
