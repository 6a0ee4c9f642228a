/*
 * Asks a Windows-style message box question through GTK, then SDL, and otherwise answers it with
 * the default button. MessageBoxA packs its arguments into a request for ShowMessageBox, which
 * chooses the route: an installed answerer comes first, then GTK if an observer is set, then
 * whatever the interactive display allows. Buttons fixes the labels, ids and order that both kinds
 * of box and the default answer share.
 */
#include "platform/dialogs/message_box.h"

#include <SDL2/SDL.h>
#include "platform/dialogs/gtk_headers.h"

#include "platform/dialogs/gtk_api.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/dialogs/gtk_labels.h"
#include "platform/dialogs/gtk_session.h"
#include "platform/log_sink.h"
#include "platform/text_encoding.h"
#include "platform/video/window.h"

namespace platform {
namespace {

// An empty function means that no answerer is installed. Being built on first use, it can be set
// even during static initialization.
MessageBoxAnswerer& Answerer() {
  static MessageBoxAnswerer answerer;
  return answerer;
}

std::function<int(const ShownMessageBox&)>& ShownObserver() {
  static std::function<int(const ShownMessageBox&)> observer;
  return observer;
}

// Lives on ShowGtkBox's stack while the timer holds its address, so the timer must be gone before
// that function returns.
struct ShownBox {
  GtkWidget* dialog = nullptr;
  std::string text;  // UTF-8
  guint source = 0;  // the wait for the observer, while it runs
};

// Tells the observer what the box shows and closes it with the answer it gives.
gboolean OnBoxShown(gpointer data) {
  auto* box = static_cast<ShownBox*>(data);
  // Returning FALSE removes the timeout, so its id is cleared here; ShowGtkBox would otherwise
  // remove a source that no longer exists.
  box->source = 0;
  GtkWidget* dialog = box->dialog;
  if (!ShownObserver()) return FALSE;
  ShownMessageBox shown;
  const char* title = Gtk().gtk_window_get_title(GTK_WINDOW(dialog));
  shown.caption = title ? title : "";
  if (GtkWindow* owner = Gtk().gtk_window_get_transient_for(GTK_WINDOW(dialog))) {
    const char* owner_title = Gtk().gtk_window_get_title(owner);
    shown.owner_title = owner_title ? owner_title : "";
  }
  shown.text = box->text;
  // The answer becomes the return value of gtk_dialog_run, just as if its button had been pressed.
  if (const int answer = ShownObserver()(shown)) Gtk().gtk_dialog_response(GTK_DIALOG(dialog), answer);
  return FALSE;
}

// The order matters: DefaultMessageBoxAnswer picks by position. The ids serve directly as GTK
// responses and SDL button ids, and the labels are literals that go to both without conversion.
std::vector<std::pair<const char*, int>> Buttons(UINT flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"キャンセル", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"中止", IDABORT}, {"再試行", IDRETRY}, {"無視", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"はい", IDYES}, {"いいえ", IDNO}, {"キャンセル", IDCANCEL}};
    case MB_YESNO: return {{"はい", IDYES}, {"いいえ", IDNO}};
    case MB_RETRYCANCEL: return {{"再試行", IDRETRY}, {"キャンセル", IDCANCEL}};
    default: return {{"OK", IDOK}};
  }
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

int ShowGtkBox(const MessageBoxRequest& request) {
  GtkMessageType type = GTK_MESSAGE_OTHER;
  switch (request.flags & MB_ICONMASK) {
    case MB_ICONERROR: type = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: type = GTK_MESSAGE_QUESTION; break;
    case MB_ICONWARNING: type = GTK_MESSAGE_WARNING; break;
    case MB_ICONINFORMATION: type = GTK_MESSAGE_INFO; break;
    default: break;
  }
  std::string text = Cp932ToUtf8(request.text);
  // A box opened from a dialog belongs to it: the window manager keeps it above the dialog,
  // so that a click on the dialog (which takes no input while the box is open) cannot hide it.
  auto* owner = static_cast<GtkWindow*>(DialogWindowOf(request.owner));
  // The text is passed as an argument to "%s", so a percent sign in it is not read as a format.
  GtkWidget* dialog = Gtk().gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", text.c_str());
  Gtk().gtk_window_set_title(GTK_WINDOW(dialog), Cp932ToUtf8(request.caption).c_str());
  Gtk().gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  if (request.skip_taskbar) Gtk().gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), TRUE);
  int width = 0, height = 0;
  // GdkPixbuf uses these bytes without copying them, so they need an owner that lives as long as
  // the picture. Until the picture exists the unique_ptr owns them and frees them if creation
  // fails.
  if (auto rgba = std::make_unique<std::vector<unsigned char>>(IconRgba(request.icon, &width, &height)); !rgba->empty()) {
    GdkPixbuf* picture = Gtk().gdk_pixbuf_new_from_data(
        rgba->data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4,
        [](guchar*, gpointer pixels) { delete static_cast<std::vector<unsigned char>*>(pixels); }, rgba.get());
    if (picture) {
      rgba.release();  // the picture frees its pixels
      Gtk().gtk_window_set_icon(GTK_WINDOW(dialog), picture);
      // The window holds its own reference to the icon.
      Gtk().g_object_unref(picture);
    }
  }
  auto buttons = Buttons(request.flags);
  for (auto& [label, id] : buttons) Gtk().gtk_dialog_add_button(GTK_DIALOG(dialog), label, id);
  const int default_answer = DefaultMessageBoxAnswer(request.flags);
  Gtk().gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_answer);
  // The default button has the keyboard and shows it: Return answers it, and the player sees
  // beforehand which answer that is (GTK would show the focus only after a first key).
  if (GtkWidget* button = Gtk().gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), default_answer)) {
    Gtk().gtk_widget_grab_focus(button);
    Gtk().gtk_style_context_add_class(Gtk().gtk_widget_get_style_context(button), "suggested-action");
    Gtk().gtk_window_set_focus_visible(GTK_WINDOW(dialog), TRUE);
  }
  int response = 0;
  ShownBox shown{dialog, text};
  // Fires inside gtk_dialog_run's loop, when the box has had 200 ms to appear.
  if (ShownObserver()) shown.source = Gtk().g_timeout_add(200, OnBoxShown, &shown);
  {
    // Its timer and its end both use the dialog, so the scope closes before the dialog is
    // destroyed.
    ModalRepaintScope repaint(dialog);
    response = Gtk().gtk_dialog_run(GTK_DIALOG(dialog));
  }
  // A box answered within the 200 ms leaves the timer waiting with a pointer to `shown`.
  if (shown.source) Gtk().g_source_remove(shown.source);
  Gtk().gtk_widget_destroy(dialog);
  while (Gtk().gtk_events_pending()) Gtk().gtk_main_iteration();
  // GTK's own responses are negative and the button ids positive, so the sign tells them apart. A
  // pending quit arrives here too. MB_YESNO then gives No; MB_ABORTRETRYIGNORE has neither Cancel
  // nor No and gives its default.
  if (response < 0) {
    // Closed by the window manager: the box's cancel answer, or its default.
    for (auto& [label, id] : buttons)
      if (id == IDCANCEL || id == IDNO) return id;
    return DefaultMessageBoxAnswer(request.flags);
  }
  return response;
}

// Used when a display is there but GTK cannot open it.
int ShowSdlBox(const MessageBoxRequest& request) {
  auto buttons = Buttons(request.flags);
  std::vector<SDL_MessageBoxButtonData> data;
  int def = DefaultMessageBoxAnswer(request.flags);
  for (auto& [label, id] : buttons) {
    Uint32 flags = id == def ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    if (id == IDCANCEL || id == IDNO) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(SDL_MessageBoxButtonData{flags, id, label});
  }
  // SDL gets plain pointers into these strings, so they stay in named variables until the box
  // closes.
  std::string text = Cp932ToUtf8(request.text), caption = Cp932ToUtf8(request.caption);
  // SDL has no question type; a question or a box without an icon is shown as information.
  Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
  if ((request.flags & MB_ICONMASK) == MB_ICONERROR) kind = SDL_MESSAGEBOX_ERROR;
  if ((request.flags & MB_ICONMASK) == MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxData box{kind, nullptr, caption.c_str(), text.c_str(), static_cast<int>(data.size()),
                         data.data(), nullptr};
  int answer = 0;
  const HWND had_focus = BeginOwnDialog();
  const bool shown = SDL_ShowMessageBox(&box, &answer) == 0;
  EndOwnDialog(had_focus, shown);
  // A failed box and one closed without a button both give -1, which sends ShowMessageBox on to
  // the default answer.
  if (!shown || answer <= 0) return -1;
  return answer;
}

}  // namespace

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  return std::exchange(Answerer(), std::move(answerer));
}

void SetShownMessageBoxObserver(std::function<int(const ShownMessageBox&)> observer) {
  ShownObserver() = std::move(observer);
}

int DefaultMessageBoxAnswer(UINT flags) {
  auto buttons = Buttons(flags);
  // MB_DEFBUTTON2 is 0x100 and gives index 1, so MB_YESNO with it answers No. An index beyond the
  // buttons, such as MB_DEFBUTTON3 on a lone OK, falls back to the first.
  size_t index = (flags & MB_DEFMASK) >> 8;
  if (index >= buttons.size()) index = 0;
  return buttons[index].second;
}

}  // namespace platform

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags) {
  MessageBoxRequest request;
  // A std::string must not be built from a null pointer, so null becomes empty text.
  request.text = text ? text : "";
  request.caption = caption ? caption : "";
  request.flags = flags;
  return ShowMessageBox(owner, request);
}

int ShowMessageBox(HWND owner, const MessageBoxRequest& asked) {
  MessageBoxRequest request = asked;
  // A null owner leaves the one already in the request.
  if (owner) request.owner = owner;
  const UINT flags = request.flags;
  // Comes before any display check, so an answerer also works where no box could be shown.
  if (auto& answerer = platform::Answerer()) return answerer(request);
  // A test that watches GTK's boxes answers them itself.
  if (platform::ShownObserver() && platform::EnsureGtk()) return platform::ShowGtkBox(request);
  if (platform::HasInteractiveDisplay()) {
    if (platform::EnsureGtk()) return platform::ShowGtkBox(request);
    int answer = platform::ShowSdlBox(request);
    if (answer > 0) return answer;
  }
  int answer = platform::DefaultMessageBoxAnswer(flags);
  platform::LogLine("MessageBox: no display; \"%s\" answered %s", request.caption.c_str(), platform::AnswerName(answer));
  return answer;
}
