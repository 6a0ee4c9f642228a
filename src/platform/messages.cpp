/*
 * Keeps one process-wide queue of posted messages, the set of live windows and their timers, and
 * hands messages to window procedures. GetMessageA and PeekMessageA first pump the native source,
 * which may post, and then take a posted message, a pending quit or a due timer, in that order;
 * DispatchMessageA passes the result on. Posting may happen on other threads, so messages, quit
 * state and the window set are guarded by the mutex, while timers and hooks are used without it.
 * Callbacks run with the mutex released, because they may post or send themselves.
 */
#include "platform/messages.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/key_state.h"

// The handle is the heap address itself; membership in Queue::windows decides whether it may be
// dereferenced.
struct HWND__ {
  std::string name;
  WNDPROC proc = nullptr;
};

namespace {

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT interval;
  // Absolute time in milliseconds on the NowMs clock.
  std::uint64_t due;
  TIMERPROC proc;
};

struct Queue {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<MSG> messages;
  bool quit = false;
  int quit_code = 0;
  std::set<HWND> windows;
  std::vector<Timer> timers;  // main thread only
  platform::EventSource source;
  int waking = 0;  // posts calling the source's wake right now (outside the lock)
  std::condition_variable woken;
  std::function<std::uint64_t()> now_ms;
  std::function<void(HWND)> destroy_hook;
  platform::DefaultProcedure default_proc;
};

Queue& Q() {
  static Queue q;
  return q;
}

// A replaced clock moves only the timers; posted messages are stamped from TickMilliseconds.
std::uint64_t NowMs() {
  auto& q = Q();
  if (q.now_ms) return q.now_ms();
  return static_cast<std::uint64_t>(platform::QueryCounter() / 1000000);
}

// Takes the mutex, which is not recursive, so it must not be called with the lock held.
bool Alive(HWND window) {
  std::lock_guard lock(Q().mutex);
  return window && Q().windows.count(window) != 0;
}

void Pump(int timeout_ms) {
  auto& q = Q();
  if (q.source.pump) {
    q.source.pump(timeout_ms);
    return;
  }
  // Without a source there is nothing to poll, so a zero timeout returns at once; otherwise a post
  // or a quit ends the wait early.
  if (timeout_ms <= 0) return;
  std::unique_lock lock(q.mutex);
  q.posted.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                    [&] { return !q.messages.empty() || q.quit; });
}

// Takes the first posted message, or WM_QUIT once the queue is drained after
// PostQuitMessage, or a due timer. Returns false when nothing is there.
bool Take(MSG* msg, bool remove) {
  auto& q = Q();
  {
    std::lock_guard lock(q.mutex);
    if (!q.messages.empty()) {
      *msg = q.messages.front();
      if (remove) {
        q.messages.pop_front();
        // Noted only on removal, so a message that is peeked at and then taken counts once.
        platform::NoteKeyMessage(*msg);
      }
      return true;
    }
    if (q.quit) {
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, 0};
      if (remove) q.quit = false;
      return true;
    }
  }
  // Timers are looked at only when nothing is posted, and the first due one in list order wins.
  std::uint64_t now = NowMs();
  for (auto& t : q.timers) {
    if (t.due <= now) {
      *msg = MSG{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now)};
      // Counted from now, not from the missed time: with interval 50 and due 100, a take at 230
      // gives one message and the next at 280, with no burst to catch up.
      if (remove) t.due = now + std::max<UINT>(t.interval, 1);
      return true;
    }
  }
  return false;
}

// Takes the source's wake under the queue's lock, to be called after it is released. The
// source cannot be changed until every wake taken so has returned: a post from another
// thread never reaches the native event source once the main thread has dropped it (the
// video shutting down).
std::function<void()> TakeWake(Queue& q) {
  std::function<void()> wake = q.source.wake;
  if (wake) ++q.waking;
  return wake;
}

void CallWake(Queue& q, const std::function<void()>& wake) {
  if (!wake) return;
  wake();
  {
    // Lowered under the lock so that SetEventSource cannot miss the change between its test and
    // its sleep.
    std::lock_guard lock(q.mutex);
    --q.waking;
  }
  q.woken.notify_all();
}

// How long GetMessageA may sleep: with the next timer due in 30 ms it is 30, with no timers 100.
// An overdue timer gives 1, as a zero timeout would not wait.
int WaitBudgetMs() {
  auto& q = Q();
  std::uint64_t now = NowMs();
  std::uint64_t wait = 100;
  for (auto& t : q.timers) wait = std::min<std::uint64_t>(wait, t.due > now ? t.due - now : 0);
  return static_cast<int>(std::max<std::uint64_t>(wait, 1));
}

}  // namespace

HWND CreateMessageWindow(const char* name, WNDPROC proc) {
  HWND window = new HWND__{name ? name : "", proc};
  {
    std::lock_guard lock(Q().mutex);
    // Registered before WM_CREATE, since CallWindowProc ignores windows outside the set.
    Q().windows.insert(window);
  }
  if (SendMessageA(window, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

bool DestroyWindow(HWND window) {
  if (!Alive(window)) return false;
  // Sent while the window still counts as alive, or the procedure would not be reached.
  SendMessageA(window, WM_DESTROY, 0, 0);
  auto& q = Q();
  {
    std::lock_guard lock(q.mutex);
    // Leaving the set and purging the queue share one lock, so no other thread can post to this
    // window in between.
    q.windows.erase(window);
    std::erase_if(q.messages, [&](const MSG& m) { return m.hwnd == window; });
  }
  std::erase_if(q.timers, [&](const Timer& t) { return t.window == window; });
  // The hook runs before the delete, so the handle it gets still points to valid memory.
  if (q.destroy_hook) q.destroy_hook(window);
  delete window;
  return true;
}

bool IsWindow(HWND window) { return Alive(window); }

WNDPROC SetWindowProc(HWND window, WNDPROC proc) {
  if (!Alive(window)) return nullptr;
  return std::exchange(window->proc, proc);
}

LRESULT CallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Alive(window) || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An installed default takes over every message, WM_CLOSE included.
  if (auto& proc = Q().default_proc) return proc(window, message, wParam, lParam);
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& q = Q();
  std::function<void()> wake;
  {
    std::lock_guard lock(q.mutex);
    // A null window is accepted; such a message can be read from the queue, but DispatchMessageA
    // drops it.
    if (window && q.windows.count(window) == 0) return FALSE;
    q.messages.push_back(MSG{window, message, wParam, lParam, platform::TickMilliseconds()});
    wake = TakeWake(q);
  }
  // Two sleepers are possible: the condition variable serves a Pump without a source, the wake one
  // inside the source.
  q.posted.notify_one();
  CallWake(q, wake);
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(window, message, wParam, lParam);
}

// Quit is a flag and not a queued message, so even messages posted after this call are delivered
// before WM_QUIT. A second call before then replaces the exit code.
void PostQuitMessage(int exit_code) {
  auto& q = Q();
  std::function<void()> wake;
  {
    std::lock_guard lock(q.mutex);
    q.quit = true;
    q.quit_code = exit_code;
    wake = TakeWake(q);
  }
  q.posted.notify_one();
  CallWake(q, wake);
}

BOOL GetMessageA(MSG* msg) {
  for (;;) {
    // Native events are brought in first, so they go ahead of due timers.
    Pump(0);
    if (Take(msg, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    Pump(WaitBudgetMs());
  }
}

// Returns TRUE for WM_QUIT too, unlike GetMessageA, so the caller must check the message itself.
BOOL PeekMessageA(MSG* msg, UINT remove) {
  Pump(0);
  return Take(msg, remove & PM_REMOVE) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // The window may have been destroyed after the timer message was taken.
    if (!IsWindow(msg->hwnd)) return 0;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  return CallWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc) {
  if (!Alive(window)) return 0;
  auto& timers = Q().timers;
  std::uint64_t due = NowMs() + std::max<UINT>(milliseconds, 1);
  // Setting a live timer again restarts its countdown in place, so a window and id pair has one
  // entry.
  for (auto& t : timers) {
    if (t.window == window && t.id == id) {
      t.interval = milliseconds;
      t.due = due;
      t.proc = proc;
      return id ? id : 1;
    }
  }
  timers.push_back(Timer{window, id, milliseconds, due, proc});
  return id ? id : 1;
}

// WM_TIMER is made in Take and never queued by SetTimer, so removing the entry leaves no message
// behind in the queue.
BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = Q().timers;
  auto n = std::erase_if(timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  return n ? TRUE : FALSE;
}

namespace platform {

// Other threads post and wake while the main thread sets the source: it changes under the
// queue's lock once no post is still waking through the old one, and a post wakes through
// the copy it took there.
void SetEventSource(EventSource source) {
  auto& q = Q();
  // Declared outside the locked block so that the old source's functions are destroyed after the
  // mutex is released.
  EventSource old;
  {
    std::unique_lock lock(q.mutex);
    // Waiting releases the mutex, which CallWake needs to lower the count. Calling this from
    // inside a wake would wait forever, as that wake is still counted.
    q.woken.wait(lock, [&] { return q.waking == 0; });
    old = std::exchange(q.source, std::move(source));
  }
}

void SetWindowDestroyHook(std::function<void(HWND)> hook) { Q().destroy_hook = std::move(hook); }

void SetDefaultProcedure(DefaultProcedure proc) { Q().default_proc = std::move(proc); }

void SetTimerClock(std::function<std::uint64_t()> now_ms) { Q().now_ms = std::move(now_ms); }

// Windows are freed without WM_DESTROY or the destroy hook; the source, clock, hook and default
// procedure stay set.
void ResetMessageQueue() {
  auto& q = Q();
  std::vector<HWND> windows;
  {
    std::lock_guard lock(q.mutex);
    windows.assign(q.windows.begin(), q.windows.end());
    q.windows.clear();
    q.messages.clear();
    q.quit = false;
  }
  q.timers.clear();
  for (HWND w : windows) delete w;
}

}  // namespace platform
