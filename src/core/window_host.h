// What the main window's procedure, its screen modes and its menu commands need of the
// rest of the engine: the device, input, movies, the cursor, sounds, screenshots, files
// and the shell, the scenario player and the front end. The subsystems below the front end
// reach it here too (the scenario's window buttons and its config call, the battle
// framework's look for an open message box). The engine's host (app/) reaches the
// real services and is installed at start-up; until then a host that has nothing answers
// (no device, no input, nothing open). Tests install a host that records what the window
// asked for.
#pragma once

#include <string>

#include "platform/gpu/d3d9_types.h"
#include "platform/menu/menu.h"
#include "platform/win_types.h"

class TDISGUISE;

// The numbers of the scenario's system flags that the window's menu consults.
constexpr int kMenuFlagLoadAllowed = 0;
constexpr int kMenuFlagSaveAllowed = 1;
constexpr int kMenuFlagTitleAllowed = 2;
constexpr int kMenuFlagScreenshotPosting = 13;

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // Device (the presentation parameters are g_presentParams).
  virtual bool HasDevice();
  // False when a full-screen device cannot draw into a window in the desktop's format.
  virtual bool CanRenderWindowed();
  virtual HRESULT TestCooperativeLevel();
  virtual HRESULT ResetDevice(const D3DPRESENT_PARAMETERS& params);

  // Input devices.
  virtual bool InputDevicesExist();
  virtual void PollInput();
  virtual void SetInputAcquire(bool acquire);
  // Keyboard and game pad, under the input lock.
  virtual void UnacquireInput();
  // Message 1044: the devices are acquired again 10 ms from now (while the window is active).
  virtual void StartReacquireTimer();
  virtual LRESULT OnRawInput(WPARAM wParam, LPARAM lParam);

  // Movies.
  virtual bool MoviePlaying();
  virtual void CloseMovie();
  virtual void HandleMovieEvents(HWND window);
  virtual void RepaintMovie(HWND window);

  // The text-list menus see every message that reaches the window's second stage.
  virtual void ObserveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The game's cursor.
  virtual bool HardwareCursor();
  // Cursor records exist and the current one has an image.
  virtual bool CursorImageApplies();
  virtual void ShowDeviceCursor(bool show);
  virtual void MoveDeviceCursor(POINT screen);

  // Sounds at the sound-effect volume, and the music's pause.
  virtual void PlaySoundEffect(const char* name);
  virtual void PauseMusic(bool paused);

  // Screenshots: true when one was written; its path in *path.
  virtual bool TakeScreenshot(std::string* path);

  // Files and the shell.
  virtual bool AddOnPresent();
  virtual std::string ScreenshotFolder();
  virtual std::string ManualPath();
  virtual bool MakeFolder(const std::string& engine_path);
  virtual void Open(const std::string& engine_path_or_address);

  // Scenario player.
  virtual void ToggleSkipMode();
  virtual void ToggleAutoMode();
  virtual bool OpenBacklog();
  virtual bool CanToggleSkipMode();
  virtual bool CanToggleAutoMode();
  virtual bool CanOpenBacklog();
  virtual bool SkipModeOn();
  virtual bool AutoModeOn();
  virtual bool SystemMenuAllowed();
  virtual bool SystemFlag(int number);
  virtual bool QuickSaveExists();  // after re-reading the slot headers
  virtual void UpdateSaveSlotMenu(HMENU popup);
  virtual void WriteStateDump();

  // Front end.
  virtual bool ExecuteSlotCommand(int command, int mode, int flag);
  virtual void ReturnToTitle();
  virtual void RequestQuit();
  virtual bool IsSaveLoadMenuOpen();
  virtual bool IsMessageBoxOpen();
  virtual bool IsEndMessageBoxOpen();
  virtual bool CanOpenSystemMenu();
  virtual bool ToggleSystemMenu();
  virtual TDISGUISE* ActiveDisguise();
  virtual TDISGUISE* LastDisguise();
  virtual bool ToggleDisguise();
  virtual void ShowConfigDialog(int command);
  virtual void ApplyDisplayFormatSettings();
  virtual void ShowVersionDialog(HWND owner);
  virtual int ShowScreenModeFailureDialog(HWND owner, bool fullscreen);
  virtual void ShowScreenshotPostDialog(HWND owner, const std::string& path);
  virtual void SendSupportMail(HWND owner);
};

WindowHost& GetWindowHost();
// Null goes back to the engine's host.
void SetWindowHost(WindowHost* host);
// The engine's host, installed once by the composition root.
void SetEngineWindowHost(WindowHost* host);
