/*
 * Shows script variables in a separate window. Opening reads a list of names and comments from an
 * index script, turns each into a row with its present value and hands the rows to the window.
 * Refreshing rebuilds the rows from the same list, so values change but names do not. The handle
 * in the scenario state serves as the open mark; Step and Refresh clear it once they find the
 * window gone.
 */
#include "scenario/variable_viewer.h"

#include <cstdio>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/cp932.h"
#include "scenario/scenario_state.h"
#include "scenario/variable_viewer_window.h"
#include "script/script_files.h"
#include "script/script_vars.h"

namespace {

// Names are collected only below the line that equals this heading.
constexpr char kIndexLine[] =
    "\x83\x4f\x83\x8d\x81\x5b\x83\x6f\x83\x8b\x95\xcf\x90\x94\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4e\x83\x58";

bool IdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IdentifierPart(char c) { return IdentifierStart(c) || (c >= '0' && c <= '9'); }

std::vector<ViewedVariable>& Variables() {
  static std::vector<ViewedVariable> variables;
  return variables;
}

}  // namespace

std::vector<ViewedVariable> ParseVariableIndex(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    // A CR LF pair yields an extra empty line, which does no harm because empty lines add no
    // variable.
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no line end.
  lines.push_back(line);
  std::vector<ViewedVariable> out;
  bool indexed = false;
  for (const std::string& l : lines) {
    if (!indexed) {
      std::size_t a = l.find_first_not_of(" \t"), b = l.find_last_not_of(" \t");
      // Spaces and tabs around the heading are ignored. If it never appears, the result is empty.
      indexed = a != std::string::npos && l.compare(a, b - a + 1, kIndexLine) == 0;
      continue;
    }
    const char* p = l.data();
    const char* end = p + l.size();
    while (p < end) {
      if (*p == '/') break;  // a comment to the line end
      if (!IdentifierStart(*p)) {
        // Steps over whole characters, since the second byte of a double-byte one can look like a
        // letter and would start a false name.
        p = Cp932CharNext(p, end);
        continue;
      }
      // A line gives at most one variable, and the rest of it is the comment: "score // points"
      // becomes the name score with the comment points.
      const char* start = p;
      while (p < end && IdentifierPart(*p)) ++p;
      ViewedVariable v;
      v.name.assign(start, p);
      // This name closes the list, and everything below it is ignored.
      if (v.name == "end") return out;
      while (p < end && (*p == '/' || *p == ' ' || *p == '\t')) ++p;
      v.comment.assign(p, end);
      out.push_back(std::move(v));
      break;
    }
  }
  return out;
}

std::vector<std::string> VariableRow(int index, const ViewedVariable& variable) {
  const int value = GetScriptVar(variable.name.c_str());
  char number[16], decimal[16], hex[16];
  std::snprintf(number, sizeof number, "%d", index);
  std::snprintf(decimal, sizeof decimal, "%d", value);
  // The hex column shows the bit pattern, so -1 reads ffffffff next to its decimal -1.
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value));
  return {number, variable.name, decimal, hex, variable.comment};
}

bool VariableViewerAllowed() {
#ifdef VOSTREL_DEVELOPER_BUILD
  return true;
#else
  return g_Settings.DeveloperOverlay != 0;
#endif
}

bool OpenVariableViewer() {
  if (!VariableViewerAllowed() || IsVariableViewerOpen()) return false;
  std::vector<ViewedVariable>& variables = Variables();
  // Drops the old list first, so an index that cannot be found opens the viewer without rows
  // instead of with stale ones.
  variables.clear();
  const std::string path = ScriptResourcePath("_variable.esc");
  FileInfo info{};
  bool inArchive = false;
  if (LocateFile(path.c_str(), &info, &inArchive)) {
    FileBuffer file = LoadFileBuffer(path.c_str());
    if (file) variables = ParseVariableIndex(std::string(reinterpret_cast<const char*>(file.data()), file.size()));
  }
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < variables.size(); ++i) rows.push_back(VariableRow(static_cast<int>(i), variables[i]));
  // On failure the open mark stays unset, so a later call can try again.
  if (!ShowVariableViewerWindow(rows)) {
    LogPrint("variable viewer: no window can be shown");
    return false;
  }
  // A mark that only has to differ from null; it is not a window handle and must not be passed to
  // window functions.
  Scenario().variableViewer = reinterpret_cast<HWND>(1);
  LogPrint("variable viewer: %d variables", static_cast<int>(variables.size()));
  return true;
}

void RefreshVariableViewer() {
  if (!IsVariableViewerOpen()) return;
  // The window can be gone while the mark is still set, so the state is tidied up before any row
  // is sent.
  if (!VariableViewerWindowOpen()) {
    CloseVariableViewer();
    return;
  }
  const std::vector<ViewedVariable>& variables = Variables();
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < variables.size(); ++i) rows.push_back(VariableRow(static_cast<int>(i), variables[i]));
  UpdateVariableViewerWindow(rows);
}

void CloseVariableViewer() {
  CloseVariableViewerWindow();
  Variables().clear();
  Scenario().variableViewer = nullptr;
}

void StepVariableViewer() {
  if (!IsVariableViewerOpen()) return;
  // Handling the messages may close the window, so the check follows the pump.
  PumpVariableViewerWindow();
  if (!VariableViewerWindowOpen()) CloseVariableViewer();
}

bool IsVariableViewerOpen() { return Scenario().variableViewer != nullptr; }
