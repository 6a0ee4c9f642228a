/*
 * Shows the tray icon through GTK's status icon, with every GTK function looked up at run time.
 * AddEmbeddedTrayIcon takes the function table from Gtk3, builds an EmbeddedIcon and calls its
 * Add, which waits briefly for a tray manager to take the icon. From then on GTK signals reach
 * static handlers, which post messages to the owner window or open the menu. Add takes a hold on
 * GTK events that the destructor releases, so Add has to run once on each object before it is
 * destroyed.
 */
#include "platform/shell/tray_icon_embedded.h"

#include "platform/dialogs/gtk_headers.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs/gtk_labels.h"
#include "platform/dialogs/gtk_session.h"
#include "platform/loader/shared_libraries.h"
#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

// GTK's embedded tray icon, declared by its documented signatures (its object is used only
// through pointers).
struct EmbeddedIconObject;
using EmbeddedIconNew = EmbeddedIconObject* (*)(GdkPixbuf* pixbuf);
using EmbeddedIconNewEmpty = EmbeddedIconObject* (*)();
using EmbeddedIconSetText = void (*)(EmbeddedIconObject*, const gchar* text);
using EmbeddedIconGet = gboolean (*)(EmbeddedIconObject*);
using EmbeddedIconSetVisible = void (*)(EmbeddedIconObject*, gboolean visible);

// Expanded twice, once to declare a typed slot in Api and once to bind it in Gtk3, so a function
// added here gets both. Each slot takes its type from the GTK headers.
#define VOSTREL_EMBEDDED_TRAY_ENTRY_POINTS(X)                                                             \
  X(gtk_menu_new) X(gtk_menu_item_new_with_mnemonic) X(gtk_menu_shell_append) X(gtk_widget_show_all)     \
  X(gtk_widget_destroy) X(gtk_menu_popup_at_pointer) X(g_signal_connect_data) X(g_object_unref)          \
  X(gtk_events_pending) X(gtk_main_iteration_do) X(gdk_pixbuf_new_from_data)

namespace platform {
namespace tray_icon_embedded {

struct Api {
#define VOSTREL_EMBEDDED_TRAY_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_EMBEDDED_TRAY_ENTRY_POINTS(VOSTREL_EMBEDDED_TRAY_SLOT)
#undef VOSTREL_EMBEDDED_TRAY_SLOT
  EmbeddedIconNew icon_new = nullptr;
  EmbeddedIconNewEmpty icon_new_empty = nullptr;
  EmbeddedIconSetText set_tooltip = nullptr;
  EmbeddedIconSetText set_title = nullptr;
  EmbeddedIconGet is_embedded = nullptr;
  EmbeddedIconSetVisible set_visible = nullptr;
};

// The first call decides for the whole process: a failure is remembered too, and later calls
// return null without trying again. The table is static, so an icon may keep a reference to it.
const Api* Gtk3() {
  static Api api;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!EnsureGtk()) return;
    static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
    ok = libraries.Open({"libgtk-3.so.0", "libgdk_pixbuf-2.0.so.0"});
// Once one step fails, the && chain skips the remaining binds and ok stays false, so a partly
// filled table is not handed out.
#define VOSTREL_EMBEDDED_TRAY_BIND(name) ok = ok && libraries.Bind(api.name, #name);
    VOSTREL_EMBEDDED_TRAY_ENTRY_POINTS(VOSTREL_EMBEDDED_TRAY_BIND)
#undef VOSTREL_EMBEDDED_TRAY_BIND
    ok = ok && libraries.Bind(api.icon_new, "gtk_status_icon_new_from_pixbuf") &&
         libraries.Bind(api.icon_new_empty, "gtk_status_icon_new") &&
         libraries.Bind(api.set_tooltip, "gtk_status_icon_set_tooltip_text") &&
         libraries.Bind(api.set_title, "gtk_status_icon_set_title") &&
         libraries.Bind(api.is_embedded, "gtk_status_icon_is_embedded") &&
         libraries.Bind(api.set_visible, "gtk_status_icon_set_visible");
    if (!ok) LogLine("Tray: no embedded tray icon: %s", libraries.problem().c_str());
  });
  return ok ? &api : nullptr;
}

// How long a tray manager may take to embed a new icon.
constexpr auto kEmbedWait = std::chrono::milliseconds(1500);

class EmbeddedIcon final : public TrayIcon {
 public:
  EmbeddedIcon(const Api& g, const TrayIconRequest& request) : g_(g), request_(request) {}

  // The icon goes before the menu, and the hold taken in Add is released last. items_ is destroyed
  // after this body, so the data given to the menu items' handlers outlives the menu.
  ~EmbeddedIcon() override {
    if (icon_) {
      g_.set_visible(icon_, FALSE);
      g_.g_object_unref(icon_);
    }
    if (menu_) g_.gtk_widget_destroy(menu_);
    ReleaseGtkEvents();
  }

  // False when no tray manager embedded the icon in time.
  bool Add() {
    // Taken before anything can fail, because the destructor releases it on the early returns as
    // well.
    HoldGtkEvents();
    int width = 0, height = 0;
    pixels_ = IconRgba(request_.icon, &width, &height);
    // The row stride is four bytes a pixel (RGBA): a picture 32 pixels wide has rows of 128 bytes.
    // No release function is passed, so pixels_ has to stay unchanged while the picture is in use.
    GdkPixbuf* picture = pixels_.empty() ? nullptr
                                         : g_.gdk_pixbuf_new_from_data(pixels_.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                                       width, height, width * 4, nullptr, nullptr);
    // Without a picture an empty icon is still made, so that the owner's clicks and menu keep
    // working.
    icon_ = picture ? g_.icon_new(picture) : g_.icon_new_empty();
    // The status icon holds its own reference to the picture, so this one can be dropped.
    if (picture) g_.g_object_unref(picture);
    if (!icon_) return false;
    const std::string tip = Cp932ToUtf8(request_.tip);
    g_.set_tooltip(icon_, tip.c_str());
    g_.set_title(icon_, tip.c_str());
    MakeMenu();
    const auto until = std::chrono::steady_clock::now() + kEmbedWait;
    // Embedding is reported through GTK events, so they have to be processed here or is_embedded
    // would not change. The caller is blocked meanwhile, for about 1.5 seconds when no tray
    // manager answers.
    while (!g_.is_embedded(icon_) && std::chrono::steady_clock::now() < until) {
      // An iteration that does not block lets the loop get back to its deadline; with nothing
      // pending it sleeps 10 ms instead of spinning.
      if (g_.gtk_events_pending())
        g_.gtk_main_iteration_do(FALSE);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked again because the loop also ends when the time is up.
    if (!g_.is_embedded(icon_)) return false;
    Connect("activate", G_CALLBACK(&EmbeddedIcon::OnActivate));
    Connect("popup-menu", G_CALLBACK(&EmbeddedIcon::OnPopup));
    Connect("notify::embedded", G_CALLBACK(&EmbeddedIcon::OnEmbedded));
    return true;
  }

 private:
  // Hands `this` to GTK as the handler's data, so the object must not move while icon_ lives;
  // AddEmbeddedTrayIcon keeps it behind a unique_ptr.
  void Connect(const char* signal, GCallback handler) {
    g_.g_signal_connect_data(icon_, signal, handler, this, nullptr, static_cast<GConnectFlags>(0));
  }

  // The owner's menu items, each posting its command to the owner when chosen.
  void MakeMenu() {
    menu_ = g_.gtk_menu_new();
    const int count = request_.menu ? GetMenuItemCount(request_.menu) : 0;
    for (int i = 0; i < count; ++i) {
      const UINT state = GetMenuState(request_.menu, static_cast<UINT>(i), MF_BYPOSITION);
      // Separators and submenus are left out, so items_ can be empty even for a menu that has
      // entries; OnPopup relies on that.
      if (state & (MF_SEPARATOR | MF_POPUP)) continue;
      char text[256] = {};
      GetMenuStringA(request_.menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      GtkWidget* widget = g_.gtk_menu_item_new_with_mnemonic(GtkMnemonicLabel(text).c_str());
      // Each message is allocated on its own because GTK keeps its address: growing the vector
      // moves the pointers, not the messages.
      auto& item = items_.emplace_back(std::make_unique<PostedMessage>());
      *item = PostedMessage{request_.owner, request_.callback_message, GetMenuItemID(request_.menu, i), WM_COMMAND};
      g_.g_signal_connect_data(widget, "activate", G_CALLBACK(&PostOnActivate), item.get(), nullptr,
                               static_cast<GConnectFlags>(0));
      g_.gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
    }
    g_.gtk_widget_show_all(menu_);
  }

  static void OnActivate(EmbeddedIconObject*, gpointer data) {
    auto* self = static_cast<EmbeddedIcon*>(data);
    PostMessageA(self->request_.owner, self->request_.callback_message, 1, WM_LBUTTONUP);
  }

  // The owner's window is hidden behind the tray: the menu is the desktop's own.
  static void OnPopup(EmbeddedIconObject*, guint, guint, gpointer data) {
    auto* self = static_cast<EmbeddedIcon*>(data);
    // With no item to show, the right click is passed to the owner, which can answer it itself.
    if (self->items_.empty()) {
      PostMessageA(self->request_.owner, self->request_.callback_message, 1, WM_RBUTTONUP);
      return;
    }
    self->g_.gtk_menu_popup_at_pointer(GTK_MENU(self->menu_), nullptr);
  }

  // The tray manager went away with the icon.
  static void OnEmbedded(EmbeddedIconObject* icon, GParamSpec*, gpointer data) {
    auto* self = static_cast<EmbeddedIcon*>(data);
    // The signal fires on each change of the property, so a change to embedded is ignored, and
    // gone_ limits the owner to one WM_DESTROY.
    if (self->gone_ || self->g_.is_embedded(icon)) return;
    self->gone_ = true;
    PostMessageA(self->request_.owner, self->request_.callback_message, 1, WM_DESTROY);
  }

  const Api& g_;
  TrayIconRequest request_;
  std::vector<unsigned char> pixels_;  // the picture's pixels, which it does not copy
  EmbeddedIconObject* icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
  bool gone_ = false;
  std::vector<std::unique_ptr<PostedMessage>> items_;
};

}  // namespace tray_icon_embedded

std::unique_ptr<TrayIcon> AddEmbeddedTrayIcon(const TrayIconRequest& request) {
  const tray_icon_embedded::Api* g = tray_icon_embedded::Gtk3();
  if (!g) return nullptr;
  auto icon = std::make_unique<tray_icon_embedded::EmbeddedIcon>(*g, request);
  // On failure the unique_ptr destroys the half-built icon, which hides it and gives back the hold
  // on GTK events.
  if (!icon->Add()) {
    LogLine("Tray: no tray manager on the display");
    return nullptr;
  }
  LogLine("Tray: the icon is embedded in the desktop's tray");
  return icon;
}

}  // namespace platform
