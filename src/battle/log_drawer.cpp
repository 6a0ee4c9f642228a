#include "battle/log_drawer.h"

#include <cstdarg>
#include <cstdio>

#include "core/log.h"

namespace velmora::battle {

void log_drawer_t::push(const std::string& text) {
  lines.push_back(text);
  hold = kHoldSeconds;
  LogPrint("battle log: %s", text.c_str());
}

std::shared_ptr<int> log_drawer_t::acquire_group(int id) {
  std::erase_if(groups_, [](const std::weak_ptr<int>& g) { return g.expired(); });
  auto token = std::make_shared<int>(id);
  groups_.push_back(token);
  return token;
}

bool log_drawer_t::live_group(int* id) const {
  for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
    if (std::shared_ptr<int> g = it->lock()) {
      if (id) *id = *g;
      return true;
    }
  return false;
}

void log_drawer_t::printf(const char* format, ...) {
  char buffer[4096];
  buffer[0] = '\0';
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  push_formatted(buffer);
}

}  // namespace velmora::battle

namespace velmora::battle {

namespace {

std::size_t last_page_start(std::size_t count, std::size_t page) { return count > page ? count - page : 0; }

}  // namespace

bool log_drawer_t::scroll_forward() {
  if (first_shown >= last_page_start(lines.size(), view_lines())) return false;
  ++first_shown;
  return true;
}

bool log_drawer_t::scroll_back() {
  if (first_shown == 0) return false;
  --first_shown;
  return true;
}

bool log_drawer_t::scroll_to_last_page() {
  const std::size_t start = last_page_start(lines.size(), view_lines());
  const bool moved = first_shown != start;
  first_shown = start;
  return moved;
}

bool log_drawer_t::scroll_to_first() {
  const bool moved = first_shown != 0;
  first_shown = 0;
  return moved;
}

}  // namespace velmora::battle
