#include "platform/dialogs/gtk_session.h"

#include "platform/dialogs/gtk_headers.h"

#include "platform/dialogs/gtk_api.h"

namespace platform {

bool EnsureGtk() {
  static int state = 0;  // 0 untried, 1 ready, -1 unavailable
  if (state == 0 && !LoadGtk()) state = -1;
  if (state == 0) {
    // The engine's text is CP932 and its number formats are C; GTK must not switch locale.
    Gtk().gtk_disable_setlocale();
    state = Gtk().gtk_init_check(nullptr, nullptr) ? 1 : -1;
  }
  return state == 1;
}

}  // namespace platform
