/*
 * Shows the tray icon as a status-notifier item through the indicator library.
 * AddIndicatorTrayIcon loads the functions, asks the session bus whether a host is there, and only
 * then builds an IndicatorIcon and calls its Add. Add writes the picture to a temporary folder,
 * creates the indicator, fills a GTK menu from the owner's menu and makes the item active. Menu
 * choices and the loss of the host come back as messages posted to the owner. The destructor
 * removes the folder and releases the hold on GTK events that Add took, so Add has to run once on
 * each object.
 */
#include "platform/shell/tray_icon_indicator.h"

#include "platform/dialogs/gtk_headers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs/gtk_labels.h"
#include "platform/dialogs/gtk_session.h"
#include "platform/loader/shared_libraries.h"
#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

// The indicator library's entry points, declared by their documented signatures (its
// objects are used only through pointers).
struct IndicatorObject;
using IndicatorNew = IndicatorObject* (*)(const gchar* id, const gchar* icon_name, int category);
using IndicatorSetStatus = void (*)(IndicatorObject*, int status);
using IndicatorSetMenu = void (*)(IndicatorObject*, GtkMenu*);
using IndicatorSetText = void (*)(IndicatorObject*, const gchar*);
using IndicatorSetIcon = void (*)(IndicatorObject*, const gchar* icon_name, const gchar* description);
using IndicatorSetTarget = void (*)(IndicatorObject*, GtkWidget*);

// One list for both the slots in Api and the binds in Indicator, so the two cannot drift apart.
// The indicator library's own functions are not in it, as no header here gives their types.
#define VOSTREL_TRAY_GTK_ENTRY_POINTS(X)                                                                       \
  X(gtk_menu_new) X(gtk_menu_item_new_with_mnemonic) X(gtk_menu_shell_append) X(gtk_widget_show_all)          \
  X(gtk_widget_destroy) X(g_signal_connect_data) X(g_object_unref) X(g_bus_get_sync)                          \
  X(g_dbus_connection_call_sync) X(g_variant_new) X(g_variant_get) X(g_variant_unref) X(g_error_free)         \
  X(gdk_pixbuf_new_from_data) X(gdk_pixbuf_savev)

namespace platform {

namespace {

// These three stand in for the indicator library's enumerators, whose header is not included, and
// must keep the library's values.
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusPassive = 0;
constexpr int kStatusActive = 1;

struct Api {
#define VOSTREL_TRAY_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_TRAY_GTK_ENTRY_POINTS(VOSTREL_TRAY_SLOT)
#undef VOSTREL_TRAY_SLOT
  IndicatorNew indicator_new = nullptr;
  IndicatorSetStatus set_status = nullptr;
  IndicatorSetMenu set_menu = nullptr;
  IndicatorSetText set_title = nullptr;
  IndicatorSetText set_theme_path = nullptr;
  IndicatorSetIcon set_icon = nullptr;
  IndicatorSetTarget set_secondary_target = nullptr;
};

// Loads the libraries and binds the functions once for the process. A failure is final: later
// calls return null without another attempt. The pointer stays valid because the table is static.
const Api* Indicator() {
  static Api api;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!EnsureGtk()) return;
    static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
    ok = libraries.Open({"libgtk-3.so.0", "libgio-2.0.so.0", "libgdk_pixbuf-2.0.so.0",
                         "libayatana-appindicator3.so.1"});
#define VOSTREL_TRAY_BIND(name) ok = ok && libraries.Bind(api.name, #name);
    VOSTREL_TRAY_GTK_ENTRY_POINTS(VOSTREL_TRAY_BIND)
#undef VOSTREL_TRAY_BIND
    ok = ok && libraries.Bind(api.indicator_new, "app_indicator_new") &&
         libraries.Bind(api.set_status, "app_indicator_set_status") &&
         libraries.Bind(api.set_menu, "app_indicator_set_menu") &&
         libraries.Bind(api.set_title, "app_indicator_set_title") &&
         libraries.Bind(api.set_theme_path, "app_indicator_set_icon_theme_path") &&
         libraries.Bind(api.set_icon, "app_indicator_set_icon_full") &&
         libraries.Bind(api.set_secondary_target, "app_indicator_set_secondary_activate_target");
    if (!ok) LogLine("Tray: no status-notifier client: %s", libraries.problem().c_str());
  });
  return ok ? &api : nullptr;
}

// Whether a tray host watches for status-notifier items on the session bus. Without one
// the icon would be shown nowhere and the hidden game could not be brought back.
bool HostWatching(const Api& g) {
  // Without a session bus there is no host (and no bus is to be started for one).
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A bus counts as present when its address is set or when a "bus" entry exists in the run-time
  // folder. Checking first matters because GIO may try to launch a bus when it has no address.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((!address || !*address) && (!runtime || access((std::string(runtime) + "/bus").c_str(), F_OK) != 0))
    return false;
  // One error variable serves both calls. It is still null at the second, as GLib requires,
  // because a failed first call returns early.
  GError* error = nullptr;
  GDBusConnection* bus = g.g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    if (error) g.g_error_free(error);
    return false;
  }
  // Stays FALSE when the call fails or gets no answer within its 2000 ms limit, so an unresponsive
  // bus counts as having no host.
  gboolean owned = FALSE;
  GVariant* reply = g.g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g.g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), reinterpret_cast<const GVariantType*>("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, &error);
  if (reply) {
    g.g_variant_get(reply, "(b)", &owned);
    g.g_variant_unref(reply);
  }
  if (error) g.g_error_free(error);
  // g_bus_get_sync gives the caller a reference of its own to the shared connection; this gives it
  // back without closing the connection for others.
  g.g_object_unref(bus);
  return owned != FALSE;
}

class IndicatorIcon final : public TrayIcon {
 public:
  IndicatorIcon(const Api& g, const TrayIconRequest& request) : g_(g), request_(request) {}

  // Making the item passive takes it off the host's display before the reference is dropped. The
  // picture is deleted before its folder because rmdir removes only an empty one. items_ outlives
  // this body, so the data of the menu handlers is still there while the indicator goes.
  ~IndicatorIcon() override {
    if (indicator_) {
      g_.set_status(indicator_, kStatusPassive);
      g_.g_object_unref(indicator_);
    }
    if (!icon_file_.empty()) std::remove(icon_file_.c_str());
    if (!icon_dir_.empty()) rmdir(icon_dir_.c_str());
    ReleaseGtkEvents();
  }

  bool Add() {
    // Comes before the first step that can fail, since the destructor gives the hold back in every
    // case.
    HoldGtkEvents();
    // A standard icon name from the desktop's theme, used when the owner's picture is missing or
    // cannot be written.
    std::string icon_name = "image-missing";
    if (WriteIcon()) icon_name = "vostrel-tray";
    static int serial = 0;
    // The process id separates running programs, and the counter separates icons within one:
    // process 4321 gives "vostrel-4321-1", then "vostrel-4321-2".
    const std::string id = "vostrel-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    indicator_ = g_.indicator_new(id.c_str(), icon_name.c_str(), kCategoryApplicationStatus);
    if (!indicator_) return false;
    // The folder is outside the desktop's icon themes, so the host needs its path to find the
    // picture by name.
    if (!icon_dir_.empty()) {
      g_.set_theme_path(indicator_, icon_dir_.c_str());
      g_.set_icon(indicator_, icon_name.c_str(), Cp932ToUtf8(request_.tip).c_str());
    }
    g_.set_title(indicator_, Cp932ToUtf8(request_.tip).c_str());
    g_.g_signal_connect_data(indicator_, "connection-changed", G_CALLBACK(&IndicatorIcon::OnConnection), this,
                             nullptr, static_cast<GConnectFlags>(0));
    GtkWidget* menu = g_.gtk_menu_new();
    GtkWidget* first = nullptr;
    const int count = request_.menu ? GetMenuItemCount(request_.menu) : 0;
    for (int i = 0; i < count; ++i) {
      const UINT state = GetMenuState(request_.menu, static_cast<UINT>(i), MF_BYPOSITION);
      // Separators and submenus get no entry, so the host's menu is a flat list of commands.
      if (state & (MF_SEPARATOR | MF_POPUP)) continue;
      char text[256] = {};
      GetMenuStringA(request_.menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      GtkWidget* widget = g_.gtk_menu_item_new_with_mnemonic(GtkMnemonicLabel(text).c_str());
      // GTK keeps the message's address for the handler, so each one has its own allocation and
      // stays put when the vector grows.
      auto& item = items_.emplace_back(std::make_unique<PostedMessage>());
      *item = PostedMessage{request_.owner, request_.callback_message, GetMenuItemID(request_.menu, i), WM_COMMAND};
      g_.g_signal_connect_data(widget, "activate", G_CALLBACK(&PostOnActivate), item.get(), nullptr,
                               static_cast<GConnectFlags>(0));
      g_.gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
      // The first entry actually added, which need not be at position 0: a leading separator is
      // skipped above.
      if (!first) first = widget;
    }
    g_.gtk_widget_show_all(menu);
    // The indicator takes a reference to the menu, so this class keeps no pointer to it and does
    // not destroy it.
    g_.set_menu(indicator_, GTK_MENU(menu));
    // A middle click chooses the first item (the host shows the menu on the other clicks).
    if (first) g_.set_secondary_target(indicator_, first);
    // Made active last, so that the host first sees the item with its icon, title and menu in
    // place.
    g_.set_status(indicator_, kStatusActive);
    return true;
  }

 private:
  // The icon's picture as a file of an icon folder of its own: hosts take icons by name.
  bool WriteIcon() {
    int width = 0, height = 0;
    std::vector<guchar> rgba = IconRgba(request_.icon, &width, &height);
    if (rgba.empty()) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string pattern = std::string(runtime && *runtime ? runtime : "/tmp") + "/vostrel-tray-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (!mkdtemp(path.data())) return false;
    // Stored at once, so that the destructor removes the folder even when a later step here fails.
    icon_dir_ = path.data();
    // The picture refers to rgba without copying it, which is enough here: it is released before
    // rgba goes out of scope.
    GdkPixbuf* pixbuf = g_.gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height,
                                                    width * 4, nullptr, nullptr);
    if (!pixbuf) return false;
    // The name without ".png" must match the icon name that Add gives to the indicator.
    const std::string file = icon_dir_ + "/vostrel-tray.png";
    GError* error = nullptr;
    const bool saved = g_.gdk_pixbuf_savev(pixbuf, file.c_str(), "png", nullptr, nullptr, &error);
    if (error) g_.g_error_free(error);
    g_.g_object_unref(pixbuf);
    if (saved) icon_file_ = file;
    return saved;
  }

  static void OnConnection(IndicatorObject*, gboolean connected, gpointer data) {
    auto* self = static_cast<IndicatorIcon*>(data);
    // A connection being made needs no message; gone_ keeps a second loss from posting WM_DESTROY
    // again.
    if (connected || self->gone_) return;
    self->gone_ = true;
    PostMessageA(self->request_.owner, self->request_.callback_message, 1, WM_DESTROY);
  }

  const Api& g_;
  TrayIconRequest request_;
  IndicatorObject* indicator_ = nullptr;
  std::string icon_dir_;
  std::string icon_file_;
  bool gone_ = false;
  std::vector<std::unique_ptr<PostedMessage>> items_;
};

}  // namespace

std::unique_ptr<TrayIcon> AddIndicatorTrayIcon(const TrayIconRequest& request) {
  const Api* g = Indicator();
  if (!g) return nullptr;
  // Asked before an icon is built, because an indicator can be created without any host to show
  // it. The null result lets AddTrayIcon try the embedded icon next.
  if (!HostWatching(*g)) {
    LogLine("Tray: no tray host on the session bus");
    return nullptr;
  }
  auto icon = std::make_unique<IndicatorIcon>(*g, request);
  if (!icon->Add()) return nullptr;
  return icon;
}

}  // namespace platform
