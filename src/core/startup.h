// Start-up, the message loop and shut-down of the program, in their fixed order.
// Each step is a service call so that the order can be observed; the engine's own
// services live in app/engine_services.cpp.
#pragma once

class StartupServices {
 public:
  virtual ~StartupServices() = default;

  virtual void InitPlatform() = 0;                                   // 1: desktop size
  virtual void SetResourceFolders(const char* documents_subfolder) = 0;  // 2
  virtual bool CrashNotice() = 0;               // 3: false = end at once, before any service
  virtual void CreateLogFile() = 0;             // 4
  virtual void MountArchives() = 0;             // 5: archives, system report, "append.pak"
  virtual void WriteStartLines() = 0;           // 6
  virtual bool CreateD3DApplication() = 0;      // 7
  virtual void ReadSettings() = 0;              // 8
  virtual void ApplySettings() = 0;             // 9: volume clamps, levels, cursor definitions
  // The archives are indexed by now (the cursor definitions waited for them): a start whose
  // game data lacks its start script, or whose start script does not compile, ends here,
  // before the player is asked anything.
  virtual bool CheckStartScript() = 0;          // false = the game cannot start (said why)
  virtual void AskNetwork() = 0;                // 10-11
  virtual void ReadAccount() = 0;               // 12
  virtual bool UpdateBeingInstalled() = 0;      // 13
  virtual bool StartupSettingsDialog() = 0;     // 14: false = cancelled
  virtual void MarkRunStarted() = 0;            // 15: default font size, "SafetyQuit" = 1
  virtual bool CreateMainWindow() = 0;          // 16
  virtual void DesktopComposition() = 0;        // 17
  virtual void StartSound() = 0;                // 18
  virtual bool CreateDevice() = 0;              // 19: reports its own failure
  virtual void AfterDevice() = 0;               // 20
  virtual void StartInput() = 0;                // 21
  virtual bool StartText() = 0;                 // 22
  virtual void LoadDefaults() = 0;              // 23
  virtual bool StartGame() = 0;                 // 24: false = the start script cannot be loaded
  virtual void RunMessageLoop() = 0;            // 25, then "SafetyQuit" = 0 on a normal end

  virtual void ResetScenario() = 0;             // shut-down 1
  virtual void DeleteScriptHost() = 0;          // 2
  virtual void ReleaseCursorsAndFonts() = 0;    // 3
  virtual void StopText() = 0;                  // 4
  virtual void ReleaseDevices() = 0;            // 5: input, Direct3D, DirectSound
  virtual void ShutdownPlatform() = 0;          // 6

  // Asked between the steps of start-up: true ends start-up there (shut-down still runs), as
  // the player's quit would end the game. Once true, the quit counts as taken.
  virtual bool QuitRequested() { return false; }

  // The program's exit code once the sequence has ended: 0, or non-zero when start-up
  // could not do its job (the services have said why).
  virtual int ExitCode() { return 0; }
};

// Runs start-up, the loop and shut-down; returns the exit code.
int RunStartupSequence(StartupServices& services);
