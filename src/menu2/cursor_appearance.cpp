/*
 * Draws the menu cursor as one quad of plain colour with a pulsing alpha. Build turns the size
 * into four corner positions; Draw works out the alpha, lets the context place and fade the
 * corners, and submits them as a triangle fan. The object registers for per-frame time in its
 * constructor and has to leave that list in its destructor, or the list would keep a dangling
 * pointer.
 */
#include "menu2/cursor_appearance.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/result_names.h"
#include "menu2/render_scopes.h"

namespace menu2 {

CStandardCursorAppearance::CStandardCursorAppearance(float width, float height) : width_(width), height_(height) {
  AddAdvancable(this);
  Restart();
}

CStandardCursorAppearance::~CStandardCursorAppearance() { RemoveAdvancable(this); }

void CStandardCursorAppearance::Restart() {
  time_ = 0;
  std::fill(std::begin(colours_), std::end(colours_), stateColours_[state_]);
}

void CStandardCursorAppearance::SetSize(float width, float height) {
  Store(width_, width);
  Store(height_, height);
}

void CStandardCursorAppearance::SetState(int state) {
  if (state >= 0 && state < 4) Store(state_, state);
}

void CStandardCursorAppearance::SetColour(int state, D3DCOLOR colour) {
  if (state >= 0 && state < 4) Store(stateColours_[state], colour);
}

void CStandardCursorAppearance::Build() {
  // Corners lie half a pixel before the pixel centres: a width of 100 runs from -0.5 to 99.5 and
  // covers pixels 0 to 99 exactly.
  const float W = static_cast<float>(RoundHalfUp(width_)) - 0.5f;
  const float H = static_cast<float>(RoundHalfUp(height_)) - 0.5f;
  positions_[0] = {-0.5f, -0.5f, 0};
  positions_[1] = {W, -0.5f, 0};
  positions_[2] = {W, H, 0};
  positions_[3] = {-0.5f, H, 0};
}

void CStandardCursorAppearance::Draw(const SDrawContext& context) {
  const D3DCOLOR colour = stateColours_[state_];
  if (context.alpha <= 0 || (colour >> 24) == 0) return;
  if (!steady_) {
    // The state's own alpha is the peak. With 0x80 the pulse starts at 128, reaches 0 at time pi/4
    // and is back at 128 at pi/2.
    const double a = static_cast<double>(colour >> 24) * std::fabs(std::cos(2 * time_));
    const auto alpha = static_cast<D3DCOLOR>(std::clamp(std::lround(a), 0L, 255L));
    std::fill(std::begin(colours_), std::end(colours_), (colour & 0x00FFFFFFu) | (alpha << 24));
  }
  if ((colours_[0] >> 24) == 0) return;
  IDirect3DDevice9* device = ScopeDevice();
  if (!device) return;
  CRenderStateGuard destBlend(D3DRS_DESTBLEND, D3DBLEND_ONE);  // additive over the scope's blending
  device->SetFVF(kPlainFvf);
  device->SetTexture(0, nullptr);
  context.TransformPoints(positions_, vertices_, sizeof(SPlainVertex), 4);
  D3DCOLOR out[4];
  context.ApplyAlpha(colours_, out, 4);
  for (int i = 0; i < 4; ++i) vertices_[i].colour = out[i];
  HRESULT hr = device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices_, sizeof(SPlainVertex));
  if (FAILED(hr)) LogPrint("%s: %s", "DrawPrimitiveUP", ResultName(hr));
}

}  // namespace menu2
