// The widget list's draw pass: every visible widget from the oldest group to the top group,
// lower groups masked with the stencil buffer so that they never show through the
// translucent parts of the menus opened over them; then the help balloon.
#include <algorithm>

#include "graphics/balloon/text_balloon.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "menu2/render_scopes.h"
#include "menu2/widgets.h"

namespace menu2 {

// The stamp check lets a widget be drawn once per frame, even if a walk meets it again. Compared
// as unsigned, a negative group number counts as very large and passes the minimum.
bool CWidgets::Drawable(const CWidget* w) const {
  return w->visible && w->drawnFrame != frame && static_cast<unsigned>(w->group) >= minimumDrawnGroup;
}

bool CWidgets::StencilUsable() {
  if (stencilState_ != 0) return stencilState_ == 1;
  // Recorded as unusable before the probe, so any early return below is remembered and the device
  // is not asked again until ForgetStencilProbe sets the state back to 0.
  stencilState_ = -1;
  IDirect3DDevice9* d = ScopeDevice();
  if (!d) return false;
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(d->GetDepthStencilSurface(&surface)) || !surface) return false;
  D3DSURFACE_DESC desc{};
  const bool described = SUCCEEDED(surface->GetDesc(&desc));
  surface->Release();
  if (!described) return false;
  switch (desc.Format) {
    case D3DFMT_D15S1: stencilMaximum_ = 1; break;
    case D3DFMT_D24S8: stencilMaximum_ = 255; break;
    case D3DFMT_D24X4S4: stencilMaximum_ = 15; break;
    default: return false;
  }
  stencilState_ = 1;
  return true;
}

void CWidgets::DrawBalloon() {
  if (!shown_) return;
  CRenderStateGuard zEnable(D3DRS_ZENABLE, FALSE);
  CRenderStateGuard zWrite(D3DRS_ZWRITEENABLE, FALSE);
  CRenderStateGuard zFunc(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  CRenderStateGuard alphaTest(D3DRS_ALPHATESTENABLE, TRUE);
  CRenderStateGuard alphaFunc(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  CRenderStateGuard alphaRef(D3DRS_ALPHAREF, 0);
  CSamplerStateGuard minFilter(D3DSAMP_MINFILTER, D3DTEXF_POINT);
  CSamplerStateGuard magFilter(D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  CScreenDepthGuard depth;
  g_screenQuadDepth = 0.0f;
  shown_->Draw();
}

void CWidgets::Draw() {
  std::unique_lock lock(GroupLock());
  if (entries_.empty()) {
    lock.unlock();
    DrawBalloon();
    return;
  }
  bool balloonDrawn = false;
  {
    C2DDrawScope scope(false);
    int count = 0;
    if (StencilUsable()) {
      int last = -1;
      Walk(false, [&](CWidget* w) {
        if (Drawable(w) && w->group != last) {
          last = w->group;
          ++count;
        }
        return false;
      });
    }
    IDirect3DDevice9* d = ScopeDevice();
    // A single group has nothing beneath it to mask, so it takes the plain path below, as does a
    // device without a usable stencil, for which the count stays 0.
    if (count > 1 && d) {
      lastMask_.clear();
      d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
      CRenderStateGuard alphaTest(D3DRS_ALPHATESTENABLE, TRUE);
      CRenderStateGuard alphaFunc(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
      CRenderStateGuard alphaRef(D3DRS_ALPHAREF, 0);
      CRenderStateGuard zEnable(D3DRS_ZENABLE, TRUE);
      CRenderStateGuard zWrite(D3DRS_ZWRITEENABLE, FALSE);
      // With NEVER each pixel fails the depth test, so no colour is written and the z-fail
      // operation stores the reference value instead. The alpha test comes earlier in the
      // pipeline, so fully transparent pixels leave no mark.
      CRenderStateGuard zFunc(D3DRS_ZFUNC, D3DCMP_NEVER);
      CRenderStateGuard stencil(D3DRS_STENCILENABLE, TRUE);
      CRenderStateGuard stencilRef(D3DRS_STENCILREF);
      CRenderStateGuard stencilMask(D3DRS_STENCILMASK, 0xFFFFFFFFu);
      CRenderStateGuard stencilWrite(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
      CRenderStateGuard stencilFunc(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
      CRenderStateGuard stencilFail(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
      CRenderStateGuard stencilZFail(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
      CRenderStateGuard stencilPass(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
      const unsigned maximum = stencilMaximum_;
      // The maximum is kept for the top group. With 255 and three groups, start is 252 and the
      // groups get 253, 254 and 255. With a one-bit stencil the limit is 0, so the lower groups
      // share 0 and the top group has 1. When groups outnumber the values, the newest lower ones
      // share the limit and do not mask each other.
      const unsigned start = std::max<int>(static_cast<int>(maximum) - count, 1);
      const unsigned limit = std::max<int>(static_cast<int>(maximum) - 1, 0);

      // Mask pass: nothing reaches the colour buffer, the stencil takes each group's value.
      unsigned counter = start;
      int last = -1;
      Walk(false, [&](CWidget* w) {
        if (!Drawable(w)) return false;
        if (w->group != last) {
          last = w->group;
          counter = std::min(counter + 1, limit);
        }
        const unsigned ref = w->inTopGroup ? maximum : counter;
        d->SetRenderState(D3DRS_STENCILREF, ref);
        lastMask_.push_back({w, ref, 0, false});
        w->DrawStamped();
        // Takes the stamp back by one, or Drawable would reject the widget in the masked pass.
        --w->drawnFrame;
        return false;
      });

      // Masked pass: a lower group shows only where no newer group wrote a higher value.
      d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
      d->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
      d->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
      d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
      counter = start;
      last = -1;
      Walk(false, [&](CWidget* w) {
        if (!Drawable(w)) return false;
        if (w->group != last) {
          last = w->group;
          counter = std::min(counter + 1, limit);
        }
        for (MaskRecord& r : lastMask_)
          if (r.widget == w) {
            r.always = w->inTopGroup;
            r.testRef = w->inTopGroup ? maximum : counter;
          }
        if (w->inTopGroup) {
          d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        } else {
          // Direct3D compares the reference with the stored value, so a group shows where nothing
          // newer left its mark: reference 253 passes over a stored 253 or 0 and fails over 254.
          d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_GREATEREQUAL);
          d->SetRenderState(D3DRS_STENCILREF, counter);
        }
        w->DrawStamped();
        return false;
      });
      // Leaves zeros behind. The stencil guards are still in force here, and the balloon passes
      // either stencil function against a stored 0.
      d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
      DrawBalloon();
      balloonDrawn = true;
    } else {
      Walk(false, [&](CWidget* w) {
        if (Drawable(w)) w->DrawStamped();
        return false;
      });
    }
  }
  lock.unlock();
  if (!balloonDrawn) DrawBalloon();
}

// Must follow Draw: previousFrame then holds the number stamped on the widgets just drawn, which
// is what Dispatch compares against on the next update.
void CWidgets::EndFrame() {
  std::lock_guard lock(GroupLock());
  previousFrame = frame;
  BumpCounter(frame);
}

void DrawWidgets() {
  CWidgets& list = GetWidgets();
  list.Draw();
  list.EndFrame();
}

}  // namespace menu2
