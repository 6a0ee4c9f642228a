// The GTK view of the notepad window (see notepad_window.h).
#pragma once

#include "platform/dialogs/notepad_window.h"

namespace platform {
// Null when GTK cannot be used.
std::unique_ptr<NotepadWindow> OpenNotepadWindowGtk(const NotepadWindowSpec& spec);
}  // namespace platform
