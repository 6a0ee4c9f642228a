// The variable viewer's window: a modeless list with the columns "No.", "Name", "Dec",
// "Hex" and "Comment", titled "Value List", at the bottom right of the screen, shown
// without taking the focus from the main window.
#pragma once

#include <string>
#include <vector>

// False when no window can be shown (no display, no toolkit).
bool ShowVariableViewerWindow(const std::vector<std::vector<std::string>>& rows);
void UpdateVariableViewerWindow(const std::vector<std::vector<std::string>>& rows);
// False once the reader closed it.
bool VariableViewerWindowOpen();
void CloseVariableViewerWindow();
// Lets the window handle its events (each frame while it is open).
void PumpVariableViewerWindow();
