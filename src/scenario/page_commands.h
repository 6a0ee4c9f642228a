// The bodies of the scenario's page and wait commands: `_text` queues a line in the
// current window, `_page` lays the queued lines out and makes the scenario wait for the
// reader, `_wait` and `_strict_wait` hold the script for a time.
#pragma once

#include <string>

void QueueTextLine(const char* line);
// Lays every pending line of the current window out (typed) and empties the list.
void FlushPendingLines();
void EndPage(int page, double wait, bool record);
// The timed wait of `_wait` (or, with an item name, the state of that item's effects).
int WaitCommand(const char* item, double seconds, bool newThumbnail);
void StrictWaitCommand(double time, bool clickable);
