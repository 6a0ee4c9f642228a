/*
 * Answers a window's questions and carries out its requests by forwarding them to the engine's
 * graphics, input, sound, movie, cursor, menu, save and dialog code. One shared host object is
 * handed out, and its methods work mainly on engine globals such as g_d3dApp, g_diApp, g_movie and
 * g_directSound. Methods that use those four pointers test them first, so a call made while a
 * subsystem is absent does nothing or returns a fixed answer. Most other methods pass straight
 * through to a global function.
 */
#include "app/engine_window_host.h"

#include "core/audio/direct_sound.h"
#include "core/audio/music.h"
#include "core/cursor.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/input/di_application.h"
#include "core/input/input_services.h"
#include "core/movie/ds_movie9.h"
#include "core/screenshot.h"
#include "core/settings.h"
#include "graphics/d3d_application.h"
#include "frontend/crash_notice.h"
#include "frontend/dialogs/config_dialog.h"
#include "frontend/disguise.h"
#include "frontend/front_end_dialogs.h"
#include "frontend/online/screenshot_post_dialog.h"
#include "frontend/system_menu.h"
#include "menu2/select_menu.h"
#include "platform/files/disk_path.h"
#include "platform/file_ops.h"
#include "platform/result_codes.h"
#include "platform/shell/shell_execute.h"
#include "scenario/save_slots.h"
#include "scenario/scenario_modes.h"
#include "scenario/system_flags.h"

// SystemFlag() passes its number to GetSystemFlag() without translating it, so a kMenuFlag value
// only reads the right flag while it equals its kSystemFlag twin. A change to one side alone stops
// the build here.
static_assert(kMenuFlagLoadAllowed == kSystemFlagLoadAllowed && kMenuFlagSaveAllowed == kSystemFlagSaveAllowed &&
              kMenuFlagTitleAllowed == kSystemFlagTitleAllowed &&
              kMenuFlagScreenshotPosting == kSystemFlagScreenshotPosting);

// The host is constructed on the first call, and later calls return the same object.
EngineWindowHost& GetEngineWindowHost() {
  static EngineWindowHost host;
  return host;
}

bool EngineWindowHost::HasDevice() { return g_d3dApp && g_d3dApp->HasDevice(); }
// Without a graphics object the answer is yes. Otherwise the bit with value 2 decides: flags of 3
// give true, flags of 1 give false.
bool EngineWindowHost::CanRenderWindowed() { return !g_d3dApp || (g_d3dApp->capabilityFlags & 2) != 0; }
// With no graphics object the result is a failure code distinct from D3DERR_DEVICELOST and
// D3DERR_DEVICENOTRESET, so a caller can tell a missing object from a lost device.
HRESULT EngineWindowHost::TestCooperativeLevel() { return g_d3dApp ? g_d3dApp->TestCooperativeLevel() : D3DERR_INVALIDCALL; }
HRESULT EngineWindowHost::ResetDevice(const D3DPRESENT_PARAMETERS& params) {
  return g_d3dApp ? g_d3dApp->Reset(&params) : D3DERR_INVALIDCALL;
}

bool EngineWindowHost::InputDevicesExist() { return g_diApp != nullptr; }
// The leading :: is essential here and in the similar forwarders below: without it the name would
// resolve to this member, which would call itself without end.
void EngineWindowHost::PollInput() { ::PollInput(); }
void EngineWindowHost::SetInputAcquire(bool acquire) {
  if (g_diApp) g_diApp->SetAcquire(kInputKeyboard | kInputMouse | kInputPad, acquire);
}
// The mouse is left out, unlike in SetInputAcquire(), so its acquisition is unchanged by this
// call.
void EngineWindowHost::UnacquireInput() {
  if (g_diApp) g_diApp->SetAcquire(kInputKeyboard | kInputPad, false);
}
void EngineWindowHost::StartReacquireTimer() { ::StartReacquireTimer(); }
LRESULT EngineWindowHost::OnRawInput(WPARAM, LPARAM lParam) { return g_diApp ? g_diApp->OnRawInput(lParam) : 0; }

bool EngineWindowHost::MoviePlaying() { return IsMoviePlaying(); }
void EngineWindowHost::CloseMovie() { ::CloseMovie(); }
void EngineWindowHost::HandleMovieEvents(HWND window) { HandleMovieEventMessage(window); }
void EngineWindowHost::RepaintMovie(HWND window) {
  if (g_movie) g_movie->Repaint(window);
}

// Only the message number is passed on, and nothing is returned, so an observer cannot consume the
// message.
void EngineWindowHost::ObserveMessage(HWND, UINT message, WPARAM, LPARAM) {
  CSelectMenu::OnWindowMessage(message);
}

bool EngineWindowHost::HardwareCursor() { return HardwareCursorEnabled(); }
bool EngineWindowHost::CursorImageApplies() { return ::CursorImageApplies(); }
void EngineWindowHost::ShowDeviceCursor(bool show) { ::ShowDeviceCursor(show, true); }
// The device is tested separately because the graphics object can exist without one.
void EngineWindowHost::MoveDeviceCursor(POINT screen) {
  if (g_d3dApp && g_d3dApp->device) g_d3dApp->device->SetCursorPosition(screen.x, screen.y, D3DCURSOR_IMMEDIATE_UPDATE);
}

// The one-shot sequence: a sound decoded from "sound\NAME" with volume control, at the
// sound-effect level, deleted when it ends; a missing file is logged by the decoding step.
void EngineWindowHost::PlaySoundEffect(const char* name) {
  if (!g_directSound || !name || !*name) return;
  const char* path = GetResourcePath(14, name);
  DSSound* sound = nullptr;
  // An empty path stops the test before any decoding, and sound is used only after creation
  // succeeds. DSBCAPS_CTRLVOLUME is required because DirectSound refuses volume changes on a
  // buffer created without it.
  if (!*path || FAILED(g_directSound->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, 1.0f))) return;
  // Shifts the level onto DirectSound's attenuation scale: 10000 becomes 0, full volume, and 0
  // becomes -10000, silence.
  sound->SetVolume(g_SoundEffectLevel - 10000);
  // The sound deletes itself from here on, so the pointer must not be used or freed afterwards.
  sound->PlayAndDelete();
}
void EngineWindowHost::PauseMusic(bool paused) { ::PauseMusic(paused ? 1 : 0); }

// The file is encoded and written on a worker: the frame goes on at once.
bool EngineWindowHost::TakeScreenshot(std::string* path) { return StartScreenshot(path); }

bool EngineWindowHost::AddOnPresent() { return LocateFile(GetResourcePath(0, "append.pak"), nullptr, nullptr); }
// Returning std::string copies the text, so the caller does not depend on the buffer behind
// GetResourcePath().
std::string EngineWindowHost::ScreenshotFolder() { return GetResourcePath(5, "ss"); }
std::string EngineWindowHost::ManualPath() { return GetResourcePath(4, "manual.pdf"); }
bool EngineWindowHost::MakeFolder(const std::string& engine_path) {
  // The conversion can fail, in which case && returns false before the result is dereferenced.
  auto native = platform::EngineToNative(engine_path);
  return native && platform::MakeFolders(*native);
}
void EngineWindowHost::Open(const std::string& target) { ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, 1); }

void EngineWindowHost::ToggleSkipMode() { ::ToggleSkipMode(); }
void EngineWindowHost::ToggleAutoMode() { ::ToggleAutoMode(); }
bool EngineWindowHost::OpenBacklog() { return ::OpenBacklog(); }
bool EngineWindowHost::CanToggleSkipMode() { return ::CanToggleSkipMode(); }
bool EngineWindowHost::CanToggleAutoMode() { return ::CanToggleAutoMode(); }
bool EngineWindowHost::CanOpenBacklog() { return ::CanOpenBacklog(); }
bool EngineWindowHost::SkipModeOn() { return SkipModeFlag != 0; }
bool EngineWindowHost::AutoModeOn() { return AutoModeFlag != 0; }
// The global of this name is a variable, not a function, hence the comparison instead of a call.
bool EngineWindowHost::SystemMenuAllowed() { return ::SystemMenuAllowed != 0; }
bool EngineWindowHost::SystemFlag(int number) { return GetSystemFlag(number); }
bool EngineWindowHost::QuickSaveExists() {
  // Must stay ahead of the flag test, which relies on the headers having been read; this makes the
  // query more than a plain getter.
  ReadSaveSlotHeaders();
  return g_quickSaveExists != 0;
}
void EngineWindowHost::UpdateSaveSlotMenu(HMENU popup) { ::UpdateSaveSlotMenu(popup); }
void EngineWindowHost::WriteStateDump() { ::WriteStateDump(); }

bool EngineWindowHost::ExecuteSlotCommand(int command, int mode, int flag) { return ::ExecuteSlotCommand(command, mode, flag); }
void EngineWindowHost::ReturnToTitle() { ::ReturnToTitle(); }
void EngineWindowHost::RequestQuit() { ::QuitGame(); }
bool EngineWindowHost::IsSaveLoadMenuOpen() { return ::IsSaveLoadMenuOpen(); }
bool EngineWindowHost::IsMessageBoxOpen() { return ::IsMessageBoxOpen(); }
bool EngineWindowHost::IsEndMessageBoxOpen() { return ::IsQuitBoxOpen(); }
bool EngineWindowHost::CanOpenSystemMenu() { return ::CanOpenSystemMenu(); }
bool EngineWindowHost::ToggleSystemMenu() { return ::ToggleSystemMenu(); }
// The global is read at call time, so a pointer kept by the caller does not follow a later change
// of disguise.
TDISGUISE* EngineWindowHost::ActiveDisguise() { return g_activeDisguise; }
TDISGUISE* EngineWindowHost::LastDisguise() { return g_lastDisguise; }
bool EngineWindowHost::ToggleDisguise() { return ::ToggleDisguise(); }
void EngineWindowHost::ShowConfigDialog(int command) { ::ShowConfigDialog(command); }
void EngineWindowHost::ApplyDisplayFormatSettings() { ::ApplyDisplayFormatSettings(); }
void EngineWindowHost::ShowVersionDialog(HWND owner) { ::ShowVersionDialog(owner); }
int EngineWindowHost::ShowScreenModeFailureDialog(HWND owner, bool fullscreen) {
  return ::ShowScreenModeFailureDialog(owner, fullscreen);
}
// TakeScreenshot() can return while the worker is still writing, so the wait has to come before
// the dialog opens.
void EngineWindowHost::ShowScreenshotPostDialog(HWND owner, const std::string& path) {
  WaitForScreenshots();  // the dialog shows and sends the file
  ::ShowScreenshotPostDialog(owner, path.c_str());
}
void EngineWindowHost::SendSupportMail(HWND owner) { ::SendSupportMail(owner); }
