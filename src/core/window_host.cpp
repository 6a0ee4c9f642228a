#include "core/window_host.h"

#include "core/audio/music.h"
#include "core/audio/sound_cache.h"
#include "core/cursor.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/input/di_application.h"
#include "core/input/input_services.h"
#include "core/movie/ds_movie9.h"
#include "core/screenshot.h"
#include "frontend/crash_notice.h"
#include "frontend/disguise.h"
#include "frontend/front_end_dialogs.h"
#include "frontend/system_menu.h"
#include "platform/files/disk_path.h"
#include "platform/file_ops.h"
#include "platform/result_codes.h"
#include "platform/shell/shell_execute.h"
#include "scenario/save_slots.h"
#include "scenario/scenario_modes.h"
#include "scenario/system_flags.h"

namespace {
WindowHost* g_host = nullptr;
}

WindowHost& GetWindowHost() {
  static WindowHost engine;
  return g_host ? *g_host : engine;
}

void SetWindowHost(WindowHost* host) { g_host = host; }

bool WindowHost::HasDevice() { return g_d3dApp && g_d3dApp->HasDevice(); }
bool WindowHost::CanRenderWindowed() { return !g_d3dApp || (g_d3dApp->capabilityFlags & 2) != 0; }
HRESULT WindowHost::TestCooperativeLevel() { return g_d3dApp ? g_d3dApp->TestCooperativeLevel() : D3DERR_INVALIDCALL; }
HRESULT WindowHost::ResetDevice(const D3DPRESENT_PARAMETERS& params) {
  return g_d3dApp ? g_d3dApp->Reset(&params) : D3DERR_INVALIDCALL;
}

bool WindowHost::InputDevicesExist() { return g_diApp != nullptr; }
void WindowHost::PollInput() { ::PollInput(); }
void WindowHost::SetInputAcquire(bool acquire) {
  if (g_diApp) g_diApp->SetAcquire(kInputKeyboard | kInputMouse | kInputPad, acquire);
}
void WindowHost::UnacquireInput() {
  if (g_diApp) g_diApp->SetAcquire(kInputKeyboard | kInputPad, false);
}
void WindowHost::StartReacquireTimer() { ::StartReacquireTimer(); }
LRESULT WindowHost::OnRawInput(WPARAM, LPARAM lParam) { return g_diApp ? g_diApp->OnRawInput(lParam) : 0; }

bool WindowHost::MoviePlaying() { return IsMoviePlaying(); }
void WindowHost::CloseMovie() { ::CloseMovie(); }
void WindowHost::HandleMovieEvents(HWND window) { HandleMovieEventMessage(window); }
void WindowHost::RepaintMovie(HWND window) {
  if (g_movie) g_movie->Repaint(window);
}

void WindowHost::ObserveMessage(HWND, UINT, WPARAM, LPARAM) {}

bool WindowHost::HardwareCursor() { return HardwareCursorEnabled(); }
bool WindowHost::CursorImageApplies() { return ::CursorImageApplies(); }
void WindowHost::ShowDeviceCursor(bool show) { ::ShowDeviceCursor(show, true); }
void WindowHost::MoveDeviceCursor(POINT screen) {
  if (g_d3dApp && g_d3dApp->device) g_d3dApp->device->SetCursorPosition(screen.x, screen.y, D3DCURSOR_IMMEDIATE_UPDATE);
}

void WindowHost::PlaySoundEffect(const char* name) { velmora::sound::play(name, 1.0f, 0.0f); }
void WindowHost::PauseMusic(bool paused) { ::PauseMusic(paused ? 1 : 0); }

bool WindowHost::TakeScreenshot(std::string* path) {
  char name[kResourcePathSize] = "";
  if (!::TakeScreenshot(name, sizeof name)) return false;
  if (path) *path = name;
  return true;
}

bool WindowHost::AddOnPresent() { return LocateFile(GetResourcePath(0, "append.pak"), nullptr, nullptr); }
std::string WindowHost::ScreenshotFolder() { return GetResourcePath(5, "ss"); }
std::string WindowHost::ManualPath() { return GetResourcePath(4, "manual.pdf"); }
bool WindowHost::MakeFolder(const std::string& engine_path) {
  auto native = platform::EngineToNative(engine_path);
  return native && platform::MakeFolders(*native);
}
void WindowHost::Open(const std::string& target) { ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, 1); }

void WindowHost::ToggleSkipMode() { ::ToggleSkipMode(); }
void WindowHost::ToggleAutoMode() { ::ToggleAutoMode(); }
bool WindowHost::OpenBacklog() { return ::OpenBacklog(); }
bool WindowHost::CanToggleSkipMode() { return ::CanToggleSkipMode(); }
bool WindowHost::CanToggleAutoMode() { return ::CanToggleAutoMode(); }
bool WindowHost::CanOpenBacklog() { return ::CanOpenBacklog(); }
bool WindowHost::SkipModeOn() { return SkipModeFlag != 0; }
bool WindowHost::AutoModeOn() { return AutoModeFlag != 0; }
bool WindowHost::SystemMenuAllowed() { return ::SystemMenuAllowed != 0; }
bool WindowHost::SystemFlag(int number) { return GetSystemFlag(number); }
bool WindowHost::QuickSaveExists() {
  ReadSaveSlotHeaders();
  return g_quickSaveExists != 0;
}
void WindowHost::UpdateSaveSlotMenu(HMENU popup) { ::UpdateSaveSlotMenu(popup); }
void WindowHost::WriteStateDump() { ::WriteStateDump(); }

bool WindowHost::ExecuteSlotCommand(int command, int mode, int flag) { return ::ExecuteSlotCommand(command, mode, flag); }
void WindowHost::ReturnToTitle() { ::ReturnToTitle(); }
void WindowHost::RequestQuit() { ::RequestQuit(); }
bool WindowHost::IsSaveLoadMenuOpen() { return ::IsSaveLoadMenuOpen(); }
bool WindowHost::IsMessageBoxOpen() { return ::IsMessageBoxOpen(); }
bool WindowHost::IsEndMessageBoxOpen() { return ::IsEndMessageBoxOpen(); }
bool WindowHost::CanOpenSystemMenu() { return ::CanOpenSystemMenu(); }
bool WindowHost::ToggleSystemMenu() { return ::ToggleSystemMenu(); }
TDISGUISE* WindowHost::ActiveDisguise() { return g_activeDisguise; }
TDISGUISE* WindowHost::LastDisguise() { return g_lastDisguise; }
bool WindowHost::ToggleDisguise() { return ::ToggleDisguise(); }
void WindowHost::ShowConfigDialog(int command) { ::ShowConfigDialog(command); }
void WindowHost::ApplyDisplayFormatSettings() { ::ApplyDisplayFormatSettings(); }
void WindowHost::ShowVersionDialog(HWND owner) { ::ShowVersionDialog(owner); }
int WindowHost::ShowScreenModeFailureDialog(HWND owner, bool fullscreen) {
  return ::ShowScreenModeFailureDialog(owner, fullscreen);
}
void WindowHost::ShowScreenshotPostDialog(HWND owner, const std::string& path) {
  ::ShowScreenshotPostDialog(owner, path.c_str());
}
void WindowHost::SendSupportMail(HWND owner) { ::SendSupportMail(owner); }
