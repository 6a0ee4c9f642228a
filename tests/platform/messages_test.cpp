/*
 * Checks the message queue, its timers and the waking of an event source from another thread. The
 * window procedure records what reaches it in g_seen, so a test can tell a queued message from a
 * delivered one. Timers read the fixture's own clock, which moves when a test adds to now, so they
 * fall due without waiting. The queue is reset before and after each test because it outlives the
 * fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/messages.h"

namespace {

std::vector<MSG> g_seen;

// Creation and destruction are left out so that the counts cover what a test sends itself. The 7
// is easy to recognise as the result of a send, and is not the -1 that refuses a window.
LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_CREATE && m != WM_DESTROY) g_seen.push_back(MSG{w, m, wp, lp, 0});
  return 7;
}

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMessageQueue();
    platform::SetTimerClock([this] { return now; });
    g_seen.clear();
    window = CreateMessageWindow("test", Proc);
  }
  void TearDown() override {
    platform::ResetMessageQueue();
    // The clock function holds this, so it must be gone before the fixture is.
    platform::SetTimerClock(nullptr);
  }
  std::uint64_t now = 1000;
  HWND window = nullptr;
};

TEST_F(MessagesTest, PostedMessagesComeInOrderAndSendIsImmediate) {
  PostMessageA(window, WM_APP_CLOSE_NOW, 1, 2);
  PostMessageA(window, WM_APP_WAIT, 3, 4);
  EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 7);
  // The two posted messages are still queued; the sent one has already run, so it takes index 0
  // and the posted ones follow at 1 and 2.
  ASSERT_EQ(g_seen.size(), 1u);
  MSG msg;
  // PM_NOREMOVE leaves the message in place, and the GetMessageA below returns the same one.
  ASSERT_TRUE(PeekMessageA(&msg, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_APP_CLOSE_NOW);
  ASSERT_TRUE(GetMessageA(&msg));
  DispatchMessageA(&msg);
  ASSERT_TRUE(GetMessageA(&msg));
  DispatchMessageA(&msg);
  EXPECT_FALSE(PeekMessageA(&msg, PM_NOREMOVE));
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[1].message, WM_APP_CLOSE_NOW);
  EXPECT_EQ(g_seen[2].wParam, 3u);
}

TEST_F(MessagesTest, TimersFireWhenDueAndReplaceOnSameId) {
  SetTimer(window, 9000, 1000);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, PM_REMOVE));
  now += 1000;
  ASSERT_TRUE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 9000u);
  EXPECT_FALSE(PeekMessageA(&msg, PM_REMOVE));  // rescheduled one interval on
  // The first timer fired at 2000 and would be due again at 3000. The replacement is due at 2050,
  // so a message at that time proves that the new interval took over.
  SetTimer(window, 9000, 50);                   // replaced
  now += 50;
  ASSERT_TRUE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_TRUE(KillTimer(window, 9000));
  now += 5000;
  EXPECT_FALSE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_FALSE(KillTimer(window, 9000));
}

TEST_F(MessagesTest, PostedBeforeTimers) {
  SetTimer(window, 1, 10);
  now += 10;
  // Posted after the timer fell due, yet delivered first.
  PostMessageA(window, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(GetMessageA(&msg));
  EXPECT_EQ(msg.message, WM_TIMER);
}

TEST_F(MessagesTest, QuitEndsGetMessageAfterPendingMessages) {
  PostMessageA(window, WM_USER, 0, 0);
  // The quit waits behind the queued message, then makes GetMessageA return false with the exit
  // code in wParam.
  PostQuitMessage(3);
  MSG msg;
  EXPECT_TRUE(GetMessageA(&msg));
  EXPECT_FALSE(GetMessageA(&msg));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessagesTest, PostFromAnotherThreadWakesABlockedGet) {
  // The post may come before or after the main thread starts to wait; the test must pass either
  // way.
  std::thread poster([&] { PostMessageA(window, WM_USER + 5, 0, 0); });
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg));
  EXPECT_EQ(msg.message, WM_USER + 5);
  poster.join();
}

// A worker (the quit-signal watcher, a loader) may post while the main thread installs or
// drops the event source (the video starting and shutting down): each post wakes through
// the source it finds whole, or none.
TEST_F(MessagesTest, PostsFromAnotherThreadWhileTheEventSourceChanges) {
  // Static, so that the wake function can use it without a capture.
  static std::atomic<int> wakes{0};
  wakes = 0;
  std::atomic<bool> done{false};
  std::thread poster([&] {
    for (int i = 0; i < 2000; ++i) PostMessageA(nullptr, WM_NULL, 0, 0);
    done = true;
  });
  while (!done) {
    platform::SetEventSource(platform::EventSource{nullptr, [] { ++wakes; }});
    platform::SetEventSource(platform::EventSource{});
  }
  poster.join();
  platform::SetEventSource(platform::EventSource{});
  // Just an upper bound: a post that finds no source wakes nothing, so the real count depends on
  // timing.
  EXPECT_LE(wakes.load(), 2000);
}

// The video shuts down while the quit-signal watcher is still waking it: dropping the source
// waits until the wake in progress has returned, so nothing reaches the native events after
// they are gone.
TEST_F(MessagesTest, DroppingTheSourceWaitsForAWakeInProgress) {
  std::atomic<bool> entered{false};
  std::atomic<bool> dropped{false};
  std::atomic<bool> woke_after_drop{false};
  platform::SetEventSource(platform::EventSource{nullptr, [&] {
    entered = true;
    // The pause holds the wake open while the main thread drops the source. If the drop returned
    // early, dropped would be set during these 200 milliseconds and the check after them would see
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (dropped) woke_after_drop = true;
  }});
  std::thread poster([] { PostMessageA(nullptr, WM_NULL, 0, 0); });
  while (!entered) std::this_thread::yield();
  platform::SetEventSource(platform::EventSource{});
  dropped = true;
  poster.join();
  EXPECT_FALSE(woke_after_drop);
  // A post after the drop wakes nothing.
  PostMessageA(nullptr, WM_NULL, 0, 0);
  EXPECT_FALSE(woke_after_drop);
}

TEST_F(MessagesTest, DestroyedWindowLosesMessagesAndTimers) {
  PostMessageA(window, WM_USER, 0, 0);
  SetTimer(window, 2, 1);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
  // Well past the timer's 1 millisecond, so a timer that had survived the window would show up
  // here.
  now += 100;
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, PM_REMOVE));
}

std::vector<UINT_PTR> g_timer_proc_ids;
void TimerProc(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) g_timer_proc_ids.push_back(id);
}

TEST_F(MessagesTest, ATimerWithItsOwnProcedureBypassesTheWindowProcedure) {
  g_timer_proc_ids.clear();
  SetTimer(window, 9000, 10, TimerProc);
  SetTimer(window, 9001, 10);
  now += 10;
  MSG msg;
  while (PeekMessageA(&msg, PM_REMOVE)) DispatchMessageA(&msg);
  // Dispatching timer 9000 calls TimerProc, while 9001, set without a procedure, reaches the
  // window's own.
  EXPECT_EQ(g_timer_proc_ids, (std::vector<UINT_PTR>{9000}));
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].wParam, 9001u);
}

LRESULT RefusingProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_CREATE ? -1 : 0; }

TEST_F(MessagesTest, AWindowRefusedAtCreationIsNotMade) {
  EXPECT_EQ(CreateMessageWindow("refused", RefusingProc), nullptr);
}

}  // namespace
