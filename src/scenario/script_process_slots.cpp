// The scenario player's side of the "Script" process: until the message window and layers
// exist it only advances the running script and paints the background.
#include "graphics/d3d_application.h"
#include "script/script_process.h"
#include "script/script_system.h"

bool CScriptProcess::Update(double step) {
  RunScript();
  return true;
}

int CScriptProcess::Draw() {
  // The scenario's background colour at its start value, opaque black.
  if (g_d3dApp && g_d3dApp->HasDevice()) g_d3dApp->Clear(1, 0xFF000000u, 1.0f, 0);
  return 1;
}

LRESULT CScriptProcess::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return 1;
}
