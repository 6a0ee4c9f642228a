// The engine's window host: the main window's procedure reaches the device, input, movies,
// the cursor, sounds, screenshots, the shell, the scenario player and the front end through it.
#pragma once

#include "core/window_host.h"

// Carries calls from code that knows only WindowHost to the engine's own subsystems. The class
// adds no data members and no methods beyond its overrides, so whatever state its answers depend
// on is kept outside it. A new call therefore has to be declared virtual in WindowHost first, and
// a signature changed on one side alone fails to compile here.
class EngineWindowHost : public WindowHost {
 public:
  bool HasDevice() override;
  bool CanRenderWindowed() override;
  // By Direct3D 9's rules D3DERR_DEVICELOST means that a reset must wait, and
  // D3DERR_DEVICENOTRESET that ResetDevice can be tried.
  HRESULT TestCooperativeLevel() override;
  // The parameters are const, so values that a Direct3D reset fills in do not come back to the
  // caller through them.
  HRESULT ResetDevice(const D3DPRESENT_PARAMETERS& params) override;
  bool InputDevicesExist() override;
  void PollInput() override;
  void SetInputAcquire(bool acquire) override;
  void UnacquireInput() override;
  void StartReacquireTimer() override;
  LRESULT OnRawInput(WPARAM wParam, LPARAM lParam) override;
  bool MoviePlaying() override;
  void CloseMovie() override;
  void HandleMovieEvents(HWND window) override;
  void RepaintMovie(HWND window) override;
  void ObserveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HardwareCursor() override;
  bool CursorImageApplies() override;
  void ShowDeviceCursor(bool show) override;
  void MoveDeviceCursor(POINT screen) override;
  void PlaySoundEffect(const char* name) override;
  void PauseMusic(bool paused) override;
  // The result has two parts: success as the return value, the file's path through the pointer.
  bool TakeScreenshot(std::string* path) override;
  bool AddOnPresent() override;
  std::string ScreenshotFolder() override;
  std::string ManualPath() override;
  bool MakeFolder(const std::string& engine_path) override;
  void Open(const std::string& engine_path_or_address) override;
  // Returns nothing, unlike OpenBacklog: a caller learns the resulting state from SkipModeOn.
  void ToggleSkipMode() override;
  void ToggleAutoMode() override;
  bool OpenBacklog() override;
  bool CanToggleSkipMode() override;
  bool CanToggleAutoMode() override;
  bool CanOpenBacklog() override;
  bool SkipModeOn() override;
  bool AutoModeOn() override;
  bool SystemMenuAllowed() override;
  bool SystemFlag(int number) override;
  bool QuickSaveExists() override;
  void UpdateSaveSlotMenu(HMENU popup) override;
  void WriteStateDump() override;
  bool ExecuteSlotCommand(int command, int mode, int flag) override;
  void ReturnToTitle() override;
  void RequestQuit() override;
  bool IsSaveLoadMenuOpen() override;
  bool IsMessageBoxOpen() override;
  bool IsEndMessageBoxOpen() override;
  bool CanOpenSystemMenu() override;
  bool ToggleSystemMenu() override;
  TDISGUISE* ActiveDisguise() override;
  TDISGUISE* LastDisguise() override;
  bool ToggleDisguise() override;
  void ShowConfigDialog(int command) override;
  void ApplyDisplayFormatSettings() override;
  void ShowVersionDialog(HWND owner) override;
  int ShowScreenModeFailureDialog(HWND owner, bool fullscreen) override;
  void ShowScreenshotPostDialog(HWND owner, const std::string& path) override;
  void SendSupportMail(HWND owner) override;
};

// Gives a reference, so callers have no null to test and nothing to delete.
EngineWindowHost& GetEngineWindowHost();
