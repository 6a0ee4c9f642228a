#include "core/input/input_services.h"

#include "core/input/di_application.h"
#include "core/input/input_script.h"
#include "core/input_assignment.h"
#include "core/log.h"
#include "core/main_window.h"
#include "platform/messages.h"
#include "platform/result_codes.h"

namespace {

constexpr UINT_PTR kReacquireTimer = 1;
constexpr UINT kReacquireMilliseconds = 10;

InputScript g_pendingScript;
bool g_havePendingScript = false;
// The timer's window: the re-acquire timer needs no window of its own in the game,
// but our timers belong to windows.
HWND g_timerWindow = nullptr;

LRESULT TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kReacquireTimer) {
    // Nothing to do while another window is active: the timer keeps waiting.
    if (g_diApp && g_diApp->directInput && !g_diApp->directInput->IsActiveWindow(g_mainWindow)) return 0;
    ReacquireInput(wParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool PrepareInputScript(const std::string& path, std::string* error) {
  if (!LoadInputScript(path, &g_pendingScript, error)) return false;
  g_havePendingScript = true;
  return true;
}

void StartInputDevices(const InputStartOptions& options) {
  LogPrint("\r\n[DirectInput]");
  // The scripted pad must be attached before the devices look for pads.
  if (g_havePendingScript) {
    ScriptedInputPlayer().Start(std::move(g_pendingScript));
    g_havePendingScript = false;
  }
  // The pad-button table is named after the open pad.
  SetOpenPadQuery([] {
    OpenPadInfo info;
    if (!g_diApp || !g_diApp->pad) return info;
    info.open = true;
    DIDEVICEINSTANCEA device;
    info.infoRead = SUCCEEDED(g_diApp->pad->GetDeviceInfo(&device));
    if (info.infoRead) info.instance = device.guidInstance;
    return info;
  });
  if (SUCCEEDED(CreateInputDevices())) {
    g_diApp->SetMouseDevice();
    g_diApp->SetKeyboardDevice();
    if (options.pad_enabled) {
      HRESULT hr = E_FAIL;
      if (options.pad_guid) hr = g_diApp->SetPadDevice(&*options.pad_guid);
      // A pad another program holds stays unopened; any other failure falls back to
      // the first pad found.
      if (!options.pad_guid || (FAILED(hr) && hr != E_ACCESSDENIED)) g_diApp->SetPadDevice(nullptr);
      ResetInputAssignments();
    }
  }
  ScriptedInputPlayer().FeedThrough(0);
}

void ShutdownInput() {
  if (g_timerWindow) {
    DestroyWindow(g_timerWindow);
    g_timerWindow = nullptr;
  }
  DeleteInputDevices();
  ScriptedInputPlayer().Stop();
}

void AdvanceInputDevices(double step, bool poll) {
  if (g_diApp) {
    g_diApp->clock += step;
    if (poll) g_diApp->Poll();
  }
  if (poll) ScriptedInputPlayer().AfterPoll();
}

bool AdvanceInputForMovie(double step, bool poll) {
  AdvanceInputDevices(step, poll);
  if (!poll || !g_diApp) return false;
  for (unsigned b = 0; b < 4; ++b)
    if (g_diApp->IsPadButtonTriggered(b)) return true;
  return false;
}

bool TakeInputChanged() {
  if (!g_diApp || !g_diApp->inputChanged) return false;
  g_diApp->inputChanged = 0;
  return true;
}

void StartReacquireTimer() {
  if (!g_diApp) return;
  if (!g_timerWindow) g_timerWindow = CreateMessageWindow("input", TimerWindowProc);
  SetTimer(g_timerWindow, kReacquireTimer, kReacquireMilliseconds);
}

void ReacquireInput(UINT_PTR timer_id) {
  if (g_diApp) {
    g_diApp->SetAcquire(kInputKeyboard | kInputPad, true);
    PollInput();
  }
  if (g_timerWindow) KillTimer(g_timerWindow, timer_id);
}
