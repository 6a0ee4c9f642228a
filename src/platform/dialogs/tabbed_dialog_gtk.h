// The GTK view of a tabbed dialog (see tabbed_dialog.h).
#pragma once

#include "platform/dialogs/tabbed_dialog.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
// Runs the dialog on the screen until it is closed; false when GTK cannot be used.
bool ShowTabbedDialogGtk(TabbedDialogSession& session);

// What the view shows, as GTK holds it: each control's label ("_" before a mnemonic) and the
// key of its mnemonic (0: none), the page's tab and the window's size.
struct ShownControl {
  int id = 0;
  std::string label;  // UTF-8
  unsigned key = 0;   // the GDK key value
};
struct ShownDialog {
  int tab = -1;
  int width = 0, height = 0;
  std::vector<ShownControl> controls;
};
// Told at each of the dialog's own ticks (about every 100 ms) while a dialog shows (tests on a
// display); null: nobody.
void SetShownDialogObserver(std::function<void(const ShownDialog&)> observer);
}  // namespace platform
