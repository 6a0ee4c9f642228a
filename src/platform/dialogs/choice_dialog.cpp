/*
 * Runs a modal choice by one of three routes: an installed answerer, a GTK window, or the default
 * button when neither can be had. The routes share one contract: a press goes to on_button, which
 * may refuse to close, and the result is the closing button's index or -1. Each route holds a
 * DialogHandle while it runs, so on_button gets a window handle even when nothing is on the
 * screen.
 */
#include "platform/dialogs/choice_dialog.h"

#include "platform/dialogs/gtk_headers.h"

#include "platform/dialogs/gtk_api.h"

#include <utility>

#include "platform/dialogs/gtk_session.h"
#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "platform/video/window.h"

namespace platform {
namespace {

ChoiceDialogAnswerer& Answerer() {
  static ChoiceDialogAnswerer answerer;
  return answerer;
}

// The dialog's window handle while it is open.
class DialogHandle {
 public:
  DialogHandle() : handle_(CreateMessageWindow("dialog", DefWindowProcA)) {}
  ~DialogHandle() { DestroyWindow(handle_); }
  DialogHandle(const DialogHandle&) = delete;
  DialogHandle& operator=(const DialogHandle&) = delete;
  HWND get() const { return handle_; }

 private:
  HWND handle_;
};

// Presses the buttons in order until one closes the dialog.
int Press(const ChoiceDialog& dialog, const std::vector<int>& presses) {
  DialogHandle handle;
  for (int index : presses) {
    // An index with no button ends the run with -1, as running out of presses does: with two
    // buttons, {0, 5} gives -1 if button 0 keeps the dialog open.
    if (index < 0 || index >= static_cast<int>(dialog.buttons.size())) return -1;
    if (!dialog.on_button || dialog.on_button(index, handle.get())) return index;
  }
  return -1;
}

int ShowGtk(const ChoiceDialog& dialog) {
  DialogHandle handle;
  GtkWidget* window = Gtk().gtk_dialog_new();
  Gtk().gtk_window_set_title(GTK_WINDOW(window), Cp932ToUtf8(dialog.caption).c_str());
  Gtk().gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  Gtk().gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  Gtk().gtk_window_set_default_size(GTK_WINDOW(window), 520, 360);
  GtkWidget* scroller = Gtk().gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* view = Gtk().gtk_text_view_new();
  Gtk().gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  Gtk().gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);  // a text to read, not to edit
  Gtk().gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  std::string text = Cp932ToUtf8(dialog.text);
  Gtk().gtk_text_buffer_set_text(Gtk().gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.c_str(), -1);
  Gtk().gtk_container_add(GTK_CONTAINER(scroller), view);
  GtkWidget* content = Gtk().gtk_dialog_get_content_area(GTK_DIALOG(window));
  Gtk().gtk_box_pack_start(GTK_BOX(content), scroller, TRUE, TRUE, 4);
  // The response id is the button's index, so the answer of gtk_dialog_run can go to on_button as
  // it is.
  for (size_t i = 0; i < dialog.buttons.size(); ++i)
    Gtk().gtk_dialog_add_button(GTK_DIALOG(window), Cp932ToUtf8(dialog.buttons[i]).c_str(), static_cast<int>(i));
  Gtk().gtk_dialog_set_default_response(GTK_DIALOG(window), dialog.default_button);
  Gtk().gtk_widget_show_all(window);
  // The default button has the keyboard and shows it, as in a message box: Return answers it.
  if (GtkWidget* button = Gtk().gtk_dialog_get_widget_for_response(GTK_DIALOG(window), dialog.default_button)) {
    Gtk().gtk_widget_grab_focus(button);
    Gtk().gtk_style_context_add_class(Gtk().gtk_widget_get_style_context(button), "suggested-action");
    Gtk().gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
  }
  // on_button gets the handle, not the GTK window, so the two are tied before the loop and untied
  // before the window is destroyed.
  SetDialogWindow(handle.get(), window);
  int result = -1;
  ModalRepaintScope repaint(window);
  for (;;) {
    int response = Gtk().gtk_dialog_run(GTK_DIALOG(window));
    // GTK's own responses, such as closing by the title bar, are negative and cannot be mistaken
    // for an index.
    if (response < 0) break;
    if (!dialog.on_button || dialog.on_button(response, handle.get())) {
      result = response;
      break;
    }
  }
  repaint.End();
  SetDialogWindow(handle.get(), nullptr);
  Gtk().gtk_widget_destroy(window);
  while (Gtk().gtk_events_pending()) Gtk().gtk_main_iteration();
  return result;
}

}  // namespace

ChoiceDialogAnswerer SetChoiceDialogAnswerer(ChoiceDialogAnswerer answerer) {
  // Hands back the previous answerer, so a test can restore it afterwards.
  return std::exchange(Answerer(), std::move(answerer));
}

int ShowChoiceDialog(const ChoiceDialog& dialog) {
  if (auto& answerer = Answerer()) return Press(dialog, answerer(dialog));
  if (HasInteractiveDisplay() && EnsureGtk()) return ShowGtk(dialog);
  LogLine("Dialog: no display; \"%s\" answered with button %d", dialog.caption.c_str(), dialog.default_button);
  // The default goes through Press too, so on_button still runs; if it keeps the dialog open, the
  // result is -1.
  return Press(dialog, {dialog.default_button});
}

}  // namespace platform
