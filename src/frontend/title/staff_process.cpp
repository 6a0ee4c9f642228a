// The "Staffroll" process and _BeginStaffroll.
#include <algorithm>
#include <cmath>

#include "core/audio/music.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/registry.h"
#include "core/view.h"
#include "frontend/title/title_draw_states.h"
#include "frontend/title/staff_roll.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "platform/input/key_codes.h"
#include "platform/key_state.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_items.h"

CStaffProcess* g_StaffProcess = nullptr;

namespace {

constexpr double kFadeSeconds = 4.0;

bool FastHeld(const StaffRollState& s) { return s.skipAllowed && (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }
bool CancelHeld(const StaffRollState& s) { return s.skipAllowed && (KeyHeld(DIK_ESCAPE) || MouseHeld(1)); }


void FillView(D3DCOLOR colour) {
  const RECT& v = CurrentView().rect;
  const float rect[4] = {static_cast<float>(v.left), static_cast<float>(v.top), static_cast<float>(v.right),
                         static_cast<float>(v.bottom)};
  D3D_ColorFill(rect, colour);
}

}  // namespace

StaffRollState& StaffRoll() {
  static StaffRollState state;
  return state;
}

std::int32_t MusicClock() {
  HWND music = MusicWindow();
  return music ? static_cast<std::int32_t>(SendMessageA(music, WM_MUSIC_POSITION, 0, 0)) : 0;
}

CStaffProcess::~CStaffProcess() {
  StaffRollState& s = StaffRoll();
  s.rolls.clear();
  s.finished = false;
  s.fadeTime = kStaffNever;
  if (g_StaffProcess == this) g_StaffProcess = nullptr;
}

bool CStaffProcess::Update(double step) {
  StaffRollState& s = StaffRoll();
  const bool fast = FastHeld(s);
  const std::int32_t music = MusicClock();
  for (auto& roll : s.rolls) {
    roll->Advance(step, music);
    roll->offset += fast ? step * 10000 : step;
  }
  if (s.fadeTime == kStaffNever) {
    if (!CancelHeld(s) && !s.finished) return true;
    s.fadeTime = 0;
  }
  s.fadeTime += fast ? step * 10 : step;
  if (s.fadeTime < kFadeSeconds) return true;
  CaptureToLayer(nullptr, nullptr, 1.0, 1);
  LogPrint("staffroll: end");
  if (g_StaffProcess == this) g_StaffProcess = nullptr;
  Release();
  return true;
}

int CStaffProcess::Draw() {
  StaffRollState& s = StaffRoll();
  IDirect3DDevice9* d = g_d3dApp ? g_d3dApp->device : nullptr;
  const D3DCOLOR background = s.black ? 0xFF000000u : 0xFFFFFFFFu;
  if (d) {
    SetFrontEnd2DStates(d);
    const D3DVIEWPORT9 saved = g_d3dApp->viewport;
    const RECT whole = D3D_BackBufferRect();
    const RECT& v = CurrentView().rect;
    // A view over the whole back buffer is cleared to the roll's background at once; a
    // smaller one has black margins and its background filled over the view.
    const bool view_is_whole =
        v.left <= whole.left && v.top <= whole.top && v.right >= whole.right && v.bottom >= whole.bottom;
    D3D_SetViewportToRect(whole);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, view_is_whole ? background : 0xFF000000u, 1.0f, 0);
    D3D_SetViewport(&saved);
    if (!view_is_whole) FillView(background);
  }
  bool all = true;
  for (auto& roll : s.rolls) all = roll->Draw(s.black) && all;
  s.finished = all;
  if (d && s.fadeTime != kStaffNever) {
    const auto alpha = static_cast<std::uint32_t>(std::clamp(std::trunc(s.fadeTime * 255 * 0.25), 0.0, 255.0));
    FillView(alpha << 24 | (background & 0xFFFFFFu));
  }
  if (CancelHeld(s)) s.finished = true;
  return 1;
}

bool BeginStaffRoll(const char* name, bool black) {
  if (!g_StaffProcess) g_StaffProcess = new CStaffProcess;
  StaffRollState& s = StaffRoll();
  s.black = black;
  s.finished = false;
  s.fadeTime = kStaffNever;
  s.rolls.clear();
  DWORD skip = 0;
  ReadRegistryValue("main", "StaffSkip", &skip, 4);
  s.skipAllowed = skip != 0;
  if (!s.skipAllowed) {
    const DWORD one = 1;
    WriteRegistryValue("main", "StaffSkip", REG_DWORD, &one, 4);
  }
  auto roll = std::make_unique<CStaffRoll>(MusicClock(), true);
  // The roll's data file is named by the script: a name that would leave the data folder
  // reads nothing.
  const char* file_name = name ? name : "";
  FileBuffer file = IsSafeResourceName(file_name) ? LoadFileBuffer(GetResourcePath(10, file_name)) : FileBuffer();
  if (!roll->Load(file.data(), file.size(), roll->ScreenLayout())) {
    LogPrint("staffroll begin error(new CStaffRoll)");
    return false;
  }
  s.rolls.push_back(std::move(roll));
  return true;
}
