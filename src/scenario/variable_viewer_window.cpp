/*
 * Keeps a single list window behind a function-local pointer, and each function here goes through
 * that pointer. Showing creates the window, fills it with cells converted from code page 932 to
 * UTF-8 and pumps it once. Updating and pumping do nothing while the pointer is null, so callers
 * need not check first.
 */
#include "scenario/variable_viewer_window.h"

#include <memory>

#include "platform/dialogs/list_window.h"
#include "platform/text_encoding.h"

namespace {

std::unique_ptr<platform::ListWindow>& Window() {
  static std::unique_ptr<platform::ListWindow> window;
  return window;
}

}  // namespace

bool ShowVariableViewerWindow(const std::vector<std::vector<std::string>>& rows) {
  // The assignment drops an earlier window, even when the creation fails and leaves the pointer
  // null.
  Window() = platform::ListWindow::Create(
      "Value List", {{"No.", 0}, {"Name", 120}, {"Dec", 40}, {"Hex", 80}, {"Comment", 200}}, 460, 300);
  if (!Window()) return false;
  std::vector<std::vector<std::string>> text;
  for (const auto& row : rows) {
    std::vector<std::string>& cells = text.emplace_back();
    for (const std::string& cell : row) cells.push_back(platform::Cp932ToUtf8(cell));
  }
  Window()->SetRows(text);
  Window()->Pump();
  return true;
}

// Only the values change: the "Dec" and "Hex" cells of every row are rewritten.
void UpdateVariableViewerWindow(const std::vector<std::vector<std::string>>& rows) {
  platform::ListWindow* w = Window().get();
  if (!w) return;
  // Rows are matched by position, so they must come in the order they were shown in.
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int column : {2, 3})
      if (static_cast<std::size_t>(column) < rows[i].size()) w->SetCell(static_cast<int>(i), column, rows[i][column]);
  w->Pump();
}

bool VariableViewerWindowOpen() { return Window() && Window()->IsOpen(); }

void CloseVariableViewerWindow() { Window().reset(); }

void PumpVariableViewerWindow() {
  if (Window()) Window()->Pump();
}
