/*
 * Chooses how a notepad opens: an installed factory takes the request even without a display;
 * otherwise GTK opens the window, or null is returned when there is no interactive display.
 */
#include "platform/dialogs/notepad_window.h"

#include <utility>

#include "platform/dialogs/notepad_window_gtk.h"
#include "platform/log_sink.h"
#include "platform/video/window.h"

namespace platform {

namespace {

NotepadWindowFactory& Factory() {
  // Empty until a factory is set, which selects the built-in route.
  static NotepadWindowFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<NotepadWindow> OpenNotepadWindow(const NotepadWindowSpec& spec) {
  if (auto& factory = Factory()) return factory(spec);
  if (!HasInteractiveDisplay()) {
    LogLine("Notepad: no display; \"%s\" is not shown", spec.title.c_str());
    return nullptr;
  }
  return OpenNotepadWindowGtk(spec);
}

NotepadWindowFactory SetNotepadWindowFactory(NotepadWindowFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

}  // namespace platform
