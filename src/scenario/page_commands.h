// The bodies of the scenario's message commands: `_text` queues a line in the current
// window, `_name` starts a message with a speaker, `_page` lays the queued lines out and
// makes the scenario wait for the reader, `_font` and `_frame` style the window, `_wait`
// and `_strict_wait` hold the script for a time.
#pragma once

#include <cstddef>
#include <string>

// A line a script queues is bounded by what a window can show: one longer than
// kMaxTextLineBytes is cut there (whole characters kept), and a window holds at most
// kMaxPendingLines lines until its page is laid out; each cut or refusal writes a line naming
// `_text`.
inline constexpr std::size_t kMaxTextLineBytes = 4096;
inline constexpr std::size_t kMaxPendingLines = 256;
void QueueTextLine(const char* line);
void SetSpeakerName(const char* name);
// Lays every pending line of the current window out and empties the list.
void FlushPendingLines();
// Ends the message being built as one backlog entry, also where no frame was drawn to commit
// it (a load's silent replay). The pages such a replay passes on its way to the saved one are
// not recorded: the backlog after a load holds the saved page alone.
void FinishBacklogMessage();
// During a load's replay: whether the backlog records what the script shows now (the saved
// page itself, not a page passed on the way to it). Always true outside a replay.
bool ReplayRecordsBacklog();
void EndPage(int page, double wait, bool record);
void SetWindowFont(double scale, bool bold, bool italic, bool underline, bool strikeOut, const char* face, int r,
                   int g, int b);
void SetWindowFrame(const char* frame, const char* background, bool force);
// The timed wait of `_wait` (or, with an item name, the state of that item's effects).
int WaitCommand(const char* item, double seconds, bool newThumbnail);
void StrictWaitCommand(double time, bool clickable);
// The byte length of the text as shown.
int MessageLength(const char* text);
