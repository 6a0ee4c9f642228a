// The GTK view of a tabbed dialog (see tabbed_dialog.h).
#pragma once

#include "platform/dialogs/tabbed_dialog.h"

namespace platform {
// Runs the dialog on the screen until it is closed; false when GTK cannot be used.
bool ShowTabbedDialogGtk(TabbedDialogSession& session);
}  // namespace platform
