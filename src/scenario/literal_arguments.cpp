/*
 * Scans a call's argument text once from left to right, storing quoted text in the slot of the
 * current comma and returning what it has when it stops.
 */
#include "scenario/literal_arguments.h"

std::vector<std::string> LiteralArguments(std::string_view text, std::size_t at) {
  // An empty list still gives one empty slot.
  std::vector<std::string> out(1);
  while (at < text.size() && text[at] != ')') {
    const char c = text[at];
    if (c == '"' || c == '\'') {
      const std::size_t end = text.find(c, at + 1);
      if (end == std::string_view::npos) break;
      const std::string_view literal = text.substr(at + 1, end - at - 1);
      if (literal.find('\\') != std::string_view::npos || literal.find('\n') != std::string_view::npos) break;
      out.back() = literal;
      at = end + 1;
      continue;
    }
    if (c == '(') break;
    if (c == ',') out.emplace_back();
    ++at;
  }
  return out;
}
