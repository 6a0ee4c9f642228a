#include "scenario/page_commands.h"
#include "scenario/voice_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/audio/sound_prefetch.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/timer.h"
#include "platform/cp932.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_plane.h"
#include "scenario/backlog.h"
#include "scenario/enter_cursor.h"
#include "scenario/global_words.h"
#include "scenario/message_window.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_modes.h"
#include "scenario/read_records.h"
#include "scenario/scenario_state.h"
#include "scenario/snapshots.h"
#include "scenario/system_flags.h"
#include "scenario/script_state.h"
#include "scenario/text_layout.h"
#include "scenario/text_queue.h"
#include "script/script_system.h"
#include "script/script_wait_bound.h"

namespace {

bool SameStyle(const LOGFONTA& a, const LOGFONTA& font) {
  const LONG height = a.lfHeight == 0 ? font.lfHeight : a.lfHeight;
  return height == font.lfHeight && a.lfWeight == font.lfWeight && a.lfItalic == font.lfItalic &&
         a.lfUnderline == font.lfUnderline && a.lfStrikeOut == font.lfStrikeOut &&
         std::strncmp(a.lfFaceName, font.lfFaceName, sizeof a.lfFaceName) == 0;
}

// The window's font, or a temporary one for a style that `_font` changed (held by *temp).
D3DFont* LineFont(int index, D3DFont** temp) {
  D3DFont* font = MessageFont(index);
  const MessageWindow& w = GetMessageWindow(index);
  if (!font || SameStyle(w.style, font->record)) return font;
  LOGFONTA style = w.style;
  style.lfWidth = 0;
  if (style.lfHeight == 0) style.lfHeight = font->record.lfHeight;
  if (FAILED(D3D_GetFont(temp, &style, 256, 0))) {
    if (*temp) (*temp)->Release();
    *temp = nullptr;
    return font;
  }
  return *temp;
}

// `text` is `original` with its global words expanded.
bool LayOutLine(const std::string& original, const std::string& text) {
  const int index = CurrentMessageWindowIndex();
  MessageWindow& w = GetMessageWindow(index);
  D3DFont* temp = nullptr;
  D3DFont* font = LineFont(index, &temp);
  bool ok = true;
  if (!w.speaker.empty() && w.speaker[0] != '*') SetBacklogName(w.speaker.c_str());
  // The backlog keeps the line as it was read: a word such as "#0" takes the value it has now.
  AddBacklogLine(text.c_str());
  if (font) SetBacklogStyle(&font->record);
  if (SetupMessageLayers()) {
    MessageLineOptions options;
    options.font = font;
    if (!w.speaker.empty() && w.speaker[0] != '*') {
      std::size_t at = 0;
      MessageLineOptions name;
      name.name = true;
      ok = DrawMessageLine(w.speaker, &at, name) && ok;
      // "*": the name is drawn. Set as a character: GCC 12 takes the copy of a one-letter
      // literal into a string reached through a reference for an overlapping copy.
      w.speaker.assign(1, '*');
      options.newText = false;  // the name line started the page
    }
    // Lines below the bottom of the screen never show: a text of any length lays out, types
    // and waits for no more than the window's lines.
    for (std::size_t at = 0; at < text.size() && MessageLineCanShow(options);) {
      ok = DrawMessageLine(text, &at, options) && ok;
      options.firstLine = false;
      options.newText = false;
    }
    w.pageLines.push_back(original);
    D3D_SetRenderTarget(nullptr);
  }
  if (temp) temp->Release();
  if (!ok) {
    LogPrint("%s", "");
    LogPrint("%s:%s: warning. %s", "script", "_text", original.c_str());
    DumpBacklog();
    LogPrint("%s", "");
  }
  return ok;
}

// What `_wait` answers for an item: 2 while the layer of that name (else the sprite) has
// transitions left, 1 when it has none, 0 when there is no such item.
int ItemEffectState(const char* name) {
  if (const CLayer* layer = FindScenarioLayer(name)) return layer->transitions.empty() ? 1 : 2;
  if (const CSprite* sprite = FindScenarioSprite(name)) return sprite->transitions.empty() ? 1 : 2;
  return 0;
}

}  // namespace

void QueueTextLine(const char* line) {
  std::vector<std::string>& pending = CurrentMessageWindow().pendingLines;
  if (pending.size() >= kMaxPendingLines) {
    LogPrint("_text: the window holds %zu lines for its page already; the line is refused.", kMaxPendingLines);
    return;
  }
  std::string_view text = line ? line : "";
  if (text.size() > kMaxTextLineBytes) {
    const std::size_t kept = Cp932FitLength(text, kMaxTextLineBytes);
    LogPrint("_text: a line of %zu bytes is cut to its first %zu.", text.size(), kept);
    text = text.substr(0, kept);
  }
  const std::string& queued = pending.emplace_back(text);
  // The thumbnail's label is the text as the page shows it: a word such as "#0" is written
  // with its value now, as the line is laid out with it.
  AddSnapshotText(line ? ExpandGlobalWords(queued).c_str() : nullptr);
}

bool ReplayRecordsBacklog() {
  return !IsReplayActive() ||
         static_cast<std::uint32_t>(std::max(0, Scenario().pageCounter)) + 1 >= ReplayTargetPage();
}

void FinishBacklogMessage() {
  const bool passedPage = !ReplayRecordsBacklog();
  const bool recordingOff = GetSystemFlag(kSystemFlagBacklogRecordingOff);
  if (passedPage) SetSystemFlagValue(kSystemFlagBacklogRecordingOff, true);
  CommitBacklogEntry();
  if (passedPage) SetSystemFlagValue(kSystemFlagBacklogRecordingOff, recordingOff);
}

void SetSpeakerName(const char* name) {
  // A new speaker starts a new message: what the last one said is its own backlog entry.
  FinishBacklogMessage();
  MessageWindow& w = CurrentMessageWindow();
  const std::string n = name ? name : "";
  if (n.size() > 1 && n[0] == '#' && n.find_first_not_of("0123456789", 1) == std::string::npos)
    w.speaker = GetGlobalWord(std::atoi(n.c_str() + 1));
  else if (!n.empty() && n[0] == '*')
    w.speaker.clear();
  else
    w.speaker = n;
  w.lineIndex = -1;
  ClearMessageLayer();
  if (w.face) w.face->Release();
  w.face = nullptr;
}

void FlushPendingLines() {
  MessageWindow& w = CurrentMessageWindow();
  std::vector<std::string> lines;
  lines.swap(w.pendingLines);
  // Each line's words are read once, for the glyph caches and the layout alike.
  std::vector<std::string> expanded;
  expanded.reserve(lines.size());
  for (const std::string& line : lines) expanded.push_back(ExpandGlobalWords(line));
  // The page's characters go into the glyph caches before its first line is drawn. A font
  // that `_font` changed is made for each line and caches its own.
  const int index = CurrentMessageWindowIndex();
  if (D3DFont* font = MessageFont(index); font && SameStyle(w.style, font->record))
    PrecacheMessageGlyphs(expanded, w.speaker, font);
  for (std::size_t i = 0; i < lines.size(); ++i) LayOutLine(lines[i], expanded[i]);
}

void EndPage(int page, double wait, bool record) {
  ScenarioState& s = Scenario();
  ++s.pageCounter;
  if (record) MarkPageRead(GetCurrentScriptName(), page);
  FlushPendingLines();
  RequestSaveSnapshot(false);
  CurrentMessageWindow().speaker.clear();
  StartPageWait();
  SetPageTiming(wait);
  MarkVoicePageShown();
  // The sounds the start decoded ahead are for its first page, which has started its
  // sounds by now: those it did not take are let go.
  ReleaseSoundPrefetch();
}

void SetWindowFont(double scale, bool bold, bool italic, bool underline, bool strikeOut, const char* face, int r,
                   int g, int b) {
  MessageWindow& w = CurrentMessageWindow();
  w.style = DefaultMessageStyle();
  w.style.lfHeight = static_cast<LONG>(static_cast<float>(CellSize()) * scale);
  w.style.lfWeight = bold ? 700 : 400;
  w.style.lfItalic = italic ? 1 : 0;
  w.style.lfUnderline = underline ? 1 : 0;
  w.style.lfStrikeOut = strikeOut ? 1 : 0;
  if (face && *face) {
    std::memset(w.style.lfFaceName, 0, sizeof w.style.lfFaceName);
    std::strncpy(w.style.lfFaceName, face, sizeof w.style.lfFaceName - 1);
  }
  w.colour = 0xFF000000u | static_cast<std::uint32_t>(r & 255) << 16 | static_cast<std::uint32_t>(g & 255) << 8 |
             static_cast<std::uint32_t>(b & 255);
}

void SetWindowFrame(const char* frame, const char* background, bool force) {
  MessageWindow& w = CurrentMessageWindow();
  const std::string f = frame ? frame : "", bg = background ? background : "";
  if (!force && f == w.frameName && bg == w.backgroundName) return;
  w.frameName = f;
  w.backgroundName = bg;
  ReleaseMessageFrames();
}

int WaitCommand(const char* item, double seconds, bool newThumbnail) {
  ScenarioState& s = Scenario();
  if (newThumbnail) NoteSnapshotWait();
  HideMessageWindows(true);
  SetEnterCursorVisible(false);
  const double time = g_Settings.AdvEffectEnable && !IsReplayActive() ? seconds : 0.0;
  if (item && *item) return ItemEffectState(item);
  // A replay waits no time; the items catch up with what the wait would have taken.
  if (IsReplayActive() && g_Settings.AdvEffectEnable) AddReplayTime(seconds);
  const std::uint32_t ms = ScriptWaitMilliseconds("_wait", time);
  s.waitTime = s.skipNow ? 1u : ms;
  return 0;
}

void StrictWaitCommand(double time, bool clickable) {
  ScenarioState& s = Scenario();
  HideMessageWindows(true);
  SetEnterCursorVisible(false);
  double deadline = g_Settings.AdvEffectEnable && !IsReplayActive() ? time : 0.0;
  if (s.skipNow) deadline = GetElapsedTime() + 0.0001;
  if (deadline < 0.0 || IsReplayActive()) deadline = 0.0;
  deadline = ScriptWaitSeconds("_strict_wait", deadline);
  s.waitDeadline = deadline;
  s.strictWaitState = clickable ? (deadline != 0.0 ? 1 : -1) : 0;
}

int MessageLength(const char* text) { return static_cast<int>(StripMessageMarkup(text ? text : "").size()); }
