// The battle log, as far as the phases write to it: lines in order, each kept with the
// hold time that keeps the log on screen, and the group tokens that switch it to its short
// view. Until the log is drawn, every line also goes to the program's log as
// "battle log: <line>". The log's drawing belongs to the battle presentation.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace velmora::battle {

class log_drawer_t {
 public:
  static constexpr double kHoldSeconds = 5.0;

  void push(const std::string& text);
  void push_formatted(const std::string& text) { push(text); }
  // Formats into a 4096-byte buffer (a line keeps at most 4095 characters) and adds it.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The view over the lines: the index of the first line shown, a page of kPageLines.
  // Forward moves toward newer lines, back toward older ones; each is true when the
  // view moved.
  static constexpr std::size_t kPageLines = 5;
  static constexpr std::size_t kGroupLines = 3;

  // A group of the log (the ending and the command screens take group 0, the party's
  // command phase -1): while any holder keeps a group's token the log shows its 3-line view.
  std::shared_ptr<int> acquire_group(int id);
  // The id of the newest group still held; false when none is.
  bool live_group(int* id = nullptr) const;
  std::size_t view_lines() const { return live_group() ? kGroupLines : kPageLines; }

  bool scroll_forward();
  bool scroll_back();
  bool scroll_to_last_page();
  bool scroll_to_first();

  std::deque<std::string> lines;
  double hold = 0;
  std::size_t first_shown = 0;

 private:
  std::deque<std::weak_ptr<int>> groups_;
};

}  // namespace velmora::battle
