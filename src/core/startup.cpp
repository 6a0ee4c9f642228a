#include "core/startup.h"

#include "platform/build_info.h"

namespace {

void ShutDown(StartupServices& s) {
  s.ResetScenario();
  s.DeleteScriptHost();
  s.ReleaseCursorsAndFonts();
  s.StopText();
  s.ReleaseDevices();
  s.ShutdownPlatform();
}

// Steps 4 to 25; false when start-up ended early (shut-down still runs).
void StartAndRun(StartupServices& s) {
  s.CreateLogFile();
  s.MountArchives();
  s.WriteStartLines();
  if (!s.CreateD3DApplication()) return;
  s.ReadSettings();
  s.ApplySettings();
  s.AskNetwork();
  s.ReadAccount();
  if (s.UpdateBeingInstalled()) return;
  if (!s.StartupSettingsDialog()) return;
  s.MarkRunStarted();
  if (!s.CreateMainWindow()) return;
  s.DesktopComposition();
  s.StartSound();
  if (!s.CreateDevice()) return;
  s.AfterDevice();
  s.StartInput();
  if (!s.StartText()) return;
  s.LoadDefaults();
  if (!s.StartGame()) return;
  s.RunMessageLoop();
}

}  // namespace

int RunStartupSequence(StartupServices& s) {
  s.InitPlatform();
  s.SetResourceFolders(VOSTREL_MAKER "\\" VOSTREL_PRODUCT);
  if (!s.CrashNotice()) return s.ExitCode();
  StartAndRun(s);
  ShutDown(s);
  return s.ExitCode();
}
