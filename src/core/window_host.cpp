/*
 * Chooses which host answers the window code and defines the answers of a host with nothing behind
 * it. A host set through SetWindowHost wins over the engine's, and a plain WindowHost serves when
 * neither is set. Callers therefore get a usable reference without a null check, and a derived
 * host needs to override only what it really offers.
 */
#include "core/window_host.h"

#include "platform/result_codes.h"

namespace {
// Neither pointer owns its host: whoever installs one must keep it alive until it is replaced or
// set to null.
WindowHost* g_host = nullptr;
WindowHost* g_engineHost = nullptr;
}  // namespace

// The choice is made anew at each call, so a reference kept across SetWindowHost still names the
// earlier host.
WindowHost& GetWindowHost() {
  static WindowHost nothing;
  if (g_host) return *g_host;
  return g_engineHost ? *g_engineHost : nothing;
}

void SetWindowHost(WindowHost* host) { g_host = host; }
void SetEngineWindowHost(WindowHost* host) { g_engineHost = host; }

// The host that has nothing: no device, no input, no movie, nothing open or allowed.
bool WindowHost::HasDevice() { return false; }
bool WindowHost::CanRenderWindowed() { return true; }
// A failure code rather than S_OK, so that a missing device does not pass for a working one.
HRESULT WindowHost::TestCooperativeLevel() { return D3DERR_INVALIDCALL; }
HRESULT WindowHost::ResetDevice(const D3DPRESENT_PARAMETERS&) { return D3DERR_INVALIDCALL; }

bool WindowHost::InputDevicesExist() { return false; }
// The window procedure calls this after a menu closes without asking InputDevicesExist first, so
// it has to do nothing when there are no devices.
void WindowHost::PollInput() {}
void WindowHost::SetInputAcquire(bool) {}
void WindowHost::UnacquireInput() {}
void WindowHost::StartReacquireTimer() {}
LRESULT WindowHost::OnRawInput(WPARAM, LPARAM) { return 0; }

bool WindowHost::MoviePlaying() { return false; }
void WindowHost::CloseMovie() {}
void WindowHost::HandleMovieEvents(HWND) {}
void WindowHost::RepaintMovie(HWND) {}

void WindowHost::ObserveMessage(HWND, UINT, WPARAM, LPARAM) {}

bool WindowHost::HardwareCursor() { return false; }
bool WindowHost::CursorImageApplies() { return false; }
void WindowHost::ShowDeviceCursor(bool) {}
void WindowHost::MoveDeviceCursor(POINT) {}

void WindowHost::PlaySoundEffect(const char*) {}
void WindowHost::PauseMusic(bool) {}

bool WindowHost::TakeScreenshot(std::string*) { return false; }

bool WindowHost::AddOnPresent() { return false; }
std::string WindowHost::ScreenshotFolder() { return {}; }
std::string WindowHost::ManualPath() { return {}; }
bool WindowHost::MakeFolder(const std::string&) { return false; }
void WindowHost::Open(const std::string&) {}

void WindowHost::ToggleSkipMode() {}
void WindowHost::ToggleAutoMode() {}
bool WindowHost::OpenBacklog() { return false; }
bool WindowHost::CanToggleSkipMode() { return false; }
bool WindowHost::CanToggleAutoMode() { return false; }
bool WindowHost::CanOpenBacklog() { return false; }
bool WindowHost::SkipModeOn() { return false; }
bool WindowHost::AutoModeOn() { return false; }
bool WindowHost::SystemMenuAllowed() { return false; }
bool WindowHost::SystemFlag(int) { return false; }
bool WindowHost::QuickSaveExists() { return false; }
void WindowHost::UpdateSaveSlotMenu(HMENU) {}
void WindowHost::WriteStateDump() {}

bool WindowHost::ExecuteSlotCommand(int, int, int) { return false; }
void WindowHost::ReturnToTitle() {}
// With this host WM_CLOSE ends here and the window stays open; WM_APP_CLOSE_NOW still destroys it.
void WindowHost::RequestQuit() {}
bool WindowHost::IsSaveLoadMenuOpen() { return false; }
bool WindowHost::IsMessageBoxOpen() { return false; }
bool WindowHost::IsEndMessageBoxOpen() { return false; }
bool WindowHost::CanOpenSystemMenu() { return false; }
bool WindowHost::ToggleSystemMenu() { return false; }
TDISGUISE* WindowHost::ActiveDisguise() { return nullptr; }
TDISGUISE* WindowHost::LastDisguise() { return nullptr; }
bool WindowHost::ToggleDisguise() { return false; }
void WindowHost::ShowConfigDialog(int) {}
void WindowHost::ApplyDisplayFormatSettings() {}
void WindowHost::ShowVersionDialog(HWND) {}
// The window procedure takes IDNO as a wish to quit and posts WM_APP_CLOSE_NOW.
int WindowHost::ShowScreenModeFailureDialog(HWND, bool) { return IDNO; }
void WindowHost::ShowScreenshotPostDialog(HWND, const std::string&) {}
void WindowHost::SendSupportMail(HWND) {}
