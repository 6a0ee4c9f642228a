// The message windows' common fade applied to their background planes, and the rebuilding of
// the planes whose position, colour or alpha changed.
#include <algorithm>

#include "core/log.h"
#include "core/result_names.h"
#include "core/settings.h"
#include "graphics/d3d_plane.h"
#include "scenario/message_window.h"
#include "scenario/scenario_state.h"

// Gives each background plane the colour from the settings, with its alpha reduced by the window's
// own fade. PrepareBackground calls this for one window, but the planes of all windows are
// recoloured.
void ApplyMessageWindowFade() {
  const double t = Scenario().windowFadeTime;
  const std::uint32_t colour = g_Settings.WndColor;
  for (int index = 0; index < kMessageWindowCount; ++index) {
    MessageWindow& w = GetMessageWindow(index);
    if (!w.background) continue;
    const double b = w.state == 2 ? t / 0.2 : 1.0 - t / 0.2;
    const auto keep = static_cast<std::uint32_t>(std::clamp(255 - static_cast<int>(255 * b), 0, 255));
    // With a settings alpha of 128 and a fade half done, keep is 255 - 127 = 128 and the result
    // 128 * 128 / 255 = 64.
    const std::uint32_t alpha = (colour >> 24) * keep / 255;
    w.background->colour = (colour & 0x00FFFFFFu) | std::min<std::uint32_t>(alpha, 255) << 24;
    w.background->flags |= D3DPLANE_COLORCHANGED;
  }
}

// Rebuilds just the planes with a pending change and a vertex buffer to write to. A failure is
// logged and the loop goes on, so one bad plane does not hold up the others.
void UpdateMessageWindowPlanes() {
  constexpr DWORD kPending = D3DPLANE_GEOMETRYCHANGED | D3DPLANE_COLORCHANGED | D3DPLANE_ALPHACHANGED;
  for (int index = 0; index < kMessageWindowCount; ++index) {
    MessageWindow& w = GetMessageWindow(index);
    for (D3DPlane* plane : {w.background, w.shadow, w.mask, w.word}) {
      if (!plane || !(plane->flags & kPending) || !plane->vertexBuffer) continue;
      const HRESULT hr = plane->Transform(FALSE);
      if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DPlane::Update", ResultName(hr), plane->name ? plane->name : "no name");
    }
  }
}
