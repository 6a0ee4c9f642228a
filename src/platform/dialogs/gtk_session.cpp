#include "platform/dialogs/gtk_session.h"

#include "platform/dialogs/gtk_headers.h"

#include <cstdlib>
#include <map>

#include "platform/dialogs/gtk_api.h"
#include "platform/dialogs/notepad_window.h"
#include "platform/video/window.h"

namespace platform {

namespace {
int g_holders = 0;
int g_state = 0;  // 0 untried, 1 ready, -1 unavailable
std::string g_display;
bool (*g_quit_pending)() = nullptr;

std::map<HWND, void*>& DialogWindows() {
  static std::map<HWND, void*> windows;
  return windows;
}
}  // namespace

bool EnsureGtk() {
  if (g_state == 0 && !LoadGtk()) g_state = -1;
  if (g_state == 0) {
    // The engine's text is CP932 and its number formats are C; GTK must not switch locale.
    Gtk().gtk_disable_setlocale();
    g_state = Gtk().gtk_init_check(nullptr, nullptr) ? 1 : -1;
    const char* display = std::getenv("DISPLAY");
    if (g_state == 1) g_display = display ? display : "";
  }
  return g_state == 1;
}

const std::string& GtkDisplayName() { return g_display; }

ModalRepaintScope::ModalRepaintScope(void* gtk_dialog) : dialog_(gtk_dialog) {
  if (g_state != 1) return;
  had_focus_ = BeginOwnDialog();
  own_dialog_ = true;
  source_ = Gtk().g_timeout_add(
      20,
      [](gpointer scope) -> gboolean {
        RepaintExposedWindows();
        // Answered again at each turn: a dialog whose loop goes on (a box opened over it
        // took the first) still ends.
        if (void* dialog = static_cast<ModalRepaintScope*>(scope)->dialog_; dialog && DialogQuitPending())
          Gtk().gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
        return TRUE;
      },
      this);
}

ModalRepaintScope::~ModalRepaintScope() { End(); }

void ModalRepaintScope::End() {
  if (source_) Gtk().g_source_remove(source_);
  source_ = 0;
  if (!own_dialog_) return;
  own_dialog_ = false;
  // The player closed it (it had the keyboard), or something else did while the player was
  // elsewhere: only then is the keyboard left where it is.
  EndOwnDialog(had_focus_, dialog_ && Gtk().gtk_window_is_active(GTK_WINDOW(dialog_)));
}

void SetDialogQuitPoll(bool (*pending)()) { g_quit_pending = pending; }

bool DialogQuitPending() { return g_quit_pending && g_quit_pending(); }

void SetDialogWindow(HWND handle, void* gtk_window) {
  if (!handle) return;
  if (gtk_window)
    DialogWindows()[handle] = gtk_window;
  else
    DialogWindows().erase(handle);
}

void* DialogWindowOf(HWND handle) {
  const auto found = DialogWindows().find(handle);
  return found == DialogWindows().end() ? nullptr : found->second;
}

void HoldGtkEvents() { ++g_holders; }
void ReleaseGtkEvents() {
  if (g_holders > 0) --g_holders;
}
bool GtkEventsHeld() { return g_holders > 0; }

void PumpDesktopWindows() {
  if (g_holders == 0 || g_state != 1) return;
  for (int i = 0; i < 200 && Gtk().gtk_events_pending(); ++i) Gtk().gtk_main_iteration_do(FALSE);
}

}  // namespace platform
