/*
 * Shows rows of text in a GTK tree view, calling GTK through a table of function pointers bound on
 * first use. Create builds the window around a list store; SetRows and SetCell then write to that
 * store, and the view follows it. The window's destroy signal clears a shared open flag, which
 * stops later writes and a second destroy. GTK's queued events are worked off in Pump, which
 * Create and the destructor also call.
 */
#include "platform/dialogs/list_window.h"

#include "platform/dialogs/gtk_headers.h"

#include <mutex>

#include "platform/dialogs/gtk_session.h"
#include "platform/loader/shared_libraries.h"

// Expanded twice, into the typed slots of ListApi and into the binds in Api. A GTK function has to
// be in this list before the code below can call it through the table.
#define VOSTREL_LIST_ENTRY_POINTS(X)                                                                        \
  X(gtk_window_new) X(gtk_window_set_title) X(gtk_window_set_default_size) X(gtk_window_move)              \
  X(gtk_window_set_accept_focus) X(gtk_window_set_focus_on_map) X(gtk_scrolled_window_new)                 \
  X(gtk_container_add) X(gtk_widget_show_all) X(gtk_widget_destroy) X(gtk_list_store_newv)                 \
  X(gtk_list_store_append) X(gtk_list_store_set) X(gtk_list_store_clear) X(gtk_tree_model_iter_nth_child)  \
  X(gtk_tree_view_new_with_model) X(gtk_cell_renderer_text_new) X(gtk_tree_view_column_new_with_attributes) \
  X(gtk_tree_view_column_set_sizing) X(gtk_tree_view_column_set_fixed_width)                               \
  X(gtk_tree_view_column_set_resizable) X(gtk_tree_view_column_set_visible) X(gtk_tree_view_append_column)  \
  X(gtk_events_pending) X(gtk_main_iteration_do) X(g_signal_connect_data) X(g_object_unref)                 \
  X(gdk_display_get_default) X(gdk_display_get_primary_monitor) X(gdk_display_get_monitor)                  \
  X(gdk_monitor_get_geometry)

namespace platform {

namespace {

struct ListApi {
// decltype takes the function's type from GTK's header without using the symbol, so nothing has to
// be linked.
#define VOSTREL_LIST_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_LIST_ENTRY_POINTS(VOSTREL_LIST_SLOT)
#undef VOSTREL_LIST_SLOT
};

// Binds the table once. If GTK does not start or a name is missing, ok stays false and later calls
// return null without another try.
const ListApi* Api() {
  static ListApi api;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!EnsureGtk()) return;
    static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
    ok = libraries.Open({"libgtk-3.so.0"});
// After the first failure the && skips the remaining binds.
#define VOSTREL_LIST_BIND(name) ok = ok && libraries.Bind(api.name, #name);
    VOSTREL_LIST_ENTRY_POINTS(VOSTREL_LIST_BIND)
#undef VOSTREL_LIST_BIND
  });
  return ok ? &api : nullptr;
}

void OnDestroy(GtkWidget*, gpointer data) { *static_cast<bool*>(data) = false; }

}  // namespace

// Lives on the heap, so the address of `open` given to the destroy handler stays valid while the
// owning pointer is moved. Once `open` is false, `window` points to a destroyed widget and must
// not be used; `store` keeps its own reference until the destructor.
struct ListWindow::Parts {
  GtkWidget* window = nullptr;
  GtkListStore* store = nullptr;
  int columns = 0;
  bool open = false;
};

std::unique_ptr<ListWindow> ListWindow::Create(const std::string& title, const std::vector<Column>& columns,
                                               int width, int height) {
  const ListApi* g = Api();
  if (!g || columns.empty()) return nullptr;
  std::unique_ptr<ListWindow> w(new ListWindow);
  w->parts_ = std::make_unique<Parts>();
  Parts& p = *w->parts_;
  p.columns = static_cast<int>(columns.size());
  std::vector<GType> types(columns.size(), G_TYPE_STRING);
  p.store = g->gtk_list_store_newv(static_cast<gint>(types.size()), types.data());
  p.window = g->gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g->gtk_window_set_title(GTK_WINDOW(p.window), title.c_str());
  g->gtk_window_set_default_size(GTK_WINDOW(p.window), width, height);
  // The bottom right corner of the primary monitor (the first one when none is primary).
  if (GdkDisplay* display = g->gdk_display_get_default()) {
    GdkMonitor* monitor = g->gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = g->gdk_display_get_monitor(display, 0);
    if (monitor) {
      GdkRectangle screen{};
      g->gdk_monitor_get_geometry(monitor, &screen);
      // The monitor's origin is added because it need not be 0,0. On a 1920x1080 monitor at 0,0 a
      // 400x300 window goes to 1520,780.
      g->gtk_window_move(GTK_WINDOW(p.window), screen.x + screen.width - width, screen.y + screen.height - height);
    }
  }
  g->gtk_window_set_accept_focus(GTK_WINDOW(p.window), FALSE);
  g->gtk_window_set_focus_on_map(GTK_WINDOW(p.window), FALSE);
  GtkWidget* scroll = g->gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* view = g->gtk_tree_view_new_with_model(GTK_TREE_MODEL(p.store));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    GtkCellRenderer* renderer = g->gtk_cell_renderer_text_new();
    GtkTreeViewColumn* column = g->gtk_tree_view_column_new_with_attributes(
        columns[i].title.c_str(), renderer, "text", static_cast<gint>(i), nullptr);
    g->gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    g->gtk_tree_view_column_set_fixed_width(column, columns[i].width > 0 ? columns[i].width : 1);
    g->gtk_tree_view_column_set_resizable(column, TRUE);
    // A hidden column still has its place in the store, so column numbers in SetRows and SetCell
    // do not shift.
    g->gtk_tree_view_column_set_visible(column, columns[i].width > 0);
    g->gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  }
  g->gtk_container_add(GTK_CONTAINER(scroll), view);
  g->gtk_container_add(GTK_CONTAINER(p.window), scroll);
  p.open = true;
  // Connected before the first Pump, so a close handled there is already noticed.
  g->g_signal_connect_data(p.window, "destroy", G_CALLBACK(&OnDestroy), &p.open, nullptr, static_cast<GConnectFlags>(0));
  g->gtk_widget_show_all(p.window);
  w->Pump();
  return w;
}

ListWindow::~ListWindow() {
  const ListApi* g = Api();
  if (!g || !parts_) return;
  if (parts_->open) g->gtk_widget_destroy(parts_->window);
  // This gives up the reference from gtk_list_store_newv; the view held one of its own.
  if (parts_->store) g->g_object_unref(parts_->store);
  Pump();
}

void ListWindow::SetRows(const std::vector<std::vector<std::string>>& rows) {
  const ListApi* g = Api();
  if (!g || !parts_->open) return;
  g->gtk_list_store_clear(parts_->store);
  for (const auto& row : rows) {
    GtkTreeIter iter;
    g->gtk_list_store_append(parts_->store, &iter);
    // Cells beyond the last column are ignored.
    for (int c = 0; c < parts_->columns && c < static_cast<int>(row.size()); ++c)
      g->gtk_list_store_set(parts_->store, &iter, c, row[c].c_str(), -1);
  }
}

void ListWindow::SetCell(int row, int column, const std::string& text) {
  const ListApi* g = Api();
  if (!g || !parts_->open || column < 0 || column >= parts_->columns || row < 0) return;
  GtkTreeIter iter;
  // A row past the end is not found and nothing is written.
  if (!g->gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(parts_->store), &iter, nullptr, row)) return;
  g->gtk_list_store_set(parts_->store, &iter, column, text.c_str(), -1);
}

bool ListWindow::IsOpen() const { return parts_ && parts_->open; }

void ListWindow::Pump() {
  const ListApi* g = Api();
  if (!g) return;
  // The limit of 100 keeps a busy queue from holding the caller; what is left waits for the next
  // call.
  for (int i = 0; i < 100 && g->gtk_events_pending(); ++i) g->gtk_main_iteration_do(FALSE);
}

}  // namespace platform
