// The web view of a dialog page: the desktop's web engine (WebKitGTK), looked up the first
// time a page shows one, like GTK itself. Where it is missing (not installed, or the engine
// was built without its headers) the view is an empty area and nothing fails.
#pragma once

#include <string>

#include "platform/dialogs/gtk_headers.h"

namespace platform {

// What the view asks of its owner; the owner outlives the widget.
struct WebViewHooks {
  void* data = nullptr;
  // The page finished loading (or failed to).
  void (*loaded)(void* data) = nullptr;
  // Whether the view may go to this address by itself.
  bool (*may_go)(void* data, const std::string& uri) = nullptr;
  // The area the page is shown in has this size now.
  void (*sized)(void* data, int width, int height) = nullptr;
};

// A new view (*web true), or an empty box without the web engine (*web false); null
// without GTK.
GtkWidget* CreateWebView(const WebViewHooks* hooks, bool* web);
// For a view that CreateWebView made with *web true: loads the address.
void WebViewLoad(GtkWidget* view, const std::string& uri);
// The zoom as a factor (1.0 as laid out).
void WebViewSetZoom(GtkWidget* view, double zoom);

}  // namespace platform
