// The variable viewer, a developer aid: typing "checkvar" into the main window in framed
// mode opens a window listing the global script variables named in "_variable.esc" (after
// the line "グローバル変数インデックス") with their values in decimal and hexadecimal and
// their comments, refreshed each time the script resumes. Only in developer builds or with
// the developer setting on.
#pragma once

#include <string>
#include <vector>

struct ViewedVariable {
  std::string name;
  std::string comment;
};

// The names and comments of the file's text (empty when the index line is missing).
std::vector<ViewedVariable> ParseVariableIndex(const std::string& text);
// One row's cells: index, name, decimal, hexadecimal, comment.
std::vector<std::string> VariableRow(int index, const ViewedVariable& variable);

bool VariableViewerAllowed();
// Opens the viewer (allowed, none open yet); false when it could not open.
bool OpenVariableViewer();
// Rewrites every row's values; nothing while no viewer is open.
void RefreshVariableViewer();
void CloseVariableViewer();
// Each frame: the window handles its events; a window the reader closed is forgotten.
void StepVariableViewer();
bool IsVariableViewerOpen();
