// A modeless window holding a list of text rows under column headings, for developer aids.
// It is shown without taking the focus from the game's window and handles its events when
// Pump is called; the reader may close it at any time. Text is UTF-8. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class ListWindow {
 public:
  struct Column {
    std::string title;
    int width = 0;  // 0: the column is kept but not shown
  };
  // Null when no window can be shown (no display or no toolkit). The window is placed at
  // the bottom right of the screen.
  static std::unique_ptr<ListWindow> Create(const std::string& title, const std::vector<Column>& columns,
                                            int width, int height);
  ~ListWindow();
  ListWindow(const ListWindow&) = delete;
  ListWindow& operator=(const ListWindow&) = delete;

  // Replaces every row; a row shorter than the columns leaves the rest empty.
  void SetRows(const std::vector<std::vector<std::string>>& rows);
  // Rewrites one cell of an existing row.
  void SetCell(int row, int column, const std::string& text);
  // False once the reader closed the window.
  bool IsOpen() const;
  void Pump();

  struct Parts;

 private:
  ListWindow() = default;
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
