/*
 * Feeds key messages through the message queue and checks which commands the accelerator tables
 * send and how the key state follows the queue. Press posts modifiers and a key to a window, takes
 * the messages back and lets the table translate them; Proc collects the resulting WM_COMMAND
 * numbers in g_commands, which Press clears before posting. The tests share the queue and the key
 * state, so they reset both before use.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/menu_resources.h"
#include "platform/accelerators.h"
#include "platform/key_state.h"
#include "platform/messages.h"

namespace {

std::vector<int> g_commands;

LRESULT Proc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND) {
    EXPECT_EQ(HIWORD(wParam), 1);  // from an accelerator
    g_commands.push_back(LOWORD(wParam));
  }
  return 0;
}

// Bit 29 of a key message's lParam is the context code, set while Alt is held.
constexpr LPARAM kAltBit = LPARAM{1} << 29;

// Presses the modifiers, then the key; returns the commands the table sent.
std::vector<int> Press(HACCEL table, std::vector<UINT> modifiers, UINT key) {
  platform::ResetMessageQueue();
  platform::ResetKeyState();
  g_commands.clear();
  HWND w = CreateMessageWindow("accel", Proc);
  bool alt = false;
  // Alt anywhere in the list turns all the presses into system key messages, so a Shift listed
  // before Alt is posted as WM_SYSKEYDOWN too.
  for (UINT m : modifiers) alt |= m == VK_MENU;
  for (UINT m : modifiers) PostMessageA(w, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, m, alt ? kAltBit : 0);
  PostMessageA(w, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? kAltBit : 0);
  // Taking a modifier's message marks it as down before the key behind it is translated.
  // TranslateAcceleratorA sends its command straight to Proc, so g_commands is filled without any
  // dispatch.
  MSG msg;
  while (PeekMessageA(&msg, PM_REMOVE)) TranslateAcceleratorA(msg.hwnd, table, &msg);
  return g_commands;
}

// Extra modifiers must block a match as surely as missing ones: F4 alone gives 41022, Alt+F4 gives
// 41003 and Shift+Alt+F4 gives nothing.
TEST(Accelerators, GameTableMapsEachKeyWithExactlyItsModifiers) {
  HACCEL table = LoadAcceleratorResource(kGameAccelerators);
  ASSERT_NE(table, nullptr);
  struct Case {
    std::vector<UINT> modifiers;
    UINT key;
    std::vector<int> commands;
  } cases[] = {
      {{}, VK_F1, {41033}},          {{}, VK_F2, {41020}},          {{}, VK_F3, {41021}},
      {{}, VK_F4, {41022}},          {{}, VK_F5, {41023}},          {{VK_MENU}, VK_F4, {41003}},
      {{}, VK_F6, {41024}},          {{}, VK_F7, {41011}},          {{}, VK_F8, {41012}},
      {{}, VK_F9, {41013}},          {{}, VK_F10, {41014}},         {{}, VK_F11, {41015}},
      {{VK_SHIFT}, 'I', {41016}},    {{VK_MENU}, VK_RETURN, {41004}},
      {{}, 'I', {}},                 {{VK_CONTROL}, 'I', {}},       {{VK_SHIFT}, VK_F1, {}},
      {{VK_CONTROL}, VK_F3, {}},     {{}, VK_RETURN, {}},           {{}, VK_F12, {}},
      {{VK_SHIFT, VK_MENU}, VK_F4, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Press(table, c.modifiers, c.key), c.commands) << c.key;
  DestroyAcceleratorTable(table);
  platform::ResetMessageQueue();
  platform::ResetKeyState();
}

TEST(Accelerators, DisguiseTableHoldsF1Only) {
  HACCEL table = LoadAcceleratorResource(kDisguiseAccelerators);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Press(table, {}, VK_F1), std::vector<int>{41033});
  for (UINT key : {VK_F2, VK_F3, VK_F4, VK_F10}) EXPECT_TRUE(Press(table, {}, key).empty()) << key;
  EXPECT_TRUE(Press(table, {VK_MENU}, VK_F4).empty());
  DestroyAcceleratorTable(table);
  // An unknown resource number yields null, not an empty table.
  EXPECT_EQ(LoadAcceleratorResource(999), nullptr);
  platform::ResetMessageQueue();
  platform::ResetKeyState();
}

TEST(Accelerators, KeyStateFollowsTheMessagesTakenFromTheQueue) {
  platform::ResetMessageQueue();
  platform::ResetKeyState();
  HWND w = CreateMessageWindow("keys", Proc);
  PostMessageA(w, WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);  // not taken yet
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  PostMessageA(w, WM_KEYUP, VK_SHIFT, 0);
  ASSERT_TRUE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);

  // Alt tapped alone, Alt with another key between, and Alt held over a close request (a
  // window manager that keeps Alt+F4 for itself sends only that) or a lost activation.
  struct Between {
    // 0 posts nothing between the two Alt messages.
    UINT message;
    WPARAM wParam;
    bool tapped;
  };
  for (const Between b : {Between{0, 0, true}, Between{WM_SYSKEYDOWN, VK_RETURN, false}, Between{WM_CLOSE, 0, false},
                          Between{WM_ACTIVATE, WA_INACTIVE, false}, Between{WM_ACTIVATE, WA_ACTIVE, true}}) {
    const bool tapped = b.tapped;
    PostMessageA(w, WM_SYSKEYDOWN, VK_MENU, kAltBit);
    if (b.message) PostMessageA(w, b.message, b.wParam, b.message == WM_SYSKEYDOWN ? kAltBit : 0);
    PostMessageA(w, WM_SYSKEYUP, VK_MENU, 0);
    // Taking the messages is enough to update the tap state; nothing is dispatched.
    while (PeekMessageA(&msg, PM_REMOVE)) {
    }
    EXPECT_EQ(platform::TakeAltTappedAlone(), tapped);
    // The first call consumed the tap, so a second one reports none.
    EXPECT_FALSE(platform::TakeAltTappedAlone());
  }
  platform::ResetMessageQueue();
}

}  // namespace
