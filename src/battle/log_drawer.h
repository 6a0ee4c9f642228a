// The battle log, as far as the phases write to it: lines in order, each kept with the
// hold time that keeps the log on screen. The log's drawing and scrolling belong to the
// battle presentation.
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
  bool scroll_forward();
  bool scroll_back();
  bool scroll_to_last_page();
  bool scroll_to_first();

  std::deque<std::string> lines;
  double hold = 0;
  std::size_t first_shown = 0;
};

}  // namespace velmora::battle
