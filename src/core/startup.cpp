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

// Steps 4 to 25; false when start-up ended early (shut-down still runs). A quit asked for
// while the game starts (a signal) ends start-up after the step under way, as a quit does.
void StartAndRun(StartupServices& s) {
  const auto on = [&s](bool ok) { return !s.QuitRequested() && ok; };
  s.CreateLogFile();
  s.MountArchives();
  s.WriteStartLines();
  if (!on(s.CreateD3DApplication())) return;
  s.ReadSettings();
  s.ApplySettings();
  if (!on(s.CheckStartScript())) return;
  s.AskNetwork();
  s.ReadAccount();
  if (!on(!s.UpdateBeingInstalled())) return;
  if (!on(s.StartupSettingsDialog())) return;
  s.MarkRunStarted();
  if (!on(s.CreateMainWindow())) return;
  s.DesktopComposition();
  s.StartSound();
  if (!on(s.CreateDevice())) return;
  s.AfterDevice();
  s.StartInput();
  if (!on(s.StartText())) return;
  s.LoadDefaults();
  if (!on(s.StartGame())) return;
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
