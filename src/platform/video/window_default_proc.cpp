// What DefWindowProcA does for the game's windows: closing, minimising and restoring
// through system commands, and opening the menu bar from a click on it, from Alt tapped
// alone, from F10 or from Alt with an item's mnemonic.
#include "platform/key_state.h"
#include "platform/menu/menu_loop.h"
#include "platform/video/window.h"
#include "platform/video/window_native.h"

namespace platform {

// Supplies the default answers to window messages. Mouse and key input is first turned into
// WM_SYSCOMMAND and sent back to the window, so its own procedure can see or refuse the command
// before the default case acts on it. Closing takes one step more: SC_CLOSE sends WM_CLOSE, which
// destroys the window. Messages not handled here return 0.
LRESULT WindowDefaultProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTMENU) SendMessageA(window, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
      return 0;
    case WM_SYSKEYDOWN: {
      auto vk = static_cast<UINT>(wParam);
      // Bit 29 of lParam says that Alt was down with the key, which tells F10 alone from Alt+F10.
      bool alt = (lParam & (LPARAM{1} << 29)) != 0;
      bool plain = !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000);
      if (vk == VK_F10 && !alt && plain) {
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      } else if (vk == VK_F4 && alt) {
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (alt && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
        // Alt now serves a mnemonic, so the tap is forgotten before its release arrives at
        // WM_SYSKEYUP.
        ForgetAltTap();
        // Setting bit 0x20 lowers a letter, 'F' (0x46) to 'f' (0x66), and leaves digits (0x30 to
        // 0x39) as they are. The result is never 0, which SC_KEYMENU takes as no key.
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(vk | 0x20));
      }
      return 0;
    }
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && TakeAltTappedAlone()) SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          if (!SystemCommandGreyed(window, SC_CLOSE)) SendMessageA(window, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        case SC_MOUSEMENU: {
          int item = MenuBarItemAt(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          if (item >= 0) RunMenuBarLoop(window, item, true);
          break;
        }
        case SC_KEYMENU:
          if (lParam == 0) {
            RunMenuBarLoop(window, 0, false);
          } else {
            int item = MenuBarItemForKey(window, static_cast<char32_t>(lParam));
            if (item >= 0) RunMenuBarLoop(window, item, true);
          }
          break;
        default: break;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace platform
