// The GTK entry points the dialogs use, looked up when GTK is first needed (see
// SharedLibraries): the engine does not link GTK, so a run that shows no dialog never
// loads it. GTK's headers still give the types.
#pragma once

#include "platform/dialogs/gtk_headers.h"

#define VOSTREL_GTK_ENTRY_POINTS(X)                                                                       \
  X(gtk_disable_setlocale) X(gtk_init_check) X(gtk_events_pending) X(gtk_main_iteration) X(gtk_main_iteration_do)                 \
  X(gtk_widget_destroy) X(gtk_widget_show_all) X(gtk_window_set_title) X(gtk_window_set_keep_above)       \
  X(gtk_window_set_modal) X(gtk_window_set_default_size) X(gtk_dialog_new) X(gtk_dialog_add_button)      \
  X(gtk_dialog_run) X(gtk_dialog_set_default_response) X(gtk_dialog_get_content_area)                    \
  X(gtk_message_dialog_new) X(gtk_box_pack_start) X(gtk_container_add) X(gtk_scrolled_window_new)        \
  X(gtk_text_view_new) X(gtk_text_view_get_buffer) X(gtk_text_view_set_editable) X(gtk_text_view_set_cursor_visible)  \
  X(gtk_text_view_set_wrap_mode) X(gtk_text_buffer_set_text) X(gtk_window_set_icon)                     \
  X(gtk_window_set_skip_taskbar_hint) X(gdk_pixbuf_new_from_data) X(g_object_unref)                     \
  X(gtk_dialog_get_widget_for_response) X(gtk_widget_grab_focus) X(gtk_window_set_focus_visible)        \
  X(gtk_widget_get_style_context) X(gtk_style_context_add_class) X(g_timeout_add) X(g_source_remove)    \
  X(gtk_window_set_transient_for) X(gtk_window_get_transient_for) X(gtk_window_get_title) X(gtk_dialog_response) \
  X(gtk_window_is_active)

namespace platform {

struct GtkApi {
#define VOSTREL_GTK_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_GTK_ENTRY_POINTS(VOSTREL_GTK_SLOT)
#undef VOSTREL_GTK_SLOT
};

// Opens GTK and looks its entry points up, once; false (logged once) when it cannot.
bool LoadGtk();
// The entry points; valid after LoadGtk returned true.
const GtkApi& Gtk();

}  // namespace platform
