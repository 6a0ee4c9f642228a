#include "platform/dialogs/tabbed_dialog_gtk.h"

#include "platform/dialogs/gtk_headers.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs/gtk_labels.h"
#include "platform/dialogs/gtk_session.h"
#include "platform/dialogs/web_address.h"
#include "platform/dialogs/web_view_gtk.h"
#include "platform/files/regular_file.h"
#include "platform/image/png_file.h"
#include "platform/loader/shared_libraries.h"
#include "platform/log_sink.h"
#include "platform/text_encoding.h"

#define VOSTREL_TABBED_ENTRY_POINTS(X)                                                                           \
  X(gtk_dialog_new) X(gtk_dialog_add_button) X(gtk_dialog_run) X(gtk_dialog_get_content_area)                   \
  X(gtk_window_set_title) X(gtk_window_set_default_size) X(gtk_window_set_position) X(gtk_window_set_modal) X(gtk_window_set_keep_above) X(gtk_widget_show_all)            \
  X(gtk_widget_destroy) X(gtk_box_pack_start) X(gtk_box_new) X(gtk_container_add)                               \
  X(gtk_container_set_border_width) X(gtk_events_pending) X(gtk_main_iteration) X(gtk_notebook_new) X(gtk_notebook_set_show_tabs)             \
  X(gtk_notebook_append_page) X(gtk_notebook_set_current_page) X(gtk_grid_new) X(gtk_grid_attach)               \
  X(gtk_grid_set_row_spacing) X(gtk_grid_set_column_spacing) X(gtk_label_new) X(gtk_label_set_text)             \
  X(gtk_label_set_xalign) X(gtk_toggle_button_set_active)                                                   \
  X(gtk_toggle_button_get_active) X(gtk_button_set_label) X(gtk_scale_new_with_range) \
  X(gtk_scale_set_draw_value) X(gtk_range_set_value) X(gtk_range_get_value) X(gtk_range_set_range)              \
  X(gtk_entry_new) X(gtk_entry_set_text) X(gtk_entry_get_text) X(gtk_entry_set_max_length) X(gtk_entry_set_visibility) \
  X(gtk_entry_set_width_chars) X(gtk_combo_box_text_new) X(gtk_combo_box_text_append_text)                      \
  X(gtk_combo_box_text_remove_all) X(gtk_combo_box_set_active) X(gtk_combo_box_get_active) X(gtk_frame_new)      \
  X(gtk_widget_set_sensitive) X(gtk_widget_set_tooltip_text) X(gtk_widget_set_hexpand)                          \
  X(gtk_widget_set_size_request) X(gtk_widget_get_window) X(gtk_widget_get_allocated_width)                     \
  X(gtk_widget_get_allocated_height) X(g_signal_connect_data) X(g_timeout_add) X(g_idle_add) X(g_source_remove)               \
  X(gtk_widget_grab_focus) X(gdk_pixbuf_get_from_window) X(gdk_pixbuf_get_pixels) X(gdk_pixbuf_get_rowstride)     \
  X(gdk_pixbuf_get_n_channels) X(gdk_pixbuf_get_width) X(gdk_pixbuf_get_height) X(g_object_unref)             \
  X(gtk_widget_set_visible) X(gtk_widget_set_vexpand) X(gtk_scrolled_window_new) X(gtk_text_view_new)          \
  X(gtk_text_view_get_buffer) X(gtk_text_view_set_editable) X(gtk_text_view_set_monospace)                     \
  X(gtk_text_buffer_set_text) X(gtk_progress_bar_new) X(gtk_progress_bar_set_fraction) X(gtk_dialog_response)    \
  X(gtk_dialog_set_default_response) X(gtk_notebook_get_current_page) X(gtk_window_set_icon) X(gdk_pixbuf_new_from_data)  \
  X(gtk_image_new) X(gtk_image_set_from_pixbuf) X(gtk_check_button_new_with_mnemonic)                           \
  X(gtk_button_new_with_mnemonic) X(gtk_label_new_with_mnemonic) X(gtk_label_set_text_with_mnemonic)           \
  X(gtk_label_set_mnemonic_widget) X(gtk_window_resize) X(gtk_window_get_size) X(gtk_label_get_label)           \
  X(gtk_button_get_label) X(gtk_button_get_use_underline) X(gtk_label_get_mnemonic_keyval) X(gtk_widget_get_visible) \
  X(gtk_window_new) X(gtk_window_set_type_hint) X(gtk_window_move) X(gtk_widget_get_mapped)                     \
  X(gtk_widget_translate_coordinates) X(gdk_display_get_default) X(gdk_display_get_default_seat)                 \
  X(gdk_seat_get_pointer) X(gdk_window_get_device_position) X(gdk_device_get_position) X(g_get_monotonic_time)    \
  X(gtk_window_set_transient_for) X(gtk_scrolled_window_set_policy) X(gtk_window_is_active)

namespace platform {

namespace {

struct Api {
#define VOSTREL_TABBED_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_TABBED_ENTRY_POINTS(VOSTREL_TABBED_SLOT)
#undef VOSTREL_TABBED_SLOT
};

const Api* Gtk3() {
  static Api api;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!EnsureGtk()) return;
    static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
    ok = libraries.Open({"libgtk-3.so.0"});
#define VOSTREL_TABBED_BIND(name) ok = ok && libraries.Bind(api.name, #name);
    VOSTREL_TABBED_ENTRY_POINTS(VOSTREL_TABBED_BIND)
#undef VOSTREL_TABBED_BIND
    if (!ok) LogLine("Dialog: GTK lacks an entry point: %s", libraries.problem().c_str());
  });
  return ok ? &api : nullptr;
}

std::string& CapturePath() {
  static std::string path;
  return path;
}

// Why the first capture that failed could not be written (empty while none failed).
std::string& CaptureFailure() {
  static std::string why;
  return why;
}

std::function<void(const ShownDialog&)>& ShownObserver() {
  static std::function<void(const ShownDialog&)> observer;
  return observer;
}

struct View;

// The size a tabbed dialog opens at, so that it does not jump as the usual pages change.
constexpr int kUsualWidth = 500;
constexpr int kUsualHeight = 400;
constexpr int kDialogMargin = 8;

struct Bound {
  View* view = nullptr;
  int id = 0;
  ControlKind kind = ControlKind::kLabel;
  GtkWidget* widget = nullptr;
  GtkWidget* text_view = nullptr;  // the view inside a text view's scrolled window
  bool mnemonic = false;           // a label whose "&" marks a mnemonic (buttons and checks always)
  std::string shown_text;          // what a text view shows (set again only on a change)
  HICON shown_icon = nullptr;      // what an icon control shows
  int items = -1;  // items the drop-down list shows
  bool dragging = false;
  guint edit_pending = 0;  // the idle source that reports an edit
  // A web view: whether the web engine shows it, what it was told, and its hooks.
  bool web = false;
  std::string url_shown;
  int zoom_shown = 100;
  WebViewHooks hooks;
};

struct View {
  TabbedDialogSession& session;
  const Api& g;
  GtkWidget* dialog = nullptr;
  std::vector<GtkWidget*> tabs;
  GtkWidget* grid = nullptr;
  GtkWidget* page_box = nullptr;  // what the tab holds: the grid, or a scrolled area round it
  std::vector<std::unique_ptr<Bound>> bound;
  bool syncing = false;  // the view writes to its widgets: their signals are not the player's
  guint capture_source = 0;
  guint tick_source = 0;
  int ticks = 0;
  GtkWidget* close_button = nullptr;
  GtkWidget* notebook = nullptr;
  bool close_shown_enabled = true;
  bool switching = false;  // the player switches tabs: the notebook shows the new one already
  // The balloon that explains the control under the resting pointer: which control the
  // pointer is over, where and since when it rests there, and the balloon while one shows.
  Bound* hovered = nullptr;
  int rest_x = -1, rest_y = -1;
  gint64 rest_since = 0;
  GtkWidget* balloon = nullptr;

  View(TabbedDialogSession& s, const Api& api) : session(s), g(api) {}
};

template <typename F>
void Connect(const Api& g, GtkWidget* widget, const char* signal, F handler, Bound* bound) {
  g.g_signal_connect_data(widget, signal, reinterpret_cast<GCallback>(handler), bound, nullptr, GConnectFlags(0));
}

// A picture of the icon that owns a copy of its pixels (null for a null icon).
GdkPixbuf* IconPixbuf(const Api& g, HICON icon) {
  int width = 0, height = 0;
  auto rgba = std::make_unique<std::vector<unsigned char>>(IconRgba(icon, &width, &height));
  if (rgba->empty()) return nullptr;
  GdkPixbuf* picture = g.gdk_pixbuf_new_from_data(
      rgba->data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4,
      [](guchar*, gpointer pixels) { delete static_cast<std::vector<unsigned char>*>(pixels); }, rgba.get());
  if (picture) rgba.release();  // the picture frees its pixels
  return picture;
}

void HideBalloon(View& v) {
  if (v.balloon) v.g.gtk_widget_destroy(v.balloon);
  v.balloon = nullptr;
}

// Every wait for a balloon starts again (a page was built, or the setting changed).
void ShowTooltips(View& v) {
  HideBalloon(v);
  v.hovered = nullptr;
}

// A control's balloon appears once the pointer has rested on it for the dialog's delay, and
// goes the moment the pointer leaves the control; a press on the control keeps it. Each
// control waits its own delay anew. Asked every tick of the dialog's timer.
void TrackBalloon(View& v) {
  const Api& g = v.g;
  OpenPage* page = v.session.Page();
  GdkWindow* window = g.gtk_widget_get_window(v.dialog);
  GdkDisplay* display = g.gdk_display_get_default();
  GdkDevice* pointer = display ? g.gdk_seat_get_pointer(g.gdk_display_get_default_seat(display)) : nullptr;
  if (!page || !window || !pointer) return;
  // Only the dialog the player is using explains its controls: not while a box or dialog
  // opened from it has the keyboard, nor while another window has it.
  const bool shown = (!v.session.Dialog().tooltips_shown || v.session.Dialog().tooltips_shown()) &&
                     g.gtk_window_is_active(GTK_WINDOW(v.dialog));
  int x = 0, y = 0;
  g.gdk_window_get_device_position(window, pointer, &x, &y, nullptr);
  Bound* over = nullptr;
  if (shown)
    for (auto& b : v.bound) {
      if (page->Controls().ToolTip(b->id).empty() || !g.gtk_widget_get_mapped(b->widget)) continue;
      int wx = 0, wy = 0;
      if (!g.gtk_widget_translate_coordinates(v.dialog, b->widget, x, y, &wx, &wy)) continue;
      if (wx >= 0 && wy >= 0 && wx < g.gtk_widget_get_allocated_width(b->widget) &&
          wy < g.gtk_widget_get_allocated_height(b->widget))
        over = b.get();
    }
  const gint64 now = g.g_get_monotonic_time() / 1000;
  if (over != v.hovered) {
    HideBalloon(v);
    v.hovered = over;
    v.rest_x = x;
    v.rest_y = y;
    v.rest_since = now;
    return;
  }
  if (!over || v.balloon) return;
  if (x != v.rest_x || y != v.rest_y) {  // still moving: the rest starts again
    v.rest_x = x;
    v.rest_y = y;
    v.rest_since = now;
    return;
  }
  const int delay = v.session.Dialog().tooltip_delay_ms ? (v.session.Dialog().tooltip_delay_ms() & 0xFFFF) : 500;
  if (now - v.rest_since < delay) return;
  std::string text = Cp932ToUtf8(page->Controls().ToolTip(over->id));
  std::erase(text, '\r');  // the tips break their lines as CR LF
  v.balloon = g.gtk_window_new(GTK_WINDOW_POPUP);
  g.gtk_window_set_type_hint(GTK_WINDOW(v.balloon), GDK_WINDOW_TYPE_HINT_TOOLTIP);
  g.gtk_window_set_title(GTK_WINDOW(v.balloon), text.c_str());  // names the balloon on the desktop
  GtkWidget* label = g.gtk_label_new(text.c_str());
  g.gtk_container_set_border_width(GTK_CONTAINER(v.balloon), 6);
  g.gtk_container_add(GTK_CONTAINER(v.balloon), label);
  int root_x = 0, root_y = 0;
  g.gdk_device_get_position(pointer, nullptr, &root_x, &root_y);
  g.gtk_window_move(GTK_WINDOW(v.balloon), root_x + 12, root_y + 20);  // below the pointer, not under it
  g.gtk_widget_show_all(v.balloon);
}

void Sync(View& v, Bound& b) {
  OpenPage* page = v.session.Page();
  if (!page || b.id < 0) return;  // static texts share id -1 and never change
  const DialogPage& c = page->Controls();
  const Api& g = v.g;
  v.syncing = true;
  switch (b.kind) {
    case ControlKind::kLabel:
      if (b.mnemonic)
        g.gtk_label_set_text_with_mnemonic(GTK_LABEL(b.widget), GtkMnemonicLabel(c.Text(b.id)).c_str());
      else
        g.gtk_label_set_text(GTK_LABEL(b.widget), Cp932ToUtf8(c.Text(b.id)).c_str());
      break;
    case ControlKind::kGroup: break;
    case ControlKind::kIcon:
      if (b.shown_icon != c.Icon(b.id)) {
        b.shown_icon = c.Icon(b.id);
        GdkPixbuf* picture = IconPixbuf(g, b.shown_icon);
        g.gtk_image_set_from_pixbuf(GTK_IMAGE(b.widget), picture);  // null shows nothing
        if (picture) g.g_object_unref(picture);
      }
      break;
    case ControlKind::kButton: g.gtk_button_set_label(GTK_BUTTON(b.widget), GtkMnemonicLabel(c.Text(b.id)).c_str()); break;
    case ControlKind::kCheck:
      if (g.gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b.widget)) != (c.Checked(b.id) ? TRUE : FALSE))
        g.gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b.widget), c.Checked(b.id));
      break;
    case ControlKind::kSlider:
      g.gtk_range_set_range(GTK_RANGE(b.widget), c.RangeLow(b.id),
                            std::max(c.RangeHigh(b.id), c.RangeLow(b.id) + 1));
      if (std::lround(g.gtk_range_get_value(GTK_RANGE(b.widget))) != c.Position(b.id))
        g.gtk_range_set_value(GTK_RANGE(b.widget), c.Position(b.id));
      break;
    case ControlKind::kEdit: {
      std::string text = Cp932ToUtf8(c.Text(b.id));
      if (text != g.gtk_entry_get_text(GTK_ENTRY(b.widget))) g.gtk_entry_set_text(GTK_ENTRY(b.widget), text.c_str());
      break;
    }
    case ControlKind::kCombo:
      if (b.items != c.ItemCount(b.id)) {
        g.gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(b.widget));
        b.items = c.ItemCount(b.id);
        for (int i = 0; i < b.items; ++i)
          g.gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(b.widget), Cp932ToUtf8(c.ItemText(b.id, i)).c_str());
      }
      if (g.gtk_combo_box_get_active(GTK_COMBO_BOX(b.widget)) != c.Selection(b.id))
        g.gtk_combo_box_set_active(GTK_COMBO_BOX(b.widget), c.Selection(b.id));
      break;
    case ControlKind::kProgress: {
      const int span = c.RangeHigh(b.id) - c.RangeLow(b.id);
      g.gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(b.widget),
                                      span > 0 ? double(c.Position(b.id) - c.RangeLow(b.id)) / span : 0.0);
      break;
    }
    case ControlKind::kTextView:
      if (b.shown_text != c.Text(b.id)) {
        b.shown_text = c.Text(b.id);
        const std::string text = Cp932ToUtf8(b.shown_text);
        g.gtk_text_buffer_set_text(g.gtk_text_view_get_buffer(GTK_TEXT_VIEW(b.text_view)), text.c_str(),
                                   static_cast<gint>(text.size()));
      }
      break;
    case ControlKind::kWebView:
      if (b.web && b.url_shown != c.Text(b.id)) {
        b.url_shown = c.Text(b.id);
        WebViewLoad(b.widget, b.url_shown);
      }
      if (b.web && b.zoom_shown != c.Zoom(b.id)) {
        b.zoom_shown = c.Zoom(b.id);
        WebViewSetZoom(b.widget, b.zoom_shown / 100.0);
      }
      break;
  }
  g.gtk_widget_set_sensitive(b.widget, c.Enabled(b.id));
  g.gtk_widget_set_visible(b.widget, c.Visible(b.id));
  v.syncing = false;
}

OpenPage* Acting(Bound* b) {
  if (b->view->syncing) return nullptr;
  return b->view->session.Page();
}

void OnToggled(GtkToggleButton* button, gpointer data) {
  auto* b = static_cast<Bound*>(data);
  OpenPage* page = Acting(b);
  if (!page) return;
  page->Controls().SetChecked(b->id, b->view->g.gtk_toggle_button_get_active(button));
  page->Commanded(b->id, BN_CLICKED);
}

void OnClicked(GtkButton*, gpointer data) {
  auto* b = static_cast<Bound*>(data);
  if (OpenPage* page = Acting(b)) page->Commanded(b->id, BN_CLICKED);
}

void OnValueChanged(GtkRange* range, gpointer data) {
  auto* b = static_cast<Bound*>(data);
  OpenPage* page = Acting(b);
  if (!page) return;
  const int before = page->Controls().Position(b->id);
  const int now = static_cast<int>(std::lround(b->view->g.gtk_range_get_value(range)));
  if (now == before) return;
  page->Controls().SetPosition(b->id, now);
  if (b->dragging) {
    page->Scrolled(b->id, TB_THUMBTRACK);
  } else {
    page->Scrolled(b->id, now < before ? TB_LINEUP : TB_LINEDOWN);
    page->Scrolled(b->id, TB_ENDTRACK);
  }
}

gboolean OnPress(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Bound*>(data)->dragging = true;
  return FALSE;
}

gboolean OnRelease(GtkWidget*, GdkEvent*, gpointer data) {
  auto* b = static_cast<Bound*>(data);
  if (!b->dragging) return FALSE;
  b->dragging = false;
  if (OpenPage* page = Acting(b)) {
    page->Scrolled(b->id, TB_THUMBPOSITION);
    page->Scrolled(b->id, TB_ENDTRACK);
  }
  return FALSE;
}

// An edit is reported once its text settled: replacing a selection is one change to the
// page, not a deletion followed by an insertion.
gboolean OnEntryIdle(gpointer data) {
  auto* b = static_cast<Bound*>(data);
  b->edit_pending = 0;
  OpenPage* page = Acting(b);
  if (!page) return FALSE;
  page->Controls().SetText(b->id, Utf8ToCp932(b->view->g.gtk_entry_get_text(GTK_ENTRY(b->widget))));
  page->Commanded(b->id, EN_UPDATE);
  return FALSE;
}

void OnEntryChanged(GtkEditable*, gpointer data) {
  auto* b = static_cast<Bound*>(data);
  if (!Acting(b) || b->edit_pending) return;
  b->edit_pending = b->view->g.g_idle_add(OnEntryIdle, b);
}

// Reports the edits still waiting, before the page closes.
void FlushEdits(View& v) {
  for (auto& b : v.bound)
    if (b->edit_pending) {
      v.g.g_source_remove(b->edit_pending);
      OnEntryIdle(b.get());
    }
}

void ForgetControls(View& v) {
  HideBalloon(v);
  v.hovered = nullptr;
  for (auto& b : v.bound)
    if (b->edit_pending) v.g.g_source_remove(b->edit_pending);
  v.bound.clear();
}

gboolean OnEntryFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
  auto* b = static_cast<Bound*>(data);
  if (b->edit_pending) {
    b->view->g.g_source_remove(b->edit_pending);
    OnEntryIdle(b);
  }
  if (OpenPage* page = Acting(b)) page->Commanded(b->id, EN_KILLFOCUS);
  return FALSE;
}

void OnWebLoaded(void* data) {
  auto* b = static_cast<Bound*>(data);
  if (OpenPage* page = b->view->session.Page()) page->Controls().SetLoading(b->id, false);
}

bool OnWebMayGo(void* data, const std::string& uri) {
  auto* b = static_cast<Bound*>(data);
  OpenPage* page = b->view->session.Page();
  return page && AddressAllowed(uri, page->Controls().AllowedPrefixes(b->id));
}

void OnWebSized(void* data, int width, int height) {
  auto* b = static_cast<Bound*>(data);
  if (OpenPage* page = b->view->session.Page()) page->Controls().SetClientSize(b->id, width, height);
}

void OnComboChanged(GtkComboBox* combo, gpointer data) {
  auto* b = static_cast<Bound*>(data);
  OpenPage* page = Acting(b);
  if (!page) return;
  page->Controls().Select(b->id, b->view->g.gtk_combo_box_get_active(combo));
  page->Commanded(b->id, CBN_SELCHANGE);
}

GtkWidget* MakeWidget(View& v, Bound& b, const ControlSpec& spec) {
  const Api& g = v.g;
  const std::string text = Cp932ToUtf8(spec.text);
  GtkWidget* w = nullptr;
  switch (spec.kind) {
    case ControlKind::kLabel:
      // A static text's "&" marks the key of the control after it, as on the dialogs the
      // pages are laid out after; a text without a marker is shown as it is.
      b.mnemonic = HasMnemonic(spec.text);
      w = b.mnemonic ? g.gtk_label_new_with_mnemonic(GtkMnemonicLabel(spec.text).c_str()) : g.gtk_label_new(text.c_str());
      g.gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
      break;
    case ControlKind::kGroup:
      w = g.gtk_frame_new(text.c_str());
      break;
    case ControlKind::kIcon:
      w = g.gtk_image_new();
      break;
    case ControlKind::kCheck:
      w = g.gtk_check_button_new_with_mnemonic(GtkMnemonicLabel(spec.text).c_str());
      Connect(g, w, "toggled", OnToggled, &b);
      break;
    case ControlKind::kButton:
      w = g.gtk_button_new_with_mnemonic(GtkMnemonicLabel(spec.text).c_str());
      Connect(g, w, "clicked", OnClicked, &b);
      break;
    case ControlKind::kSlider:
      w = g.gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
      g.gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
      g.gtk_widget_set_size_request(w, 200, -1);
      g.gtk_widget_set_hexpand(w, TRUE);
      Connect(g, w, "value-changed", OnValueChanged, &b);
      Connect(g, w, "button-press-event", OnPress, &b);
      Connect(g, w, "button-release-event", OnRelease, &b);
      break;
    case ControlKind::kEdit:
      w = g.gtk_entry_new();
      g.gtk_entry_set_width_chars(GTK_ENTRY(w), 6);
      if (spec.masked) g.gtk_entry_set_visibility(GTK_ENTRY(w), FALSE);  // a password shows as dots
      Connect(g, w, "changed", OnEntryChanged, &b);
      Connect(g, w, "focus-out-event", OnEntryFocusOut, &b);
      break;
    case ControlKind::kCombo:
      w = g.gtk_combo_box_text_new();
      Connect(g, w, "changed", OnComboChanged, &b);
      break;
    case ControlKind::kProgress:
      w = g.gtk_progress_bar_new();
      g.gtk_widget_set_size_request(w, 300, -1);
      g.gtk_widget_set_hexpand(w, TRUE);
      break;
    case ControlKind::kTextView:
      w = g.gtk_scrolled_window_new(nullptr, nullptr);
      b.text_view = g.gtk_text_view_new();
      g.gtk_text_view_set_editable(GTK_TEXT_VIEW(b.text_view), FALSE);
      g.gtk_text_view_set_monospace(GTK_TEXT_VIEW(b.text_view), TRUE);
      g.gtk_container_add(GTK_CONTAINER(w), b.text_view);
      g.gtk_widget_set_hexpand(w, TRUE);
      g.gtk_widget_set_vexpand(w, TRUE);
      g.gtk_widget_set_size_request(w, 460, 260);
      break;
    case ControlKind::kWebView:
      b.hooks = WebViewHooks{&b, OnWebLoaded, OnWebMayGo, OnWebSized};
      w = CreateWebView(&b.hooks, &b.web);
      if (!w) w = g.gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      break;
  }
  return w;
}

gboolean OnCapture(gpointer data);

void BuildPage(View& v) {
  const Api& g = v.g;
  v.syncing = true;
  if (v.page_box) g.gtk_widget_destroy(v.page_box);
  v.grid = v.page_box = nullptr;
  ForgetControls(v);
  v.syncing = false;
  OpenPage* page = v.session.Page();
  const int tab = v.session.Tab();
  if (!page || tab < 0 || tab >= static_cast<int>(v.tabs.size())) return;
  v.grid = g.gtk_grid_new();
  g.gtk_grid_set_row_spacing(GTK_GRID(v.grid), 6);
  g.gtk_grid_set_column_spacing(GTK_GRID(v.grid), 10);
  g.gtk_container_set_border_width(GTK_CONTAINER(v.grid), 12);
  for (const ControlSpec& spec : page->Controls().Layout()) {
    auto b = std::make_unique<Bound>();
    b->view = &v;
    b->id = spec.id;
    b->kind = spec.kind;
    v.syncing = true;
    b->widget = MakeWidget(v, *b, spec);
    v.syncing = false;
    g.gtk_grid_attach(GTK_GRID(v.grid), b->widget, spec.column, spec.row, std::max(spec.columns, 1), 1);
    if (spec.kind == ControlKind::kEdit) {
      v.syncing = true;
      g.gtk_entry_set_max_length(GTK_ENTRY(b->widget), page->Controls().TextLimit(spec.id));
      v.syncing = false;
    }
    Sync(v, *b);
    v.bound.push_back(std::move(b));
  }
  // A static text's mnemonic moves the keyboard to the control after it.
  for (std::size_t i = 0; i < v.bound.size(); ++i) {
    if (v.bound[i]->kind != ControlKind::kLabel || !v.bound[i]->mnemonic) continue;
    for (std::size_t j = i + 1; j < v.bound.size(); ++j) {
      const ControlKind kind = v.bound[j]->kind;
      if (kind == ControlKind::kLabel || kind == ControlKind::kGroup || kind == ControlKind::kIcon) continue;
      g.gtk_label_set_mnemonic_widget(GTK_LABEL(v.bound[i]->widget), v.bound[j]->widget);
      break;
    }
  }
  ShowTooltips(v);
  v.page_box = v.grid;
  if (page->Controls().Scrolled()) {
    v.page_box = g.gtk_scrolled_window_new(nullptr, nullptr);
    g.gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(v.page_box), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    g.gtk_container_add(GTK_CONTAINER(v.page_box), v.grid);
  }
  g.gtk_box_pack_start(GTK_BOX(v.tabs[tab]), v.page_box, TRUE, TRUE, 0);
  g.gtk_widget_show_all(v.page_box);
  for (auto& b : v.bound)
    if (b->id >= 0 && !page->Controls().Visible(b->id)) g.gtk_widget_set_visible(b->widget, FALSE);
  // The window fits the page it shows now: back to the usual size, or as large as the page
  // needs, but never left at the size of a larger page shown before.
  if (!v.session.Dialog().hide_tabs) g.gtk_window_resize(GTK_WINDOW(v.dialog), kUsualWidth, kUsualHeight);
  // Each page shown is captured a second later, over the picture before.
  if (!CapturePath().empty()) {
    if (v.capture_source) g.g_source_remove(v.capture_source);
    v.capture_source = g.g_timeout_add(1000, OnCapture, &v);
  }
  // The keyboard starts on the page's first control, as a dialog page's does.
  for (auto& b : v.bound)
    if (b->kind != ControlKind::kLabel && b->kind != ControlKind::kGroup && b->kind != ControlKind::kIcon &&
        page->Controls().Enabled(b->id) &&
        page->Controls().Visible(b->id)) {
      g.gtk_widget_grab_focus(b->widget);
      break;
    }
  page->Controls().SetObserver([&v](int id) {
    for (auto& b : v.bound)
      if (b->id == id) Sync(v, *b);
  });
}

void OnSwitchPage(GtkNotebook*, GtkWidget*, guint number, gpointer data) {
  auto* v = static_cast<View*>(data);
  if (v->syncing || static_cast<int>(number) == v->session.Tab()) return;
  HideBalloon(*v);  // the balloon explained a control of the page that goes
  FlushEdits(*v);
  if (OpenPage* page = v->session.Page()) page->Controls().SetObserver(nullptr);
  v->switching = true;
  v->session.SelectTab(static_cast<int>(number));
  v->switching = false;
  BuildPage(*v);
}

// What the view shows now, for the observer.
ShownDialog Shown(View& v) {
  const Api& g = v.g;
  ShownDialog shown;
  shown.tab = v.session.Tab();
  g.gtk_window_get_size(GTK_WINDOW(v.dialog), &shown.width, &shown.height);
  for (auto& b : v.bound) {
    ShownControl c;
    c.id = b->id;
    if (b->kind == ControlKind::kLabel) {
      c.label = g.gtk_label_get_label(GTK_LABEL(b->widget));
      const guint key = g.gtk_label_get_mnemonic_keyval(GTK_LABEL(b->widget));
      c.key = key == GDK_KEY_VoidSymbol ? 0 : key;
    } else if (b->kind == ControlKind::kButton || b->kind == ControlKind::kCheck) {
      const char* label = g.gtk_button_get_label(GTK_BUTTON(b->widget));
      c.label = label ? label : "";
      // A button's key is its label's: the letter after the first single "_".
      if (g.gtk_button_get_use_underline(GTK_BUTTON(b->widget)))
        for (std::size_t i = 0; i + 1 < c.label.size(); ++i) {
          if (c.label[i] != '_') continue;
          if (c.label[i + 1] == '_') {
            ++i;
            continue;
          }
          c.key = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c.label[i + 1])));
          break;
        }
    } else {
      continue;
    }
    shown.controls.push_back(std::move(c));
  }
  return shown;
}

// The response that ends the dialog when its page asked to (DialogPage::EndDialog) or it
// closed itself.
constexpr gint kPageEndedResponse = 1000;

// The open page's timers (the message page's text sample), and every tenth time the
// dialog's own; a dialog that closed itself there, or whose page ended it, ends its run.
gboolean OnTick(gpointer data) {
  auto* v = static_cast<View*>(data);
  if (OpenPage* page = v->session.Page(); page && !page->Controls().Timers().empty()) page->Tick();
  TrackBalloon(*v);
  if (++v->ticks % 10 == 0) {
    if (ShownObserver()) ShownObserver()(Shown(*v));
    v->session.Tick();
  }
  if (v->session.Closed()) v->g.gtk_dialog_response(GTK_DIALOG(v->dialog), kPageEndedResponse);
  return TRUE;
}

// The close button follows the session: its text, whether it can be pressed, and the
// keyboard's Enter once it can; so does the shown tab when the dialog changed it itself.
void SyncSession(View& v) {
  const Api& g = v.g;
  if (!v.switching && v.session.Tab() >= 0 && g.gtk_notebook_get_current_page(GTK_NOTEBOOK(v.notebook)) != v.session.Tab()) {
    v.syncing = true;
    g.gtk_notebook_set_current_page(GTK_NOTEBOOK(v.notebook), v.session.Tab());
    v.syncing = false;
    BuildPage(v);
  }
  if (!v.close_button) return;  // a dialog whose page's buttons end it
  g.gtk_button_set_label(GTK_BUTTON(v.close_button), Cp932ToUtf8(v.session.CloseLabel()).c_str());
  g.gtk_widget_set_sensitive(v.close_button, v.session.CloseEnabled());
  // A button that became usable takes the keyboard (Enter presses it).
  if (v.session.CloseEnabled() && !v.close_shown_enabled) {
    g.gtk_dialog_set_default_response(GTK_DIALOG(v.dialog), 1);
    g.gtk_widget_grab_focus(v.close_button);
  }
  v.close_shown_enabled = v.session.CloseEnabled();
}

gboolean OnCapture(gpointer data) {
  auto* v = static_cast<View*>(data);
  v->capture_source = 0;
  const Api& g = v->g;
  GdkWindow* window = g.gtk_widget_get_window(v->dialog);
  GdkPixbuf* picture = window ? g.gdk_pixbuf_get_from_window(window, 0, 0, g.gtk_widget_get_allocated_width(v->dialog),
                                                             g.gtk_widget_get_allocated_height(v->dialog))
                              : nullptr;
  // Written as the game writes its pictures: with the system's reason when it cannot be, and
  // never into a FIFO or a device of the name.
  std::string why = "the dialog's window cannot be read";
  if (picture) {
    const int w = g.gdk_pixbuf_get_width(picture), h = g.gdk_pixbuf_get_height(picture);
    const int stride = g.gdk_pixbuf_get_rowstride(picture), channels = g.gdk_pixbuf_get_n_channels(picture);
    const guchar* bytes = g.gdk_pixbuf_get_pixels(picture);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const guchar* p = bytes + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * channels;
        const std::uint32_t alpha = channels == 4 ? p[3] : 0xFFu;
        pixels[static_cast<std::size_t>(y) * w + x] = alpha << 24 | std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2];
      }
    why = WritePngFile(CapturePath(), w, h, pixels.data()) ? "" : FileErrorText(errno);
    g.g_object_unref(picture);
  }
  // Every dialog is captured as it first appears, over the one before; the log names which.
  if (why.empty())
    LogLine("Dialog: captured \"%s\" (%s)", CapturePath().c_str(), v->session.Dialog().caption.c_str());
  else
    LogLine("Dialog: cannot capture \"%s\" (%s): %s", CapturePath().c_str(), v->session.Dialog().caption.c_str(),
            why.c_str());
  if (!why.empty() && CaptureFailure().empty()) CaptureFailure() = why;
  return FALSE;
}

}  // namespace

bool ShowTabbedDialogGtk(TabbedDialogSession& session) {
  const Api* api = Gtk3();
  if (!api) return false;
  const Api& g = *api;
  const TabbedDialog& d = session.Dialog();
  View v(session, g);
  v.dialog = g.gtk_dialog_new();
  g.gtk_window_set_title(GTK_WINDOW(v.dialog), Cp932ToUtf8(d.caption).c_str());
  if (GdkPixbuf* icon = IconPixbuf(g, d.icon)) {
    g.gtk_window_set_icon(GTK_WINDOW(v.dialog), icon);
    g.g_object_unref(icon);
  }
  g.gtk_window_set_modal(GTK_WINDOW(v.dialog), TRUE);
  g.gtk_window_set_keep_above(GTK_WINDOW(v.dialog), TRUE);
  // A dialog opened from another stays above it: a click on the other cannot hide it.
  if (void* owner = DialogWindowOf(d.owner)) g.gtk_window_set_transient_for(GTK_WINDOW(v.dialog), GTK_WINDOW(owner));
  SetDialogWindow(session.Window(), v.dialog);
  // A margin round the pages and the buttons: a button flush with the window's edge seems to
  // go on into the window manager's frame below it, where a click misses it.
  g.gtk_container_set_border_width(GTK_CONTAINER(v.dialog), kDialogMargin);
  // Room for the usual page, so that the dialog does not jump as the tabs change.
  if (!d.hide_tabs) g.gtk_window_set_default_size(GTK_WINDOW(v.dialog), kUsualWidth, kUsualHeight);
  GtkWidget* notebook = g.gtk_notebook_new();
  for (const std::string& tab : d.tabs) {
    GtkWidget* box = g.gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g.gtk_notebook_append_page(GTK_NOTEBOOK(notebook), box, g.gtk_label_new(Cp932ToUtf8(tab).c_str()));
    v.tabs.push_back(box);
  }
  g.gtk_box_pack_start(GTK_BOX(g.gtk_dialog_get_content_area(GTK_DIALOG(v.dialog))), notebook, TRUE, TRUE, 4);
  if (!d.close_label.empty())
    v.close_button = g.gtk_dialog_add_button(GTK_DIALOG(v.dialog), Cp932ToUtf8(d.close_label).c_str(), 1);
  // Any response but the close button's is taken as Escape.
  if (!d.cancel_label.empty()) g.gtk_dialog_add_button(GTK_DIALOG(v.dialog), Cp932ToUtf8(d.cancel_label).c_str(), 2);
  if (d.hide_tabs) {
    g.gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), FALSE);
    g.gtk_window_set_position(GTK_WINDOW(v.dialog), GTK_WIN_POS_MOUSE);  // centred on the cursor
  }
  g.gtk_widget_show_all(v.dialog);
  v.syncing = true;
  g.gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), session.Tab());
  v.syncing = false;
  BuildPage(v);
  g.g_signal_connect_data(notebook, "switch-page", reinterpret_cast<GCallback>(OnSwitchPage), &v, nullptr,
                          GConnectFlags(0));
  v.tick_source = g.g_timeout_add(10, OnTick, &v);
  v.notebook = notebook;
  v.close_shown_enabled = d.close_enabled;
  SyncSession(v);
  session.SetObserver([&v] { SyncSession(v); });
  ModalRepaintScope repaint(v.dialog);
  for (;;) {
    const int response = g.gtk_dialog_run(GTK_DIALOG(v.dialog));  // the close button, Escape or the close box
    if (session.Closed()) break;
    FlushEdits(v);
    // The game quits: the dialog closes as its close box closes it, without its cancel
    // button (which may ask the player first).
    if (response != 1 && DialogQuitPending()) {
      if (OpenPage* page = session.Page()) page->Controls().SetObserver(nullptr);
      session.Close(0);
      break;
    }
    if (response != 1) {
      // With a cancel button Escape and the close box press it, and the dialog runs on until
      // its page ends it; else they close the dialog.
      if (d.cancel_id != 0 && session.Page()) {
        session.Cancel();
        if (session.Closed()) break;
        continue;
      }
      if (OpenPage* page = session.Page()) page->Controls().SetObserver(nullptr);
      session.Close(0);  // the page saves while its widgets still exist
      break;
    }
    // The close button may be refused (the dialog asks the player first).
    if (session.PressClose()) break;
  }
  session.SetObserver(nullptr);
  // A page that ended the dialog closes while its widgets still exist.
  if (OpenPage* page = session.Page()) {
    page->Controls().SetObserver(nullptr);
    session.Close(session.Result());
  }
  if (v.capture_source) g.g_source_remove(v.capture_source);
  g.g_source_remove(v.tick_source);
  repaint.End();
  v.syncing = true;
  SetDialogWindow(session.Window(), nullptr);
  g.gtk_widget_destroy(v.dialog);
  ForgetControls(v);
  while (g.gtk_events_pending()) g.gtk_main_iteration();
  return true;
}

void SetDialogCapturePath(const std::string& path) {
  CapturePath() = path;
  CaptureFailure().clear();
}

std::string DialogCaptureFailure() { return CaptureFailure(); }

void SetShownDialogObserver(std::function<void(const ShownDialog&)> observer) { ShownObserver() = std::move(observer); }

}  // namespace platform
