// Opening a file, a folder or a web address with the desktop's handler (xdg-open).
// Only absolute paths and http(s) addresses are accepted, and the target is handed to
// the handler as one argument without a shell, so no text can become a command.
#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"

// `file` is an engine path (CP932, "\" separators; relative paths are in the program
// folder) or a web address. Returns a value above 32 when the handler was started, as
// callers of the shell expect; 2 (file not found) for anything else.
std::intptr_t ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                            const char* directory, int show);

namespace platform {
// True for an absolute path or an http:// or https:// address without control characters.
bool IsOpenableTarget(const std::string& target);
// Replaces how targets are opened (tests); null restores xdg-open (and xdg-email for mail).
void SetShellOpener(std::function<bool(const std::string& utf8_target)> opener);
// Opens a "mailto:" address (already percent-encoded: printable ASCII only) in the desktop's
// mail program through xdg-email, as one argument without a shell. False when refused, when
// xdg-email cannot start, or when it ends with a failure within a few seconds (no mail program
// could be started); a handler still running then counts as a mail program started.
bool OpenMailLink(const std::string& mailto);
}  // namespace platform
