/*
 * Keeps the latest typed characters in the window procedure's state and compares a word with their
 * end, ignoring case. A match clears them, so one typing answers only once.
 */
#include <cctype>

#include "core/window_procedure.h"

void AppendTypedChar(char c) {
  std::string& typed = WindowProcState().typed_text;
  // Dropping one before adding one caps the text at 79 characters.
  if (typed.size() > 78) typed.erase(0, 1);
  typed.push_back(c);
}

bool CheckTypedText(const char* text) {
  std::string& typed = WindowProcState().typed_text;
  if (!text) {
    typed.clear();
    return false;
  }
  std::string_view wanted(text);
  if (typed.size() < wanted.size()) return false;
  std::string_view tail = std::string_view(typed).substr(typed.size() - wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(wanted[i])))
      return false;
  typed.clear();
  return true;
}
