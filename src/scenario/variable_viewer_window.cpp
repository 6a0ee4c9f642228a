#include "scenario/variable_viewer_window.h"

bool ShowVariableViewerWindow(const std::vector<std::vector<std::string>>&) { return false; }
void UpdateVariableViewerWindow(const std::vector<std::vector<std::string>>&) {}
bool VariableViewerWindowOpen() { return false; }
void CloseVariableViewerWindow() {}
void PumpVariableViewerWindow() {}
