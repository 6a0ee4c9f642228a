// The backlog: every message the scenario has shown (speaker, face, voices, text style and
// lines), and the overlay that pages back through them four at a time, replays their
// voices and closes again when scrolled past the newest message. The text commands fill
// the entry being built; the message window's drawing commits it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct BacklogEntry {
  std::string name;
  std::string face;
  std::vector<std::string> voices;
  LOGFONTA style{};
  std::vector<std::string> lines;
  // Empties the entry and takes the current window's text style.
  void Clear();
};

// Building entries (each ignored while the overlay exists and is open).
void SetBacklogName(const char* name);
void SetBacklogFace(const char* face);
void AddBacklogVoice(const char* voice);
// Null: the current window's font style.
void SetBacklogStyle(const LOGFONTA* style);
void AddBacklogLine(const char* text);
// Appends the entry being built (unless the overlay is open, recording is off, or it holds
// no voice and only blank lines) and starts a fresh one.
void CommitBacklogEntry();
// Records one complete entry with the current window's style; the entry being built stays.
void AddBacklogEntry(const char* line, const char* name, const char* voice, const char* face);

const std::deque<BacklogEntry>& BacklogEntries();
const BacklogEntry& BacklogEntryBeingBuilt();
// Empties the queue and the entry being built and destroys the overlay.
void ResetBacklog();
// The backlog written to the log (used when a line cannot be laid out).
void DumpBacklog();

// The overlay.
bool BacklogViewExists();
bool IsBacklogOpen();
bool BacklogHasEntries();
// Opens the overlay at the oldest or the newest entries; false when it was already open.
bool OpenBacklogAt(bool oldest);
void CloseBacklog();
// The main window's backlog command and the LOG button: opens the overlay at the newest
// entries when the scenario is on top and nothing blocks it, also over a choice ("se001");
// true when it opened.
bool OpenBacklog();
// Whether the overlay may be opened now (the scenario waits for the reader at a page end,
// its window shown and nothing else in front).
bool BacklogMayOpenNow();
// Kind 0 one step from keys, 1 one step from the mouse or wheel, 2 a page, 3 to the end.
bool BacklogScrollUp(int kind);
bool BacklogScrollDown(int kind);
bool BacklogScrollTo(int first);
// The overlay's input of a frame; *handled marks the frame's input as used.
void HandleBacklogInput(POINT cursor, double step, bool* handled);
void DrawBacklog();
bool ReplayRowVoices(int row);
bool RowHasAudibleVoice(int row);
int RowAtPoint(POINT point);

// What tests and the drawing read of the overlay (null entries for empty rows).
struct BacklogViewInfo {
  bool exists = false;
  bool open = false;
  int first = 0;
  int highlight = -1;
  const BacklogEntry* rows[4] = {};
  bool upEnabled = false, downEnabled = false, barEnabled = false;
  int barPosition = 0, barRange = -1;
  double fade = 0.0;
};
BacklogViewInfo BacklogView();
// The scroll bar's thumb on the screen (empty without an overlay).
RECT BacklogThumbRect();
