#include "platform/dialogs/gtk_headers.h"

#include "platform/dialogs/gtk_api.h"

#include <cstdio>
#include <mutex>

#include "platform/loader/shared_libraries.h"

namespace platform {

namespace {

GtkApi g_gtk;
bool g_loaded = false;

}  // namespace

bool LoadGtk() {
  static std::once_flag once;
  std::call_once(once, [] {
    static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
    bool ok = libraries.Open({"libgtk-3.so.0"});
#define VOSTREL_GTK_BIND(name) ok = ok && libraries.Bind(g_gtk.name, #name);
    VOSTREL_GTK_ENTRY_POINTS(VOSTREL_GTK_BIND)
#undef VOSTREL_GTK_BIND
    if (!ok) std::fprintf(stderr, "GTK is not available: %s\n", libraries.problem().c_str());
    g_loaded = ok;
  });
  return g_loaded;
}

const GtkApi& Gtk() { return g_gtk; }

}  // namespace platform
