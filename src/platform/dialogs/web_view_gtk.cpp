/*
 * Builds the widget that shows a web page in a dialog, or an empty box in its place, through GTK
 * and WebKit functions looked up at run time. One table of function pointers, filled once per
 * process, serves every call. CreateWebView comes first and connects the widget's signals to
 * handlers that pass its size, the end of a load and navigation requests to the owner's hooks.
 * Loading and zooming then act on that widget, and do nothing without the engine.
 */
#include "platform/dialogs/web_view_gtk.h"

#include <mutex>

#if VOSTREL_HAVE_WEBKIT
#include <webkit2/webkit2.h>
#endif

#include "platform/loader/shared_libraries.h"
#include "platform/log_sink.h"
#include "platform/shell/shell_execute.h"

namespace platform {

namespace {

// Each name here becomes both a pointer in Api and a symbol that Web() looks up, so a further GTK
// call needs its name added here.
#define VOSTREL_WEB_GTK_ENTRY_POINTS(X)                                                                 \
  X(gtk_box_new) X(gtk_widget_set_size_request) X(gtk_widget_set_hexpand) X(gtk_widget_set_vexpand)      \
  X(g_signal_connect_data)

#if VOSTREL_HAVE_WEBKIT
#define VOSTREL_WEBKIT_ENTRY_POINTS(X)                                                                  \
  X(webkit_web_view_new) X(webkit_web_view_load_uri) X(webkit_web_view_set_zoom_level)                  \
  X(webkit_navigation_policy_decision_get_navigation_action) X(webkit_navigation_action_get_request)    \
  X(webkit_navigation_action_get_navigation_type) X(webkit_uri_request_get_uri)                        \
  X(webkit_policy_decision_ignore) X(webkit_policy_decision_use)
#else
// The empty list leaves Api without WebKit members, so the struct compiles without WebKit's
// headers.
#define VOSTREL_WEBKIT_ENTRY_POINTS(X)
#endif

struct Api {
// decltype only reads the type from the header's declaration, so calls through the pointer are
// type-checked while nothing has to be linked.
#define VOSTREL_WEB_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_WEB_GTK_ENTRY_POINTS(VOSTREL_WEB_SLOT)
  VOSTREL_WEBKIT_ENTRY_POINTS(VOSTREL_WEB_SLOT)
#undef VOSTREL_WEB_SLOT
  bool gtk = false;
  bool web = false;  // the web engine is there
};

// Threads that arrive during the first call wait in call_once until the table is filled. A failed
// lookup is not tried again; the flags stay false.
const Api& Web() {
  static Api api;
  static std::once_flag once;
  std::call_once(once, [] {
    static SharedLibraries gtk(SharedLibraries::Lifetime::kProcess);
    bool ok = gtk.Open({"libgtk-3.so.0"});
// After the first name that fails, && skips the rest: the flag is true only when every pointer in
// the list is set.
#define VOSTREL_WEB_BIND(name) ok = ok && gtk.Bind(api.name, #name);
    VOSTREL_WEB_GTK_ENTRY_POINTS(VOSTREL_WEB_BIND)
#undef VOSTREL_WEB_BIND
    api.gtk = ok;
#if VOSTREL_HAVE_WEBKIT
    static SharedLibraries webkit(SharedLibraries::Lifetime::kProcess);
    bool web = ok && webkit.Open({"libwebkit2gtk-4.1.so.0"});
#define VOSTREL_WEB_BIND(name) web = web && webkit.Bind(api.name, #name);
    VOSTREL_WEBKIT_ENTRY_POINTS(VOSTREL_WEB_BIND)
#undef VOSTREL_WEB_BIND
    api.web = web;
    if (!web) LogLine("WebView: no web engine (%s); the page stays empty", webkit.problem().c_str());
#else
    LogLine("WebView: built without a web engine; the page stays empty");
#endif
  });
  return api;
}

// The signal keeps the hooks pointer itself, not a copy. The cast drops the handler's type, so its
// parameters must match the signal's by hand.
template <typename F>
void Connect(const Api& g, gpointer widget, const char* signal, F handler, const WebViewHooks* hooks) {
  g.g_signal_connect_data(widget, signal, reinterpret_cast<GCallback>(handler), const_cast<WebViewHooks*>(hooks),
                          nullptr, GConnectFlags(0));
}

void OnSizeAllocate(GtkWidget*, GdkRectangle* area, gpointer data) {
  auto* hooks = static_cast<const WebViewHooks*>(data);
  if (hooks->sized) hooks->sized(hooks->data, area->width, area->height);
}

#if VOSTREL_HAVE_WEBKIT
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* hooks = static_cast<const WebViewHooks*>(data);
  // The signal also fires when a load starts and commits; only the last stage reaches the owner.
  if (event == WEBKIT_LOAD_FINISHED && hooks->loaded) hooks->loaded(hooks->data);
}

// The view goes only where its owner allows; a link the player follows elsewhere opens in
// the desktop's web browser (an http or https address only), anything else is refused.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  const Api& g = Web();
  auto* hooks = static_cast<const WebViewHooks*>(data);
  // This must come before the cast below, because a response decision is not a navigation
  // decision. FALSE leaves the choice to WebKit, while TRUE further down says it was made here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the default: use it
  auto* navigation = reinterpret_cast<WebKitNavigationPolicyDecision*>(decision);
  WebKitNavigationAction* action = g.webkit_navigation_policy_decision_get_navigation_action(navigation);
  const gchar* text = g.webkit_uri_request_get_uri(g.webkit_navigation_action_get_request(action));
  const std::string uri = text ? text : "";
  const bool clicked = g.webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  // A request for a new window never passes here, even for an allowed address. Without a may_go
  // hook every navigation is refused.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && hooks->may_go && hooks->may_go(hooks->data, uri)) {
    g.webkit_policy_decision_use(decision);
    return TRUE;
  }
  g.webkit_policy_decision_ignore(decision);
  const bool web = uri.rfind("https://", 0) == 0 || uri.rfind("http://", 0) == 0;
  // A clicked https link off the list goes to the browser; a script's redirect to the same address
  // is refused, since nobody clicked, and so is a clicked mailto link.
  if ((clicked || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) && web) {
    LogLine("WebView: \"%s\" opens in the web browser", uri.c_str());
    ShellExecuteA(nullptr, "open", uri.c_str(), nullptr, nullptr, 1);
  } else {
    LogLine("WebView: refused \"%s\"", uri.c_str());
  }
  return TRUE;
}
#endif

}  // namespace

GtkWidget* CreateWebView(const WebViewHooks* hooks, bool* web) {
  const Api& g = Web();
  *web = false;
  if (!g.gtk) return nullptr;
  GtkWidget* view = nullptr;
#if VOSTREL_HAVE_WEBKIT
  if (g.web) {
    view = g.webkit_web_view_new();
    *web = view != nullptr;
    Connect(g, view, "load-changed", OnLoadChanged, hooks);
    Connect(g, view, "decide-policy", OnDecidePolicy, hooks);
  }
#endif
  // The box gets the same size signal, expansion and minimum size as a real view, so the dialog's
  // layout does not depend on the engine.
  if (!view) view = g.gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  Connect(g, view, "size-allocate", OnSizeAllocate, hooks);
  g.gtk_widget_set_hexpand(view, TRUE);
  g.gtk_widget_set_vexpand(view, TRUE);
  g.gtk_widget_set_size_request(view, 480, 300);
  return view;
}

void WebViewLoad(GtkWidget* view, const std::string& uri) {
#if VOSTREL_HAVE_WEBKIT
  const Api& g = Web();
  if (g.web && view && !uri.empty())
    g.webkit_web_view_load_uri(reinterpret_cast<WebKitWebView*>(view), uri.c_str());
#else
  (void)view;
  (void)uri;
#endif
}

void WebViewSetZoom(GtkWidget* view, double zoom) {
#if VOSTREL_HAVE_WEBKIT
  const Api& g = Web();
  // The pointers are set for certain only when g.web is true, so it is tested first. A zoom of
  // zero or less is ignored.
  if (g.web && view && zoom > 0)
    g.webkit_web_view_set_zoom_level(reinterpret_cast<WebKitWebView*>(view), zoom);
#else
  (void)view;
  (void)zoom;
#endif
}

}  // namespace platform
