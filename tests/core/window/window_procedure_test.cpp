/*
 * Sends messages to the framed main window and checks what they do to the frame state, the
 * recording host and the message queue. SendMessageA runs the window procedure before it returns,
 * so the result can be tested on the next line. Messages that the procedure posts in turn wait
 * until Drain dispatches them or Posted takes them off. Many tests lead one window through a chain
 * of states, so their steps cannot be reordered freely.
 */
#include "core/menu_resources.h"
#include "core/process.h"
#include "core/registry.h"
#include "core/shared_queries.h"
#include "core/window_procedure.h"
#include "platform/dialogs/message_box.h"
#include "window_fixture.h"

namespace {

class WindowProcedureTest : public WindowFixture {
 protected:
  // Takes every posted message off the queue; true when one of them was `message`.
  bool Posted(UINT message) {
    // The messages are removed without being dispatched, so a posted WM_APP_CLOSE_NOW can be
    // detected while the window stays open. The loop does not stop at a match; a second call
    // therefore sees only newer messages.
    bool seen = false;
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE)) seen |= msg.message == message;
    return seen;
  }
};

// A value that is absent reads as 0, the same as one stored as 0.
std::int32_t StoredSafetyPause() {
  std::int32_t v = -1;
  return ReadRegistryValue("main", "SafetyPause", &v, 4) ? v : 0;
}

TEST_F(WindowProcedureTest, DeactivationPausesAsPauseInactiveSays) {
  HWND w = OpenFramedWindow();
  struct Case {
    int pause_inactive;
    bool minimised;
    bool paused, safety_pause;
  } cases[] = {
      {1, false, true, false},  // the usual: pause in the background
      {0, false, false, true},  // runs on in the background, marked for a crash
      {0, true, true, false},   // minimised always pauses
  };
  for (const Case& c : cases) {
    g_Settings.PauseInactive = c.pause_inactive;
    if (c.minimised) ShowWindow(w, SW_MINIMIZE);
    // wParam 0 means deactivated, 1 activated. Every row ends activated, so the next one starts
    // from a running game with the SafetyPause mark at 0.
    SendMessageA(w, WM_APP_ACTIVATION_CHANGE, 0, 0);
    EXPECT_EQ(FrameState().paused, c.paused) << c.pause_inactive << c.minimised;
    EXPECT_EQ(FrameState().window_active, !c.paused);
    EXPECT_EQ(StoredSafetyPause(), c.safety_pause ? 1 : 0);
    EXPECT_EQ(host_.calls.back(), c.paused ? "music-paused" : "music-playing");

    if (c.minimised) ShowWindow(w, SW_RESTORE);
    SendMessageA(w, WM_APP_ACTIVATION_CHANGE, 1, 0);
    EXPECT_FALSE(FrameState().paused);
    EXPECT_EQ(StoredSafetyPause(), 0);
  }
}

TEST_F(WindowProcedureTest, ActivationMessagesBecomeActivationChanges) {
  HWND w = OpenFramedWindow();
  host_.input = true;
  SendMessageA(w, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_TRUE(FrameState().paused);
  EXPECT_TRUE(host_.Called("unacquire-all"));
  host_.calls.clear();
  // A restored size counts as activation too. The exact list fixes the order: music first, then
  // input is acquired, then polled.
  SendMessageA(w, WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_FALSE(FrameState().paused);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"music-playing", "acquire", "poll"}));

  // A disguise keeps the game paused through activation.
  TDISGUISE disguise;
  // Points at a local object, so it is set back to null below.
  host_.disguise = &disguise;
  SendMessageA(w, WM_ACTIVATEAPP, FALSE, 0);
  SendMessageA(w, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(FrameState().paused);
  host_.disguise = nullptr;

  // Without a device nothing changes.
  host_.device = false;
  // Cleared by hand because the disguise step left the game paused. Only from false can the
  // ignored deactivation be told from one that paused it.
  FrameState().paused = false;
  SendMessageA(w, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(FrameState().paused);
}

TEST_F(WindowProcedureTest, TheMainWindowIsActiveAsActivationMessagesSay) {
  EXPECT_FALSE(IsMainWindowActive());  // no window yet
  HWND w = OpenFramedWindow();
  EXPECT_TRUE(IsMainWindowActive());   // shown on creation
  // The states alternate, so each step has to change the answer. WA_ACTIVE and WA_CLICKACTIVE both
  // count as active.
  struct Step {
    WPARAM state;
    bool active;
  } steps[] = {{WA_INACTIVE, false}, {WA_ACTIVE, true}, {WA_INACTIVE, false}, {WA_CLICKACTIVE, true}};
  for (const Step& s : steps) {
    SendMessageA(w, WM_ACTIVATE, s.state, 0);
    EXPECT_EQ(IsMainWindowActive(), s.active) << s.state;
  }
}

TEST_F(WindowProcedureTest, ClickActivationSwallowsTheNextButtonPress) {
  HWND w = OpenFramedWindow();
  // Constructing a CProcess is enough to receive window messages; the probe is not handed to
  // anything. It is given up with Release, not delete.
  struct Probe : CProcess {
    Probe() : CProcess("Script") {}
    LRESULT OnWindowMessage(HWND, UINT m, WPARAM, LPARAM) override {
      if (m == WM_LBUTTONDOWN) ++presses;
      return 1;
    }
    int presses = 0;
  };
  auto* probe = new Probe;
  // The click that brings the window to the front should not also act in the game, so one press is
  // dropped after it and the second gets through.
  SendMessageA(w, WM_ACTIVATE, WA_CLICKACTIVE, 0);
  SendMessageA(w, WM_LBUTTONDOWN, 1, 0);
  EXPECT_EQ(probe->presses, 0);
  SendMessageA(w, WM_LBUTTONDOWN, 1, 0);
  EXPECT_EQ(probe->presses, 1);
  probe->Release();
}

TEST_F(WindowProcedureTest, PauseAndSpaceKeysStepOneFrame) {
  HWND w = OpenFramedWindow();
  SendMessageA(w, WM_KEYDOWN, VK_PAUSE, 0);
  EXPECT_TRUE(FrameState().paused);
  // Space while paused lets the game go and asks for one step. No frame runs in this test, so the
  // request stays set until the next Pause key withdraws it and pauses again.
  SendMessageA(w, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(FrameState().paused);
  EXPECT_TRUE(FrameState().step_request);
  SendMessageA(w, WM_KEYDOWN, VK_PAUSE, 0);
  EXPECT_FALSE(FrameState().step_request);
  EXPECT_TRUE(FrameState().paused);
  SendMessageA(w, WM_KEYDOWN, VK_PAUSE, 0);
  EXPECT_FALSE(FrameState().paused);
  SendMessageA(w, WM_KEYDOWN, VK_SPACE, 0);  // not paused: an ordinary key
  EXPECT_FALSE(FrameState().step_request);
}

TEST_F(WindowProcedureTest, PrintScreenTakesAShotAndWithShiftDumpsTheState) {
  HWND w = OpenFramedWindow();
  struct Case {
    UINT modifier;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"se005", "screenshot"}},
      {VK_CONTROL, {"se005", "screenshot"}},
      {VK_SHIFT, {"state-dump"}},
  };
  for (const Case& c : cases) {
    // The queue and key state are cleared so that a modifier from the previous row does not still
    // count as held.
    Drain();
    platform::ResetKeyState();
    if (c.modifier) PostMessageA(w, WM_KEYDOWN, c.modifier, 0);
    // Windows reports Print Screen only on release, hence WM_KEYUP. The messages are posted so
    // that the modifier goes through the queue ahead of it.
    PostMessageA(w, WM_KEYUP, VK_SNAPSHOT, 0);
    host_.calls.clear();
    Drain();
    EXPECT_EQ(host_.calls, c.calls) << c.modifier;
  }
}

TEST_F(WindowProcedureTest, TypedTextMatchesItsEndIgnoringCase) {
  HWND w = OpenFramedWindow();
  // The cast keeps a character above 127 from being sign-extended into wParam.
  for (char c : std::string("xyzabc")) SendMessageA(w, WM_CHAR, static_cast<unsigned char>(c), 0);
  // A failed check leaves the text in place: after two misses "ABC" still matches the end of
  // "xyzabc".
  EXPECT_FALSE(CheckTypedText("ABD"));
  EXPECT_FALSE(CheckTypedText("xxyzabc"));  // longer than what was typed
  EXPECT_TRUE(CheckTypedText("ABC"));
  EXPECT_FALSE(CheckTypedText("ABC"));  // cleared by the match
  for (int i = 0; i < 100; ++i) SendMessageA(w, WM_CHAR, 'a' + i % 26, 0);
  // The text is capped at 79 characters and loses its oldest ones, so after 100 letters the end is
  // still "uv".
  EXPECT_EQ(WindowProcState().typed_text.size(), 79u);
  EXPECT_TRUE(CheckTypedText("uv"));  // 99 % 26 = 21: the newest letter is 'v'
  // The match emptied the text, so something must be typed before a null argument can be seen to
  // clear it.
  SendMessageA(w, WM_CHAR, 'q', 0);
  EXPECT_FALSE(CheckTypedText(nullptr));
  EXPECT_TRUE(WindowProcState().typed_text.empty());
}

TEST_F(WindowProcedureTest, CloseAsksTheDisguiseThenTheQuitQuestion) {
  HWND w = OpenFramedWindow();
  // Closing only asks the host to quit; the window stays until the question is answered.
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(host_.calls.back(), "request-quit");
  EXPECT_TRUE(IsWindow(w));

  struct Disguise : TDISGUISE {
    int answer = 1;
    int CloseQuery() override { return answer; }
  } disguise;
  host_.disguise = &disguise;
  host_.calls.clear();
  SendMessageA(w, WM_CLOSE, 0, 0);  // 1: ignored
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_TRUE(IsWindow(w));
  disguise.answer = 0;  // close at once
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(g_quitting);
  host_.disguise = nullptr;
  MSG msg;
  // GetMessageA returns false for WM_QUIT, so closing the window must have posted one.
  EXPECT_FALSE(GetMessageA(&msg));  // the loop ends
}

TEST_F(WindowProcedureTest, PrivateMessagesShowBoxesAndFixTheFramedSize) {
  HWND w = OpenFramedWindow();
  std::vector<std::string> captions;
  // Answers every box with OK in place of a user. The lambda refers to captions, a local, so the
  // previous answerer is put back below.
  auto previous = platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    captions.push_back(r.caption);
    EXPECT_TRUE(FrameState().dialog_mode);
    return IDOK;
  });
  // The last field is the answer that ends the program. The box returns IDOK, so this record with
  // IDCANCEL leaves the window open, and the next one with IDOK posts the close message.
  auto* record = new MessageBoxRecord{w, "text", "caption", MB_OKCANCEL, IDCANCEL};
  SendMessageA(w, WM_APP_SHOW_MESSAGE_BOX, 0, reinterpret_cast<LPARAM>(record));
  EXPECT_EQ(captions, std::vector<std::string>{"caption"});
  EXPECT_TRUE(IsWindow(w));
  Drain();
  record = new MessageBoxRecord{w, "text", "quit?", MB_OKCANCEL, IDOK};
  SendMessageA(w, WM_APP_SHOW_MESSAGE_BOX, 0, reinterpret_cast<LPARAM>(record));
  EXPECT_TRUE(Posted(WM_APP_CLOSE_NOW));
  platform::SetMessageBoxAnswerer(previous);

  host_.failure_answer = IDYES;
  SendMessageA(w, WM_APP_SCREEN_MODE_FAILURE, 0, 0);
  EXPECT_EQ(host_.calls.back(), "mode-failure window");
  EXPECT_FALSE(Posted(WM_APP_CLOSE_NOW));
  host_.failure_answer = IDNO;
  // lParam tells which mode failed: 0 the window, 1 full screen.
  SendMessageA(w, WM_APP_SCREEN_MODE_FAILURE, 0, 1);
  EXPECT_EQ(host_.calls.back(), "mode-failure full");
  EXPECT_TRUE(Posted(WM_APP_CLOSE_NOW));

  // The wrong size is forced first. The fix restores a 1024 x 576 picture, with the menu bar's
  // height added on top.
  SetWindowPos(w, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  SendMessageA(w, WM_APP_FIX_FRAMED_SIZE, 0, 0);
  RECT r = WindowRect();
  EXPECT_EQ(r.right - r.left, 1024);
  EXPECT_EQ(r.bottom - r.top, 576 + GetSystemMetrics(SM_CYMENU));
}

TEST_F(WindowProcedureTest, FullScreenShowsTheMenuBarWhileThePointerIsOnTheTopRow) {
  HWND w = OpenFramedWindow();
  ASSERT_TRUE(ChangeScreenMode(1));
  ASSERT_FALSE(FrameState().paused);
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(300, 5));
  EXPECT_EQ(GetMenu(w), nullptr);
  SendMessageA(w, WM_MOUSEMOVE, 0x0001, MAKELPARAM(300, 0));  // a button held: not yet
  EXPECT_EQ(GetMenu(w), nullptr);
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(300, 0));
  EXPECT_EQ(GetMenu(w), g_mainMenu);
  EXPECT_TRUE(FrameState().paused);
  EXPECT_TRUE(FrameState().dialog_mode);
  RECT client{};
  GetClientRect(w, &client);
  EXPECT_EQ(client.top, 0);  // over the picture, not above it

  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
  EXPECT_EQ(GetMenu(w), nullptr);
  EXPECT_FALSE(FrameState().paused);
  EXPECT_FALSE(FrameState().dialog_mode);

  // Leaving full screen with the bar shown takes it away first.
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
  ASSERT_TRUE(FrameState().dialog_mode);
  ASSERT_TRUE(ChangeScreenMode(0));
  EXPECT_FALSE(FrameState().dialog_mode);
  EXPECT_EQ(GetMenu(w), g_mainMenu);
  // Each entry into dialog mode needs one matching exit; a depth above 0 would mean the bar was
  // shown without being taken away.
  EXPECT_EQ(FrameState().dialog_depth, 0);
}

TEST_F(WindowProcedureTest, SystemCommandsAreBlockedOutsideTheFramedWindow) {
  HWND w = OpenFramedWindow();
  // The screen saver is refused even in the framed window.
  EXPECT_EQ(SendMessageA(w, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w));
  // Restored first, so that IsIconic can show the full-screen request being ignored.
  ShowWindow(w, SW_RESTORE);
  ASSERT_TRUE(ChangeScreenMode(1));
  SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsIconic(w));
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);  // still reaches the close question
  EXPECT_EQ(host_.calls.back(), "request-quit");
}

}  // namespace
