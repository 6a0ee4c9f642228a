/*
 * Fills one shared table of GTK functions by name on first use; callers reach it through Gtk().
 */
#include "platform/dialogs/gtk_headers.h"

#include "platform/dialogs/gtk_api.h"

#include "platform/loader/shared_libraries.h"

namespace platform {

namespace {

GtkApi g_gtk;

}  // namespace

bool LoadGtk() {
  static LibrariesOnFirstUse gtk("GTK", {"libgtk-3.so.0"});
  return gtk.Load([](SharedLibraries& libraries) {
    bool ok = true;
// After one failed lookup && skips the rest, so their slots stay null.
#define VOSTREL_GTK_BIND(name) ok = ok && libraries.Bind(g_gtk.name, #name);
    VOSTREL_GTK_ENTRY_POINTS(VOSTREL_GTK_BIND)
#undef VOSTREL_GTK_BIND
    return ok;
  });
}

const GtkApi& Gtk() { return g_gtk; }

}  // namespace platform
