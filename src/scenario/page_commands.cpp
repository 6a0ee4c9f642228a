#include "scenario/page_commands.h"

#include "core/settings.h"
#include "core/timer.h"
#include "scenario/enter_cursor.h"
#include "scenario/message_window.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"
#include "scenario/text_queue.h"
#include "script/script_system.h"

namespace {

void AppendGlyph(int window, int line, const char* text) {
  MessageWindow& w = GetMessageWindow(window);
  if (line < 0) return;
  if (static_cast<int>(w.shownLines.size()) <= line) w.shownLines.resize(static_cast<std::size_t>(line) + 1);
  w.shownLines[static_cast<std::size_t>(line)] += text;
}

// The draw function of a typed glyph: x carries the window, y the line on the page.
void DrawTypedGlyph(int x, int y, D3DFont*, std::uint32_t, const char* text) { AppendGlyph(x, y, text); }

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void LayOutLine(const std::string& text) {
  const int index = CurrentMessageWindowIndex();
  MessageWindow& w = GetMessageWindow(index);
  if (w.lineIndex < 0) w.lineIndex = 0;
  if (w.lineIndex == 0) {
    w.shownLines.clear();
    ClearTextQueue();
    TextQueueState().pageLengthWait = g_Settings.MsgAutoInterval;
  }
  const int line = w.lineIndex++;
  D3DFont* font = MessageFont(index);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    AddTextPiece(DrawTypedGlyph, index, line, font, w.colour, text.substr(i, n).c_str(), true);
    i += n;
  }
  TextQueueState().pageLengthWait += static_cast<int>(text.size()) * g_Settings.MsgAutoUnit / 2;
  w.pageLines.push_back(text);
}

}  // namespace

void QueueTextLine(const char* line) { CurrentMessageWindow().pendingLines.emplace_back(line ? line : ""); }

void FlushPendingLines() {
  MessageWindow& w = CurrentMessageWindow();
  std::vector<std::string> lines;
  lines.swap(w.pendingLines);
  for (const std::string& line : lines) LayOutLine(line);
}

void EndPage(int page, double wait, bool record) {
  ScenarioState& s = Scenario();
  ++s.pageCounter;
  (void)page;
  (void)record;
  FlushPendingLines();
  CurrentMessageWindow().speaker.clear();
  StartPageWait();
  SetPageTiming(wait);
}

int WaitCommand(const char* item, double seconds, bool newThumbnail) {
  ScenarioState& s = Scenario();
  (void)newThumbnail;
  HideMessageWindows(true);
  SetEnterCursorVisible(false);
  const double time = g_Settings.AdvEffectEnable ? seconds : 0.0;
  if (item && *item) return 0;
  s.waitTime = s.skipNow ? 1u : static_cast<std::uint32_t>(time > 0.0 ? time * 1000.0 : 0.0);
  return 0;
}

void StrictWaitCommand(double time, bool clickable) {
  ScenarioState& s = Scenario();
  HideMessageWindows(true);
  SetEnterCursorVisible(false);
  double deadline = g_Settings.AdvEffectEnable ? time : 0.0;
  if (s.skipNow) deadline = GetElapsedTime() + 0.0001;
  if (deadline < 0.0) deadline = 0.0;
  s.waitDeadline = deadline;
  s.strictWaitState = clickable ? (deadline != 0.0 ? 1 : -1) : 0;
}
