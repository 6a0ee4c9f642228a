/*
 * Implements the notepad as a GTK window around a text view, calling GTK through function pointers
 * bound on first use. OpenNotepadWindowGtk constructs the object and then calls Build, which has
 * to run before the text methods because it creates the widgets they use. Input goes to the spec's
 * dialog: menu items post WM_COMMAND, while accelerator keys and the close button send their
 * messages directly. Target works out where the window belongs and Place puts it there. Inside GTK
 * the text is UTF-8 with LF breaks, outside it is CP932 with CR LF.
 */
#include "platform/dialogs/notepad_window_gtk.h"

#include "platform/dialogs/gtk_headers.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs/gtk_labels.h"
#include "platform/dialogs/gtk_session.h"
#include "platform/loader/shared_libraries.h"
#include "platform/log_sink.h"
#include "platform/text_encoding.h"
#include "platform/video/window.h"

// One list feeds both the slots of Api and the binds in Gtk3, so the two cannot drift apart. A
// single name that does not bind keeps notepads from opening.
#define VOSTREL_NOTEPAD_ENTRY_POINTS(X)                                                                         \
  X(gtk_window_new) X(gtk_window_set_title) X(gtk_window_set_decorated) X(gtk_window_set_keep_above)           \
  X(gtk_window_set_skip_taskbar_hint) X(gtk_window_move) X(gtk_window_resize) X(gtk_window_set_resizable)       \
  X(gtk_window_set_icon) X(gtk_window_present) X(gtk_window_get_position) X(gtk_box_new) X(gtk_box_pack_start)  \
  X(gtk_container_add) X(gtk_scrolled_window_new) X(gtk_scrolled_window_set_policy) X(gtk_text_view_new)        \
  X(gtk_text_view_get_buffer) X(gtk_text_view_set_wrap_mode) X(gtk_text_view_scroll_mark_onscreen)              \
  X(gtk_text_buffer_set_text) X(gtk_text_buffer_get_bounds) X(gtk_text_buffer_get_text)                         \
  X(gtk_text_buffer_get_insert) X(gtk_text_buffer_get_iter_at_mark) X(gtk_text_buffer_place_cursor)             \
  X(gtk_menu_bar_new) X(gtk_menu_new) X(gtk_menu_item_new_with_mnemonic) X(gtk_menu_item_set_submenu)           \
  X(gtk_menu_shell_append) X(gtk_separator_menu_item_new) X(gtk_widget_show_all) X(gtk_widget_destroy)          \
  X(gtk_widget_grab_focus) X(gtk_widget_set_sensitive) X(gtk_events_pending) X(gtk_main_iteration_do)           \
  X(g_signal_connect_data) X(g_timeout_add) X(g_source_remove) X(g_free) X(gdk_pixbuf_new_from_data)            \
  X(g_object_unref)

namespace platform {

namespace {

struct Api {
// The name is used only for its type here, which needs no linked GTK.
#define VOSTREL_NOTEPAD_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_NOTEPAD_ENTRY_POINTS(VOSTREL_NOTEPAD_SLOT)
#undef VOSTREL_NOTEPAD_SLOT
};

// Runs the binding once and keeps the outcome for the life of the process: after a failure each
// later call returns null without trying again.
const Api* Gtk3() {
  static Api api;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!EnsureGtk()) return;
    static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
    ok = libraries.Open({"libgtk-3.so.0"});
#define VOSTREL_NOTEPAD_BIND(name) ok = ok && libraries.Bind(api.name, #name);
    VOSTREL_NOTEPAD_ENTRY_POINTS(VOSTREL_NOTEPAD_BIND)
#undef VOSTREL_NOTEPAD_BIND
    if (!ok) LogLine("Notepad: GTK lacks an entry point: %s", libraries.problem().c_str());
  });
  return ok ? &api : nullptr;
}

// "a\r\nb\rc" becomes "a\nb\nc": a CR LF pair counts as one break, and a lone CR is a break too.
std::string LineFeedsOnly(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Expects bare LF breaks and puts a CR before each. It can run on CP932 bytes because a trail byte
// is 0x40 or above and so is never mistaken for LF. The extra sixteenth in reserve is just room
// for the added CRs.
std::string CrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Signal handlers and the follow timer hold `this`, so the object must stay at one address; its
// maker keeps it in a unique_ptr.
class GtkNotepad final : public NotepadWindow {
 public:
  GtkNotepad(const Api& g, const NotepadWindowSpec& spec) : g_(g), spec_(spec) {}
  ~GtkNotepad() override {
    // The timer goes first because its callback uses the window. The icon bytes and menu messages
    // are members, freed after this body, when the widgets that point to them have been destroyed.
    if (follow_) g_.g_source_remove(follow_);
    if (window_) g_.gtk_widget_destroy(window_);
    for (int i = 0; i < 100 && g_.gtk_events_pending(); ++i) g_.gtk_main_iteration_do(FALSE);
    ReleaseGtkEvents();
  }

  void Build() {
    // Paired with ReleaseGtkEvents in the destructor, which runs in any case, so Build is to be
    // called exactly once for each object.
    HoldGtkEvents();
    window_ = g_.gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_.gtk_window_set_title(GTK_WINDOW(window_), Cp932ToUtf8(spec_.title).c_str());
    GtkWidget* box = g_.gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (spec_.framed) {
      if (GdkPixbuf* icon = Pixbuf(spec_.icon)) {
        g_.gtk_window_set_icon(GTK_WINDOW(window_), icon);
        g_.g_object_unref(icon);
      }
      // Packed before the text area, so it sits on top; it keeps its natural height while the text
      // area takes the remaining space.
      if (spec_.menu) g_.gtk_box_pack_start(GTK_BOX(box), MenuBar(spec_.menu), FALSE, FALSE, 0);
      g_.gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
      Connect(window_, "configure-event", G_CALLBACK(&GtkNotepad::OnConfigure));
    } else {
      // Stands in for a child window: no frame, no task-bar button, kept over the game.
      g_.gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
      g_.gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
      // Checks ten times a second whether the game window's client area has moved or changed size.
      follow_ = g_.g_timeout_add(100, &GtkNotepad::OnFollow, this);
    }
    g_.gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    GtkWidget* scroll = g_.gtk_scrolled_window_new(nullptr, nullptr);
    g_.gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    text_ = g_.gtk_text_view_new();
    g_.gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text_), GTK_WRAP_NONE);
    g_.gtk_container_add(GTK_CONTAINER(scroll), text_);
    g_.gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
    g_.gtk_container_add(GTK_CONTAINER(window_), box);
    Connect(window_, "delete-event", G_CALLBACK(&GtkNotepad::OnDelete));
    // A handler on the window sees the key before GTK passes it to the text view, so an
    // accelerator works while the player is typing.
    Connect(window_, "key-press-event", G_CALLBACK(&GtkNotepad::OnKey));
    // Placed before it is shown, so that it need not appear elsewhere first.
    Place();
    g_.gtk_widget_show_all(window_);
    g_.gtk_window_present(GTK_WINDOW(window_));
  }

  std::string Text() const override {
    GtkTextBuffer* buffer = g_.gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_));
    GtkTextIter start, end;
    g_.gtk_text_buffer_get_bounds(buffer, &start, &end);
    // GTK allocates this string for the caller; it is converted before g_free releases it.
    gchar* utf8 = g_.gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string text = CrLf(Utf8ToCp932(utf8 ? utf8 : ""));
    g_.g_free(utf8);
    return text;
  }

  void SetText(std::string_view text) override {
    // Breaks are normalized after the conversion, and the length handed to GTK is in UTF-8 bytes.
    const std::string utf8 = LineFeedsOnly(Cp932ToUtf8(text));
    g_.gtk_text_buffer_set_text(g_.gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_)), utf8.c_str(),
                                static_cast<gint>(utf8.size()));
  }

  void ClearSelection() override {
    GtkTextBuffer* buffer = g_.gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_));
    GtkTextMark* caret = g_.gtk_text_buffer_get_insert(buffer);
    GtkTextIter at;
    g_.gtk_text_buffer_get_iter_at_mark(buffer, &at, caret);
    // Placing the cursor moves both the caret and the other end of the selection to one spot,
    // which drops the selection and leaves the caret where it was.
    g_.gtk_text_buffer_place_cursor(buffer, &at);
    g_.gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(text_), caret);
  }

  void Focus() override { g_.gtk_widget_grab_focus(text_); }

 private:
  // Without `data` the handler receives this notepad; menu items pass their own message instead.
  void Connect(gpointer widget, const char* signal, GCallback callback, gpointer data = nullptr) {
    g_.g_signal_connect_data(widget, signal, callback, data ? data : this, nullptr, static_cast<GConnectFlags>(0));
  }

  // The picture refers to icon_rgba_ without copying it, and the null callback means it will not
  // free the bytes. Another call would replace bytes that an earlier picture may still use; Build
  // calls this once.
  GdkPixbuf* Pixbuf(HICON icon) {
    int width = 0, height = 0;
    icon_rgba_ = IconRgba(icon, &width, &height);
    if (icon_rgba_.empty()) return nullptr;
    return g_.gdk_pixbuf_new_from_data(icon_rgba_.data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4,
                                       nullptr, nullptr);
  }

  GtkWidget* MenuBar(HMENU menu) {
    GtkWidget* bar = g_.gtk_menu_bar_new();
    Fill(bar, menu, 0);
    return bar;
  }

  // Adds the menu's items to `shell` and calls itself for submenus. The bar is depth 0 and popups
  // are filled down to depth 4; a submenu below that opens empty, so even a menu that contains
  // itself comes to an end.
  void Fill(GtkWidget* shell, HMENU menu, int depth) {
    constexpr int kMaxDepth = 4;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      if (state & MF_SEPARATOR) {
        g_.gtk_menu_shell_append(GTK_MENU_SHELL(shell), g_.gtk_separator_menu_item_new());
        continue;
      }
      // Zeroed, so an item without text yields an empty label.
      char text[256] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      GtkWidget* item = g_.gtk_menu_item_new_with_mnemonic(GtkMnemonicLabel(text).c_str());
      if (HMENU sub = GetSubMenu(menu, i)) {
        GtkWidget* popup = g_.gtk_menu_new();
        if (depth < kMaxDepth) Fill(popup, sub, depth + 1);
        g_.gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), popup);
      } else {
        // Each message has its own heap block, because the handler keeps its address while the
        // vector grows.
        auto& command = commands_.emplace_back(std::make_unique<PostedMessage>());
        *command = PostedMessage{spec_.dialog, WM_COMMAND, GetMenuItemID(menu, i), 0};
        Connect(item, "activate", G_CALLBACK(&PostOnActivate), command.get());
        if (state & MF_GRAYED) g_.gtk_widget_set_sensitive(item, FALSE);
      }
      g_.gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
  }

  // A client rectangle starts at 0,0, so its right and bottom are a size that must be shifted to
  // the screen. A 640x480 client area at 100,120 gives {100, 120, 740, 600}.
  RECT Target() const {
    RECT rect{};
    if (spec_.framed) {
      GetWindowRect(spec_.owner, &rect);
      return rect;
    }
    GetClientRect(spec_.owner, &rect);
    POINT origin{0, 0};
    ClientToScreen(spec_.owner, &origin);
    return RECT{origin.x, origin.y, origin.x + rect.right, origin.y + rect.bottom};
  }

  void Place() {
    const RECT rect = Target();
    // An empty target leaves the window and placed_ as they were. OnFollow then still sees a
    // difference at later ticks and tries again until there is an area to cover.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    placed_ = rect;
    g_.gtk_window_move(GTK_WINDOW(window_), rect.left, rect.top);
    g_.gtk_window_resize(GTK_WINDOW(window_), rect.right - rect.left, rect.bottom - rect.top);
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    // The dialog may destroy the notepad while handling this, so `data` is not used afterwards.
    SendMessageA(static_cast<GtkNotepad*>(data)->spec_.dialog, WM_CLOSE, 0, 0);
    return TRUE;  // the dialog decides; it destroys the notepad when it closes
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<GtkNotepad*>(data);
    // Returning FALSE hands other keys on to the text view.
    if (!self->spec_.accelerators || event->keyval < GDK_KEY_F1 || event->keyval > GDK_KEY_F12) return FALSE;
    // The F keys are numbered in sequence on both sides: F5 is four past F1 and becomes VK_F1 + 4,
    // which is VK_F5.
    const auto vk = static_cast<WORD>(VK_F1 + (event->keyval - GDK_KEY_F1));
    const bool shift = event->state & GDK_SHIFT_MASK, ctrl = event->state & GDK_CONTROL_MASK,
               alt = event->state & GDK_MOD1_MASK;
    for (const ACCEL& a : self->spec_.accelerators->entries) {
      // Modifiers must match exactly: Shift+F3 does not trigger an entry for plain F3.
      if (!(a.fVirt & FVIRTKEY) || a.key != vk || ((a.fVirt & FSHIFT) != 0) != shift ||
          ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
        continue;
      SendMessageA(self->spec_.dialog, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
      // Returns straight after sending, without touching `self`, since the command may have closed
      // the notepad.
      return TRUE;
    }
    return FALSE;
  }

  // The framed notepad cannot be moved: it goes back to where it was put.
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* self = static_cast<GtkNotepad*>(data);
    // Moves only when the position differs; an unconditional move could keep causing configure
    // events of its own.
    if (event->x != self->placed_.left || event->y != self->placed_.top)
      self->g_.gtk_window_move(GTK_WINDOW(self->window_), self->placed_.left, self->placed_.top);
    return FALSE;
  }

  // The frameless notepad follows the game window's client area.
  static gboolean OnFollow(gpointer data) {
    auto* self = static_cast<GtkNotepad*>(data);
    const RECT rect = self->Target();
    // All four edges are compared, so a change of size alone is followed as well.
    if (rect.left != self->placed_.left || rect.top != self->placed_.top || rect.right != self->placed_.right ||
        rect.bottom != self->placed_.bottom)
      self->Place();
    return TRUE;
  }

  // Refers to the static table in Gtk3, which outlives the notepads.
  const Api& g_;
  NotepadWindowSpec spec_;
  GtkWidget* window_ = nullptr;
  GtkWidget* text_ = nullptr;
  // Stays 0 for a framed notepad, which has no timer to remove.
  guint follow_ = 0;
  // The last area that was applied; OnConfigure returns to it and OnFollow compares against it.
  RECT placed_{};
  std::vector<guchar> icon_rgba_;
  std::vector<std::unique_ptr<PostedMessage>> commands_;
};

}  // namespace

std::unique_ptr<NotepadWindow> OpenNotepadWindowGtk(const NotepadWindowSpec& spec) {
  const Api* g = Gtk3();
  if (!g) return nullptr;
  auto notepad = std::make_unique<GtkNotepad>(*g, spec);
  notepad->Build();
  return notepad;
}

}  // namespace platform
