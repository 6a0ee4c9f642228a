// Balloon drawing: the nine-slice frame kept inside the view, the tail, the title, body and
// picture, the owner's callbacks, and the frame tick's pass over the balloons no owner drew.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/view.h"
#include "graphics/balloon/text_balloon.h"

namespace {

// Render states saved around a draw and put back afterwards.
template <std::size_t N>
class SavedStates {
 public:
  // Keeps a reference to the caller's array, which must outlive this object; both users pass a
  // static one.
  explicit SavedStates(const D3DRENDERSTATETYPE (&states)[N]) : states_(states) {
    for (std::size_t i = 0; i < N; ++i) AppDevice()->GetRenderState(states_[i], &values_[i]);
  }
  ~SavedStates() {
    for (std::size_t i = 0; i < N; ++i) AppDevice()->SetRenderState(states_[i], values_[i]);
  }
  // A copy would put the same states back a second time, at the end of its own scope.
  SavedStates(const SavedStates&) = delete;
  SavedStates& operator=(const SavedStates&) = delete;

 private:
  const D3DRENDERSTATETYPE (&states_)[N];
  DWORD values_[N] = {};
};

// Writes the colour into the font before DrawAt can test for null, so callers check the font
// first.
void DrawTextIn(D3DFont* font, int x, int y, const char* text, D3DCOLOR colour) {
  font->colour = colour;
  D3DFont::DrawAt(font, x, y, text);
}

// A dark copy one pixel down-right (unless the text is black), the text, and a quarter-alpha
// copy over it that thickens light text.
void DrawShadowedText(D3DFont* font, int x, int y, const char* text, D3DCOLOR colour) {
  if (colour != 0xFF000000u) DrawTextIn(font, x + 1, y + 1, text, 0xFF000000u);
  DrawTextIn(font, x, y, text, colour);
  // The shift keeps the top six alpha bits, a quarter of the value: 0xFF40C0FF gives 0x3F40C0FF.
  // Below 0x04000000 the result would have zero alpha, so that pass is skipped.
  if (colour >= 0x04000000u) DrawTextIn(font, x, y, text, (colour & 0xFFFFFFu) | ((colour >> 26) << 24));
}

void DrawCell(D3DTexture* texture, float l, float t, float r, float b, float sl, float st, float sr, float sb) {
  const float destination[4] = {l, t, r, b}, source[4] = {sl, st, sr, sb};
  texture->DrawQuad(destination, source, 0xFFFFFFFFu);
}

}  // namespace

HRESULT D3DFont::DrawAt(D3DFont* font, int x, int y, const char* text) {
  if (!font) return E_POINTER;
  const D3DXVECTOR2 origin(0.0f, 0.0f);
  return font->Draw(x, y, &origin, 1, text);
}

// The texture is a grid of four by four cells whose first three columns and rows hold the nine
// slices. Corners keep their size, edges stretch along one axis and the centre along both. With a
// 128 pixel wide texture q is 32, so the middle column is read from 32 to 64.
void CTextBalloon::DrawFrame() {
  const float q = static_cast<float>(CellWidth()), r = static_cast<float>(CellHeight());
  const float L = static_cast<float>(rect.left), T = static_cast<float>(rect.top);
  const float R = static_cast<float>(rect.right), B = static_cast<float>(rect.bottom);
  DrawCell(frame, L, T, L + q, T + r, 0, 0, q, r);                          // top-left
  DrawCell(frame, R - q, T, R, T + r, 2 * q, 0, 3 * q, r);                  // top-right
  DrawCell(frame, R - q, B - r, R, B, 2 * q, 2 * r, 3 * q, 3 * r);          // bottom-right
  DrawCell(frame, L, B - r, L + q, B, 0, 2 * r, q, 3 * r);                  // bottom-left
  DrawCell(frame, L + q, T, R - q, T + r, q, 0, 2 * q, r);                  // top edge
  DrawCell(frame, L + q, B - r, R - q, B, q, 2 * r, 2 * q, 3 * r);          // bottom edge
  DrawCell(frame, L, T + r, L + q, B - r, 0, r, q, 2 * r);                  // left edge
  DrawCell(frame, R - q, T + r, R, B - r, 2 * q, r, 3 * q, 2 * r);          // right edge
  DrawCell(frame, L + q, T + r, R - q, B - r, q, r, 2 * q, 2 * r);          // centre
}

// The tail picture is one cell wide and two high, at the top of the texture's fourth column. It is
// centred on the anchor's x, so it still points there when Draw has shifted the frame sideways.
void CTextBalloon::DrawTail() {
  const int q = CellWidth(), r = CellHeight();
  const float left = static_cast<float>(anchorX - q / 2), right = left + static_cast<float>(q);
  // A tail flag decides the side, up before down; without one, an anchor above the frame's top
  // edge gives an upward tail.
  bool up = (flags & kBalloonTailUp) || (!(flags & kBalloonTailDown) && anchorY < rect.top);
  if (up) {
    // Half of the tail's height lies over the frame, which is why DrawFrame has to run first.
    float top = static_cast<float>(rect.top - r - 1);
    DrawCell(frame, left, top, right, top + 2.0f * r, 3.0f * q, 2.0f * r, 4.0f * q, 0);  // flipped
  } else {
    float top = static_cast<float>(rect.bottom - r);
    DrawCell(frame, left, top, right, top + 2.0f * r, 3.0f * q, 0, 4.0f * q, 2.0f * r);
  }
}

void CTextBalloon::DrawContents(int originX, int originY) {
  int y = originY;
  if (font && !title.empty()) {
    DrawShadowedText(font, originX, y, title.c_str(), 0xFF40C0FFu);
    y += lineHeight;
  }
  if (font && !body.empty()) {
    // strtok_r writes terminators into its input, so it works on a copy and the body survives for
    // the next frame.
    std::string copy = body;
    const char* separators = literalSlash ? "\n" : "\n/";
    char* state = nullptr;
    // strtok_r skips runs of separators, so empty lines take no height: "a\n\nb" puts b one line
    // below a.
    for (char* token = strtok_r(copy.data(), separators, &state); token; token = strtok_r(nullptr, separators, &state)) {
      DrawTextIn(font, originX, y, token, 0xFF000000u);
      // The second pass at quarter alpha strengthens the smoothed edges, as DrawShadowedText does
      // for black text.
      DrawTextIn(font, originX, y, token, 0x3F000000u);
      y += lineHeight;
    }
  }
  if (picture) {
    // The picture fills four by four cells, starting one cell in from the left. Its lower edge
    // stands 1.4 cells above the frame's, rounded down: with r = 16 that is 22 pixels.
    const int q = CellWidth(), r = CellHeight();
    const float left = static_cast<float>(rect.left + q);
    const float bottom = static_cast<float>(rect.bottom - static_cast<int>(r * 1.4));
    const float destination[4] = {left, bottom - 4.0f * r, left + 4.0f * q, bottom};
    picture->Draw(destination, nullptr, 0xFFFFFFFFu);
  }
}

// Draws the balloon between the two owner callbacks. The rectangle is moved into the view only
// while this runs, so DrawFrame, DrawTail, DrawContents and the second callback all see the
// shifted one.
int CTextBalloon::Draw() {
  // Set before anything can return, so DrawAll passes over this balloon even when the owner drew
  // it.
  flags |= kBalloonDrawn;
  if (callback && callback(this, 1, nullptr, userData)) return 1;
  IDirect3DDevice9* d = AppDevice();
  if (!d || !frame) return 1;
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  // Kept inside the view for this draw only: left, then right, then top, then bottom win.
  const RECT stored = rect;
  if (!(flags & kBalloonFree)) {
    const RECT& view = CurrentView().rect;
    auto shift = [](LONG& low, LONG& high, LONG by) {
      low += by;
      high += by;
    };
    // The later test wins when the balloon is wider than the view. With a view from 0 to 640, a
    // balloon at -30 to 170 moves to 0 to 200, while one at 0 to 700 ends at -60 to 640.
    if (rect.left < view.left) shift(rect.left, rect.right, view.left - rect.left);
    if (rect.right > view.right) shift(rect.left, rect.right, view.right - rect.right);
    if (rect.top < view.top) shift(rect.top, rect.bottom, view.top - rect.top);
    if (rect.bottom > view.bottom) shift(rect.top, rect.bottom, view.bottom - rect.bottom);
  }

  DrawFrame();
  if (!noTail) DrawTail();

  // The text starts one cell in, or five when a picture takes the four cells after the first.
  int origin[2] = {rect.left + (picture ? 5 : 1) * CellWidth(), rect.top + CellHeight()};
  {
    static const D3DRENDERSTATETYPE kSaved[] = {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE,
                                                D3DRS_ALPHAFUNC, D3DRS_ALPHAREF};
    // The enclosing block ends this object's life before the second callback, so the owner gets
    // the depth and alpha-test states as they were before the text.
    SavedStates saved(kSaved);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Greater than 0 discards only fully transparent pixels.
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_ALPHAREF, 0);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    if (textThreshold >= 0.0) DrawContents(origin[0], origin[1]);
  }
  if (callback) callback(this, 2, origin, userData);
  rect = stored;
  return 1;
}

// Draws what is neither drawn nor hidden, in creation order; with the depth test off, newer
// balloons cover older ones. ClearDrawnFlags must have run earlier in the frame, or balloons drawn
// in the last one would be skipped.
void CTextBalloon::DrawAll() {
  // A copy, because callbacks can change the live list and that would invalidate an iterator over
  // it.
  const std::vector<CTextBalloon*> live = LiveList();
  if (live.empty() || !AppDevice()) return;
  static const D3DRENDERSTATETYPE kSaved[] = {D3DRS_ZENABLE,         D3DRS_ZWRITEENABLE, D3DRS_ZFUNC,
                                              D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC,    D3DRS_ALPHAREF};
  SavedStates saved(kSaved);
  IDirect3DDevice9* d = AppDevice();
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  d->SetRenderState(D3DRS_ALPHAREF, 1);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  for (CTextBalloon* b : live) {
    // An owner's callback may close balloons while others are drawn.
    const auto& now = LiveList();
    // The copied pointer may belong to a balloon already closed and deleted, so it is looked up by
    // address before its flags are read.
    if (std::find(now.begin(), now.end(), b) == now.end()) continue;
    if (!(b->flags & (kBalloonDrawn | kBalloonHidden))) b->Draw();
  }
}
