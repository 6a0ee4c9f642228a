// The message box of `_Message`: a framed block of text lines shown as a text-list menu
// until the reader dismisses it, its text recorded in the backlog. A line beginning with
// "*" is a heading (no cursor bar, disabled, in the heading colour), one beginning with "+"
// is centred; "/" breaks lines as a line break does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSelectMenu;

struct MessageBoxLine {
  std::string text;  // without its marker
  std::uint32_t flags = 0;
  std::uint32_t colour = 0xFFFFFFFFu;
};

// The text (at most 4095 bytes are read, never half a character) split into its lines.
std::vector<MessageBoxLine> ParseMessageBoxText(const std::string& text);
// The backlog's text: every "{...}" group removed, an unclosed "{" drops the rest.
std::string StripBraceGroups(const std::string& text);

// `_Message`: y is a fraction of the view height. Null when no menu could be made (or while
// a replay runs).
CSelectMenu* ShowMessageBox(double y, const char* text, bool modal);
std::int32_t MessageBoxHandler(CSelectMenu* menu, int event, std::intptr_t parameter, std::uint32_t user);
