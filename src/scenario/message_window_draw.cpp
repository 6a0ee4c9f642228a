// Drawing the message windows: each window that holds lines shows the text typed so far
// at its text anchor, one line pitch apart.
#include "graphics/d3d_font.h"
#include "scenario/message_window.h"
#include "scenario/scenario_state.h"

void DrawMessageWindows() {
  const int pitch = LinePitch();
  for (int i = 0; i < kMessageWindowCount; ++i) {
    MessageWindow& w = GetMessageWindow(i);
    if (w.state == 0 || w.shownLines.empty()) continue;
    D3DFont* font = MessageFont(i);
    if (!font) continue;
    const int top = std::min(w.anchor[1].y, w.anchor[2].y);
    int y = w.anchor[2].y;
    (void)top;
    for (const std::string& line : w.shownLines) {
      font->colour = w.colour;
      D3DFont::DrawAt(font, w.anchor[2].x, y, line.c_str());
      y += pitch;
    }
  }
}
