// The notice shown at start-up when the previous run did not end normally.
#pragma once

#include <string>

#include "platform/win_types.h"

// Shows the notice (text of "emergency.txt"): 1 = start the game (the crash marker is
// cleared), 2 = return to the desktop (the marker stays). Its support mail sends the log
// kept of the run that did not end normally (GetCrashLogPath).
int ShowCrashNotice();

// Puts the log of the last run (`log_path` in the engine's spelling; null: the log,
// GetLogPath) and "support.txt" on the clipboard and opens the desktop's mail program at a
// support mail that asks the player to paste them. When no mail program can be started a box
// above `owner` (may be null) gives the address to write to and where the log is
// (MailFailureText); false then.
bool SendSupportMail(HWND owner, const char* log_path = nullptr);
// The failure box's text (CP932): the support address, and the log's file (`log_path`; null:
// the log), said to be on the clipboard when `reportCopied`.
std::string MailFailureText(bool reportCopied, const char* log_path = nullptr);
// The support mail's "mailto:" address (subject and body percent-encoded UTF-8).
std::string SupportMailAddress();
