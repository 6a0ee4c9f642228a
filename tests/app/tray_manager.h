// A tray manager of the test's own on its X display, as a desktop panel without a
// status-notifier host has: it owns the display's tray selection and embeds each icon
// window that asks to dock. Runs on a thread with its own connection until it goes.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// Stands in for a desktop's system tray. The constructor loads libX11 at run time, opens a
// connection, takes the tray selection with a small window and announces it; only if each step
// succeeds does it set the ready flag and start the thread. From then on that thread alone uses
// the connection, reparenting docking icons into the window and publishing the latest one through
// an atomic. The destructor stops and joins the thread before it closes anything.
class TrayManager {
 public:
  explicit TrayManager(const std::string& display) : display_name_(display) {
    library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    // A failed step just returns: the ready flag stays false, no thread starts, and the destructor
    // skips whatever is still null.
    if (!library_ || !Bind()) return;
    display_ = open_(display_name_.c_str());
    if (!display_) return;
    // DefaultRootWindow is a macro that reads the Display structure, so it needs no entry in Bind.
    const Window root = DefaultRootWindow(display_);
    window_ = create_(display_, root, 0, 0, 64, 32, 0, 0, 0);
    map_(display_, window_);
    const Atom selection = intern_(display_, "_NET_SYSTEM_TRAY_S0", False);
    set_owner_(display_, selection, window_, CurrentTime);
    // XSetSelectionOwner does not report whether it took effect, so ownership is read back from
    // the server.
    if (get_owner_(display_, selection) != window_) return;
    // Clients that started earlier hear of the new manager.
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = intern_(display_, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(window_);
    send_(display_, root, False, StructureNotifyMask, &manager);
    flush_(display_);
    ready_ = true;
    // Started last, so the constructor's own Xlib calls are over before Run makes any on the same
    // connection.
    thread_ = std::thread([this] { Run(); });
  }
  ~TrayManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // The connection closes before the library is unloaded, because close_ points into that
    // library.
    if (display_) close_(display_);
    if (library_) dlclose(library_);
  }
  bool Ready() const { return ready_; }
  // The last icon window embedded (0: none yet).
  unsigned long Icon() const { return icon_; }

 private:
  bool Bind() {
    // The slot's own type supplies the cast, so one lambda serves every signature; the first name
    // not found ends the chain with false.
    auto bind = [this](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library_, name));
      return slot != nullptr;
    };
    return bind(open_, "XOpenDisplay") && bind(close_, "XCloseDisplay") && bind(create_, "XCreateSimpleWindow") &&
           bind(map_, "XMapWindow") && bind(intern_, "XInternAtom") && bind(set_owner_, "XSetSelectionOwner") &&
           bind(get_owner_, "XGetSelectionOwner") && bind(send_, "XSendEvent") && bind(flush_, "XFlush") &&
           bind(pending_, "XPending") && bind(next_, "XNextEvent") && bind(reparent_, "XReparentWindow");
  }
  void Run() {
    const Atom opcode = intern_(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Atom xembed = intern_(display_, "_XEMBED", False);
    while (!stop_) {
      // XNextEvent blocks on an empty queue, so the loop polls first and sees stop_ within about
      // 10 ms when idle.
      if (!pending_(display_)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      XEvent e;
      next_(display_, &e);
      // A request to dock (opcode 0) names the icon's window.
      if (e.type != ClientMessage || e.xclient.message_type != opcode || e.xclient.data.l[1] != 0) continue;
      const Window icon = static_cast<Window>(e.xclient.data.l[2]);
      reparent_(display_, icon, window_, 0, 0);
      map_(display_, icon);
      XEvent notify{};
      notify.xclient.type = ClientMessage;
      notify.xclient.window = icon;
      notify.xclient.message_type = xembed;
      notify.xclient.format = 32;
      notify.xclient.data.l[0] = CurrentTime;
      notify.xclient.data.l[1] = 0;  // embedded
      notify.xclient.data.l[3] = static_cast<long>(window_);
      send_(display_, icon, False, NoEventMask, &notify);
      flush_(display_);
      // Stored after the flush, so a caller that sees the icon knows its requests have already
      // been sent.
      icon_ = icon;
    }
  }

  std::string display_name_;
  void* library_ = nullptr;
  Display* (*open_)(const char*) = nullptr;
  int (*close_)(Display*) = nullptr;
  Window (*create_)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
  int (*map_)(Display*, Window) = nullptr;
  Atom (*intern_)(Display*, const char*, Bool) = nullptr;
  int (*set_owner_)(Display*, Atom, Window, Time) = nullptr;
  Window (*get_owner_)(Display*, Atom) = nullptr;
  Status (*send_)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*flush_)(Display*) = nullptr;
  int (*pending_)(Display*) = nullptr;
  int (*next_)(Display*, XEvent*) = nullptr;
  int (*reparent_)(Display*, Window, Window, int, int) = nullptr;
  Display* display_ = nullptr;
  Window window_ = 0;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long> icon_{0};
  std::thread thread_;
};

// What includes this must not see X11's short macro names.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
#undef Above
#undef Below
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef CurrentTime
#undef DestroyAll
