// Text-list menu drawing: the nine-part frame from the menu's five pictures and the frame
// definition, the scroll thumb and arrows, the pulsing cursor bar and the captions, with the
// handler's drawing hooks; and the per-frame pass that draws every menu, the active one in
// front, saving and restoring the device states it changes.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/view.h"
#include "graphics/d3d_camera.h"
#include "menu2/render_scopes.h"
#include "menu2/select_menu_state.h"

// Draws the text-list menus in one pass per frame. DrawAll sets the device states under guards and
// calls Draw for each visible menu; Draw asks the handler first, then runs the frame, the scroll
// parts and the lines in that order, at a scale taken from the line height. Depth is shared
// through g_screenQuadDepth, which DrawAll sets before a menu is drawn. The scroll parts also
// leave their screen rectangles in the menu, where the input step hit-tests them. A handler can
// delete its menu during a notification, so a reference is tested before members are used again.
void PlaceSelectMenuPointer(CSelectMenu* menu, const RECT& bar);

namespace {

IDirect3DDevice9* Device() { return menu2::ScopeDevice(); }

// A picture's rectangle (texture pixels) into a screen rectangle.
void DrawPart(D3DTexture* part, float sl, float st, float sr, float sb, float dl, float dt, float dr, float db,
              D3DCOLOR colour) {
  if (!part || !part->texture) return;
  const float source[4] = {sl, st, sr, sb};
  const float destination[4] = {dl, dt, dr, db};
  D3D_DrawTextureQuad(part, destination, source, colour);
}

// A flat rectangle on whole pixels.
void FillRect(int left, int top, int right, int bottom, D3DCOLOR colour) {
  IDirect3DDevice9* device = Device();
  if (!device) return;
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  const float z = g_screenQuadDepth;
  // Direct3D 9 has its pixel centres on whole coordinates, so the half-pixel shift puts the edges
  // between pixels: left 10 and right 20 fill exactly pixels 10 to 19.
  const float l = static_cast<float>(left) - 0.5f, t = static_cast<float>(top) - 0.5f;
  const float r = static_cast<float>(right) - 0.5f, b = static_cast<float>(bottom) - 0.5f;
  const Vertex v[4] = {{l, t, z, 1, colour}, {r, t, z, 1, colour}, {l, b, z, 1, colour}, {r, b, z, 1, colour}};
  device->SetTexture(0, nullptr);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
}

float ImageWidth(const D3DTexture* t) { return static_cast<float>(t->sourceWidth); }
float ImageHeight(const D3DTexture* t) { return static_cast<float>(t->sourceHeight); }

}  // namespace

// The content has its top left at L, T and is w by h screen pixels. The frame lies around it,
// reaching out by the scaled edge size; only the picture sizes are multiplied by s, as w and h are
// screen sizes already.
void CSelectMenu::DrawFrame(int w, int h, int L, int T, float s) {
  IDirect3DDevice9* device = Device();
  const menu2::SFrameDefinition& d = SelectMenus().definition;
  const int sEW = static_cast<int>(edgeWidth * s), sEH = static_cast<int>(edgeHeight * s);
  const int sCW = static_cast<int>(cornerWidth * s), sCH = static_cast<int>(cornerHeight * s);
  const float ox = static_cast<float>(L - sEW), oy = static_cast<float>(T - sEH);
  if (!(flags & kMenuNoBackground) && frameParts[0]) {
    // The source rectangle grows with the menu, so a background picture smaller than it repeats
    // instead of stretching its last pixels.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // At scale 1 this is one texture pixel to one screen pixel: with edges of 8, a width of 200
    // and insets of 2, the source runs from 2 to 214 and the destination from ox + 2 to ox + 214.
    DrawPart(frameParts[0], static_cast<float>(d.insetLeft), static_cast<float>(d.insetTop),
             static_cast<float>(2 * edgeWidth + w - d.insetRight), static_cast<float>(2 * edgeHeight + h - d.insetBottom),
             ox + d.insetLeft * s, oy + d.insetTop * s, ox + 2 * sEW + w - d.insetRight * s,
             oy + 2 * sEH + h - d.insetBottom * s, frameColour);
  }
  // This leaves out the corners as well as the edges; only the background remains.
  if (flags & kMenuNoEdges) return;
  const D3DCOLOR c = frameColour;
  if (D3DTexture* p = frameParts[3]; p && cornerWidth && cornerHeight) {
    const float pw = ImageWidth(p), ph = ImageHeight(p), cw = static_cast<float>(cornerWidth),
                ch = static_cast<float>(cornerHeight);
    // The corners are flush with the frame's outer border. With L 100, w 200, a scaled edge of 8
    // and a scaled corner of 16, the right corner runs from 292 to 308, which is 100 + 200 + 8.
    const float left = static_cast<float>(L - sEW), right = static_cast<float>(L + w + sEW - sCW);
    const float top = static_cast<float>(T - sEH), bottom = static_cast<float>(T + h + sEH - sCH);
    DrawPart(p, 0, 0, cw, ch, left, top, left + sCW, top + sCH, c);
    DrawPart(p, pw - cw, 0, pw, ch, right, top, right + sCW, top + sCH, c);
    DrawPart(p, 0, ph - ch, cw, ph, left, bottom, left + sCW, bottom + sCH, c);
    DrawPart(p, pw - cw, ph - ch, pw, ph, right, bottom, right + sCW, bottom + sCH, c);
  }
  if (D3DTexture* p = frameParts[1]; p && edgeWidth) {
    const float pw = ImageWidth(p), ew = static_cast<float>(edgeWidth);
    const float sourceHeight = static_cast<float>(edgeHeight == 0 ? h - 2 * cornerHeight : h);
    const float top = static_cast<float>(T + sCH - sEH);
    const float left = static_cast<float>(L - sEW), right = static_cast<float>(L + w + sCW - sEW);
    DrawPart(p, 0, 0, ew, sourceHeight, left, top, left + sEW, top + h, c);
    DrawPart(p, pw - ew, 0, pw, sourceHeight, right, top, right + sEW, top + h, c);
  }
  if (D3DTexture* p = frameParts[2]; p && edgeHeight) {
    const float ph = ImageHeight(p), eh = static_cast<float>(edgeHeight);
    const float sourceWidth = static_cast<float>(edgeWidth == 0 ? w - 2 * cornerWidth : w);
    const float left = static_cast<float>(L + sCW - sEW);
    const float top = static_cast<float>(T - sEH), bottom = static_cast<float>(T + h + sCH - sEH);
    DrawPart(p, 0, 0, sourceWidth, eh, left, top, left + w, top + sEH, c);
    DrawPart(p, 0, ph - eh, sourceWidth, ph, left, bottom, left + w, bottom + sEH, c);
  }
}

void CSelectMenu::DrawScrollParts(int w, int h, int L, int T, float s) {
  // Cleared before any return, so a part that is not drawn this time has an empty rectangle and
  // cannot be hit at its old place.
  upArrowRect = downArrowRect = thumbRect = RECT{};
  thumbHeight = 0;
  D3DTexture* p = frameParts[4];
  if (Count() < 2 || !p) return;
  const menu2::SFrameDefinition& d = SelectMenus().definition;
  // The picture is four quarters: the thumb's caps at top left, its body at top right, the down
  // arrow at bottom left and the up arrow at bottom right.
  const float hw = ImageWidth(p) / 2, hh = ImageHeight(p) / 2;
  const int shw = static_cast<int>(hw * s), shh = static_cast<int>(hh * s);
  const D3DCOLOR c = frameColour;
  if (!(flags & (kMenuInactive | kMenuNoThumb | kMenuDisabled)) && contentHeight > h) {
    // The thumb is normally one scaled quarter high and shrinks only for very long lists. With h
    // 200, lines of 20 and a quarter of 16, content of 1000 gives 16 (200 >= 50 + 16), while
    // content of 10000 gives 200 * 200 / 10000 = 4.
    int th = h >= contentHeight / std::max(lineHeight, 1) + shh ? shh : std::min(shh, h * h / contentHeight);
    const int tx = static_cast<int>(d.scrollBarX * s) + w + L;
    // Maps the scroll range onto the room left beside the thumb: h 200, thumb 16, content 1000 and
    // scroll 400 give 184 * 400 / 800 = 92 pixels down.
    const int ty = T + static_cast<int>(d.scrollBarY * s) + (h - th) * scroll / std::max(contentHeight - h, 1);
    const float x0 = static_cast<float>(tx), x1 = static_cast<float>(tx + shw);
    if (th > 0) DrawPart(p, hw, 1, 2 * hw, hh - 1, x0, static_cast<float>(ty), x1, static_cast<float>(ty + th), c);
    // The caps: the top one just above the thumb, the bottom one just below it.
    const int half = th / 2, lift = shh / 2;
    DrawPart(p, 0, 0, hw, hh / 2, x0, static_cast<float>(ty - lift), x1, static_cast<float>(ty + half - lift), c);
    DrawPart(p, 0, hh / 2, hw, hh, x0, static_cast<float>(ty + th), x1, static_cast<float>(ty + th + half), c);
    // The caps count as part of the thumb for the mouse, and a drag measures its grab offset from
    // this top.
    thumbRect = RECT{tx, ty - shh / 2, tx + shw, ty + th + shh / 2};
    thumbHeight = th;
  }
  if (flags & (kMenuInactive | kMenuNoArrows | kMenuDisabled)) return;
  // Needs both hidden content below and a cursor short of the last line; the up arrow mirrors this
  // at the top.
  if (scroll + h < contentHeight && current < Count() - 1) {
    const int ax = static_cast<int>(d.downArrowX * s) - shw / 2 + downArrowDx + L + w / 2;
    const int ay = static_cast<int>(d.downArrowY * s) + downArrowDy + h + T;
    DrawPart(p, 0, hh, hw, 2 * hh, static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(ax + shw),
             static_cast<float>(ay + shh), c);
    downArrowRect = RECT{ax, ay, ax + shw, ay + shh};
  }
  if (scroll > 0 && current > 0) {
    const int ax = static_cast<int>(d.upArrowX * s) - shw / 2 + upArrowDx + L + w / 2;
    const int ay = static_cast<int>(d.upArrowY * s) + upArrowDy - shh + T;
    DrawPart(p, hw, hh, 2 * hw, 2 * hh, static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(ax + shw),
             static_cast<float>(ay + shh), c);
    upArrowRect = RECT{ax, ay, ax + shw, ay + shh};
  }
}

// Gives the shared font unless shrinking is on and the caption is too big. The smaller face is
// then made once and kept for this index; later calls return it without measuring, so it does not
// follow a new caption or width while the entry stays.
D3DFont* CSelectMenu::LineFont(std::int32_t index, int rowHeight) {
  if (!shrinkToFit || !font) return font;
  D3DFont*& own = lineFonts_[static_cast<std::size_t>(index)];
  if (own) return own;
  const SelectMenuItem* item = items_[static_cast<std::size_t>(index)];
  const int w = contentRect.right - contentRect.left;
  SIZE size{};
  font->MeasureText(&size, item->caption);
  const bool wide = size.cx > w, tall = size.cy > rowHeight;
  if (!wide && !tall) return font;
  LOGFONTA record = font->record;
  // A width of 0 in a LOGFONT leaves the choice to the font mapper, so half the height stands in
  // as the base to scale from.
  const LONG baseWidth = record.lfWidth ? record.lfWidth : record.lfHeight / 2;
  // A base width of 12 with a caption of 300 pixels in a content of 200 becomes 12 * 200 / 300 =
  // 8.
  if (wide && size.cx > 0) record.lfWidth = std::max<LONG>(1, baseWidth * w / size.cx);
  if (tall && size.cy > 0) record.lfHeight = std::max<LONG>(1, record.lfHeight * rowHeight / size.cy);
  // The faces keep their proportions whatever the width asked for, so a caption that is too
  // wide also gets the height that makes it fit.
  if (wide && size.cx > 0) record.lfHeight = std::max<LONG>(1, std::min<LONG>(record.lfHeight, font->record.lfHeight * w / size.cx));
  D3DFont* made = nullptr;
  // On failure the entry stays null: the line uses the shared font now, and the next call tries
  // again.
  if (FAILED(D3D_GetFont(&made, &record, 256, 0))) {
    if (made) made->Release();
    return font;
  }
  own = made;
  return own;
}

void CSelectMenu::DrawLines(int w, int h, int L, int T) {
  SelectMenuState& st = SelectMenus();
  const int lh = lineHeight;
  if (lh <= 0) return;
  // Without smooth scrolling the offset drops to a whole line: scroll 50 with lines of 24 shows
  // from 48.
  const int shown = (flags & kMenuSmooth) ? scroll : scroll / lh * lh;
  for (int i = 0; i < Count(); ++i) {
    const int rowTop = T - shown + i * lh;
    if (rowTop + lh <= T) continue;
    if (rowTop >= T + h) break;
    const int top = std::max(rowTop, T), bottom = std::min(rowTop + lh, T + h);
    SelectMenuItem* item = items_[static_cast<std::size_t>(i)];
    if (st.active == this && !(flags & (kMenuDisabled | kMenuInactive)) && i == current && !(item->flags & kItemNoBar)) {
      // The alpha is 255 at time 0, falls to 0 at about 0.79 seconds and is back at about 1.57.
      const auto a = static_cast<D3DCOLOR>(std::fabs(std::cos(2 * st.pulseTime)) * 255);
      menu2::CRenderStateGuard zenable(D3DRS_ZENABLE, D3DZB_FALSE);
      menu2::CRenderStateGuard zwrite(D3DRS_ZWRITEENABLE, FALSE);
      // DrawAll's alpha test rejects anything under 96, which would cut off the dim part of each
      // pulse.
      menu2::CRenderStateGuard alphatest(D3DRS_ALPHATESTENABLE, FALSE);
      // Adds the blue to what is behind instead of covering it. The four guards end with this
      // block, so the caption is drawn with the former states.
      menu2::CRenderStateGuard destblend(D3DRS_DESTBLEND, D3DBLEND_ONE);
      FillRect(L, top, L + w, bottom, (a << 24) | 0x0000A0u);
    }
    if (i == current && (flags & kMenuCursorMoved)) PlaceSelectMenuPointer(this, RECT{L, top, L + w, bottom});
    // The handler gets the whole row, even where the content's border cuts it, and the item's own
    // extent as its right side.
    SelectMenuDrawItem drawItem{i, RECT{L, rowTop, L + item->extent.right, rowTop + lh}, item};
    const Ref self(this);
    const std::int32_t drawn = Notify(kEventDrawLine, reinterpret_cast<std::intptr_t>(&drawItem));
    if (!self) return;
    // A non-zero answer means no caption from here; the cursor bar is already on the screen by
    // then.
    if (drawn != 0) continue;
    if (!item->caption || !font) continue;
    D3DFont* f = LineFont(i, bottom - top);
    SIZE size{};
    f->MeasureText(&size, item->caption);
    // Centres the block of text lines in the row: a row of 48 with two lines of 20 starts 4 pixels
    // down.
    const int textY = top + (bottom - top - linesPerItem * static_cast<int>(font->lineHeight)) / 2;
    int textX = L;
    if (item->flags & kItemCentred) textX += (w - size.cx) / 2;
    else if (item->flags & kItemRight) textX += w - size.cx;
    // The colour is kept in the font, which lines can share, so it has to be set before each
    // caption.
    f->colour = item->colour;
    if (top == rowTop && bottom == rowTop + lh) {
      D3DFont::DrawAt(f, textX, textY, item->caption);
    } else {
      // A row cut by the content's top or bottom shows only its part inside.
      IDirect3DDevice9* device = Device();
      // The scissor rectangle has no guard, so it is put back by hand, and it is changed only if
      // the old one could be read.
      RECT savedClip{};
      const bool haveClip = device && SUCCEEDED(device->GetScissorRect(&savedClip));
      menu2::CRenderStateGuard scissor(D3DRS_SCISSORTESTENABLE, TRUE);
      const RECT clip{L, top, L + w, bottom};
      if (haveClip) device->SetScissorRect(&clip);
      D3DFont::DrawAt(f, textX, textY, item->caption);
      if (haveClip) device->SetScissorRect(&savedClip);
    }
  }
}

void CSelectMenu::Draw() {
  if (flags & kMenuHidden) return;
  // Tells DrawAll's later loop that this menu has had its turn; the input step clears the flag
  // each frame.
  flags |= kMenuDrawn;
  const Ref self(this);
  // A non-zero answer skips everything below, including the after-draw event and the clearing of
  // the cursor-moved flag.
  if (Notify(kEventBeforeDraw, 0) != 0 || !self) return;
  IDirect3DDevice9* device = Device();
  // An inactive menu draws nothing here but still gets its events before and after.
  if (!(flags & kMenuInactive) && device) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Set again for each menu, because the background of the one before may have left the wrap
    // mode on.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // The frame pictures are at natural size for a line of 24 pixels; a line of 36 gives 1.5.
    const float s = static_cast<float>(lineHeight) / 24.0f;
    // Point sampling is used only when neither the view nor the menu is scaled, since uneven
    // pixels would show otherwise.
    const DWORD filter = CurrentView().scale == 1.0 && s == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    if (Count() > 0 && !font) {
      SetFont(logFont);
      if (!font) return;  // no font: not drawn in this frame
    }
    const int w = contentRect.right - contentRect.left, h = contentRect.bottom - contentRect.top;
    const int L = contentRect.left, T = contentRect.top;
    DrawFrame(w, h, L, T, s);
    DrawScrollParts(w, h, L, T, s);
    DrawLines(w, h, L, T);
    if (!self) return;
  }
  // Cleared only after the lines are drawn, as DrawLines uses it to place the pointer at the
  // cursor row.
  flags &= ~kMenuCursorMoved;
  Notify(kEventAfterDraw, 0);
}

// Works front to back: the menu in front is drawn first at the smallest depth, and the depth test
// then keeps those behind from painting over it.
void CSelectMenu::DrawAll() {
  SelectMenuState& st = SelectMenus();
  if (st.menus.empty() || !Device()) return;
  menu2::CRenderStateGuard zenable(D3DRS_ZENABLE, D3DZB_TRUE);
  menu2::CRenderStateGuard zfunc(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  menu2::CRenderStateGuard zwrite(D3DRS_ZWRITEENABLE, TRUE);
  menu2::CRenderStateGuard alphatest(D3DRS_ALPHATESTENABLE, TRUE);
  // Pixels with an alpha under 96 write neither colour nor depth, so menus behind show through the
  // frame's clear parts.
  menu2::CRenderStateGuard alpharef(D3DRS_ALPHAREF, 96);
  menu2::CRenderStateGuard alphafunc(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  menu2::CRenderStateGuard cull(D3DRS_CULLMODE, D3DCULL_NONE);
  // These guards are given no value: they hold the states that Draw goes on to change.
  menu2::CRenderStateGuard blend(D3DRS_ALPHABLENDENABLE);
  menu2::CRenderStateGuard srcblend(D3DRS_SRCBLEND);
  menu2::CRenderStateGuard destblend(D3DRS_DESTBLEND);
  menu2::CSamplerStateGuard addressU(D3DSAMP_ADDRESSU);
  menu2::CSamplerStateGuard addressV(D3DSAMP_ADDRESSV);
  menu2::CFilterScope filter(CurrentView().scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  menu2::CTextureGuard texture;
  menu2::CFvfGuard fvf;
  menu2::CScreenDepthGuard depthGuard;
  float depth = 0.01f;
  g_screenQuadDepth = depth;
  CSelectMenu* active = st.active;
  if (active && active->drawGroup == 0) {
    active->Draw();
    // The handler may have made another menu active while the first was drawn; the new one then
    // gets the front depth too.
    if (st.active && st.active != active && Exists(st.active)) st.active->Draw();
  }
  // Handlers may delete menus and make others while these are drawn: the passes hold references.
  auto snapshot = [&st] { return std::vector<Ref>(st.menus.rbegin(), st.menus.rend()); };
  int previousGroup = INT_MIN;
  for (const Ref& ref : snapshot()) {
    CSelectMenu* m = ref.Get();
    // Leaves out menus deleted since the snapshot, those already drawn or hidden, and an active
    // menu in a group, which comes last.
    if (!m || (m->flags & (kMenuDrawn | kMenuHidden)) || (m == st.active && m->drawGroup != 0)) continue;
    // Neighbours in the list with the same positive group share one depth; any other menu goes a
    // step back. Groups 0, 2, 2, 0 get 0.02, 0.03, 0.03 and 0.04.
    if (m->drawGroup < 1 || m->drawGroup != previousGroup) depth += 0.01f;
    previousGroup = m->drawGroup;
    g_screenQuadDepth = depth;
    m->Draw();
  }
  // Drawn after its group but at the front depth, so it passes the depth test over the others.
  if (st.active && st.active->drawGroup != 0 && Exists(st.active)) {
    g_screenQuadDepth = 0.01f;
    st.active->Draw();
  }
  // The last event runs without depth writes and alpha test; the guards still restore both on
  // return.
  zwrite.Set(FALSE);
  alphatest.Set(FALSE);
  // A fresh snapshot, so menus made during the drawing get this event as well.
  for (const Ref& ref : snapshot())
    if (CSelectMenu* m = ref.Get(); m && !(m->flags & kMenuHidden)) m->Notify(kEventAfterAll, 0);
}
