// Drawing of the backlog overlay: the darkened view, the highlighted row, the scroll
// controls from the picture "frame4", each row's name and lines with a shadow that closes
// in as the overlay fades in, and the voice mark of rows that can replay a voice.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/view.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"
#include "menu2/menu_textures.h"
#include "scenario/backlog.h"
#include "scenario/backlog_view.h"
#include "scenario/message_window.h"
#include "scenario/name_plates.h"
#include "scenario/text_layout.h"
#include "scenario/window_buttons.h"

namespace {

constexpr std::uint32_t kLoop = 0x18;

// Owns one reference to each font made for an entry style. The message window's own font is never
// stored here, so releasing the cache does not touch it.
std::vector<D3DFont*>& FontCache() {
  static std::vector<D3DFont*> fonts;
  return fonts;
}

// The argument order matters: only the first style's zero height is replaced. With a window font
// of height 24, a style of height 0 matches a record of height 24. Fields left out here, such as
// the character set, do not tell two styles apart, so such entries share a font.
bool SameStyle(const LOGFONTA& a, const LOGFONTA& b, LONG zeroHeight) {
  const LONG h = a.lfHeight == 0 ? zeroHeight : a.lfHeight;
  return h == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
         std::strncmp(a.lfFaceName, b.lfFaceName, sizeof a.lfFaceName) == 0;
}

// Looks in the fonts already made first and then at the current window's font, which saves making
// a second font for entries in the window's usual style.
D3DFont* FindCachedFont(const LOGFONTA& style) {
  D3DFont* window = MessageFont(CurrentMessageWindowIndex());
  const LONG zero = window ? window->record.lfHeight : 0;
  for (D3DFont* f : FontCache())
    if (SameStyle(style, f->record, zero)) return f;
  if (window && SameStyle(style, window->record, zero)) return window;
  return nullptr;
}

// The result is borrowed: the cache or the message window keeps ownership, so callers must not
// release it. When a font cannot be made, the row falls back to the window's font, which may
// itself be null. That failure is not stored, so the next draw tries again.
D3DFont* EntryFont(const BacklogEntry& e) {
  if (D3DFont* f = FindCachedFont(e.style)) return f;
  D3DFont* window = MessageFont(CurrentMessageWindowIndex());
  LOGFONTA style = e.style;
  if (style.lfHeight == 0 && window) style.lfHeight = window->record.lfHeight;
  D3DFont* made = nullptr;
  if (FAILED(D3D_GetFont(&made, &style, 256, 0)) || !made) {
    if (made) made->Release();
    return window;
  }
  FontCache().push_back(made);
  return made;
}

// The file lookup happens once and its result holds for the rest of the run, as this is asked for
// each voiced row on every draw.
int VoiceSpriteState() {  // -1 not looked up, 0 missing, 1 present
  static int state = -1;
  if (state < 0) state = LocateFile(GetResourcePath(11, "voice"), nullptr, nullptr) ? 1 : 0;
  return state;
}

IDirect3DDevice9* Device() { return g_d3dApp && g_d3dApp->HasDevice() ? g_d3dApp->device : nullptr; }

// Takes screen pixels directly, because the vertices are already transformed (rhw 1). The device
// is not checked here, so the caller must have done so. The colour's alpha works only with the
// blend states DrawBacklog sets beforehand.
void FillQuad(float l, float t, float r, float b, D3DCOLOR colour) {
  IDirect3DDevice9* d = Device();
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  const Vertex v[4] = {{l, t, 0, 1, colour}, {r, t, 0, 1, colour}, {l, b, 0, 1, colour}, {r, b, 0, 1, colour}};
  d->SetTexture(0, nullptr);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
}

// The glyphs of the rows: a shadow, then the glyph, offset by the fade's spread.
struct GlyphPass {
  int alpha = 255;
  int spread = 0;
};
// LayoutTextLine gets DrawBacklogGlyph as a plain function pointer, so the fade values reach it
// through this global. DrawBacklog must set it before it lays out the first row.
GlyphPass g_glyphPass;

// Shadow and glyph move apart by the spread. At 0 the shadow lies 2 pixels right and down; at 4 it
// lies at +6 and the glyph at -4, so they are 10 apart. The alpha in the given colour is ignored
// in favour of the pass's alpha.
void DrawBacklogGlyph(int x, int y, D3DFont* font, std::uint32_t colour, const char* text) {
  if (!font) return;
  static const D3DXVECTOR2 kOnce[1] = {{0, 0}};
  const D3DCOLOR old = font->colour;
  const DWORD flags = font->flags;
  font->flags = flags | D3DFONT_NOCOLORTAGS | D3DFONT_NOICONS;
  const std::uint32_t a = static_cast<std::uint32_t>(g_glyphPass.alpha) << 24;
  const int s = g_glyphPass.spread;
  font->colour = a | 0x101010u;
  font->Draw(x + s + 2, y + s + 2, kOnce, 1, text);
  font->colour = a | (colour & 0xFFFFFFu);
  font->Draw(x - s, y - s, kOnce, 1, text);
  // The font may be the message window's own, so its colour and flags must be put back or the
  // window's text would change with the backlog.
  font->colour = old;
  font->flags = flags;
}

void DrawControls(const BacklogViewState& v, int alpha) {
  D3DTexture* picture = v.controls.get();
  if (!picture || !picture->texture) return;
  const float w = static_cast<float>(picture->sourceWidth), g = static_cast<float>(picture->sourceHeight);
  const D3DCOLOR colour = static_cast<D3DCOLOR>(alpha) << 24 | 0xFFFFFFu;
  auto quad = [&](const RECT& r, float sl, float st, float sr, float sb) {
    const float dst[4] = {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                          static_cast<float>(r.bottom)};
    const float src[4] = {sl, st, sr, sb};
    D3D_DrawTextureQuad(picture, dst, src, colour);
  };
  // Buttons from the lower half (up: right half, down: left half), one-pixel insets.
  if (v.up.enabled) quad(v.up.rect, w / 2 + 1, g / 2 + 1, w - 1, g - 1);
  if (v.down.enabled) quad(v.down.rect, 1, g / 2 + 1, w / 2 - 1, g - 1);
  // The thumb shows only when there is something to scroll: a range of at least 1 and at least one
  // usable direction.
  if (!v.bar.enabled || v.bar.range < 1 || !(v.up.enabled || v.down.enabled)) return;
  // The thumb: top cap, body and bottom cap from the upper left quarter.
  const RECT& t = v.bar.thumb;
  // The caps take a quarter of the thumb each and the body the rest: a thumb 40 pixels high gives
  // 10, 20 and 10. The minimum of 1 keeps a cap on a very short thumb.
  const int cap = std::max<int>(1, (t.bottom - t.top) / 4);
  quad({t.left, t.top, t.right, t.top + cap}, 0, 0, w / 2, g / 8);
  quad({t.left, t.top + cap, t.right, t.bottom - cap}, 0, g / 8, w / 2, g * 3 / 8);
  quad({t.left, t.bottom - cap, t.right, t.bottom}, 0, g * 3 / 8, w / 2, g / 2);
}

}  // namespace

// The picture is fetched only while the view holds none, so repeated calls are cheap, and a
// picture that was missing is asked for again.
SIZE LoadBacklogControls(BacklogViewState& v) {
  menu2::TexturePtr& picture = v.controls;
  if (!picture) picture = menu2::GetFramePart(4);
  if (!picture || !picture->texture) return {0, 0};
  return {static_cast<LONG>(picture->sourceWidth), static_cast<LONG>(picture->sourceHeight)};
}

// Nulls the caller's slot as well. Calling it on an empty slot does nothing, so DrawBacklog can
// call it on every draw for rows without an icon.
void ReleaseBacklogIcon(ISprite*& icon) {
  delete icon;
  icon = nullptr;
}

void ReleaseBacklogFonts() {
  for (D3DFont* f : FontCache()) f->Release();
  FontCache().clear();
}

void DrawBacklog() {
  BacklogViewState* v = BacklogViewRecord();
  if (!v) return;
  const double a = BacklogAlpha(*v);
  // A closed overlay lives on until its fade has run out, and is destroyed here; v is dangling
  // afterwards. An open overlay at alpha 0 is just starting its fade and must stay. The test
  // precedes the device check, so a missing device does not keep a closed overlay alive.
  if (a <= 0.0 && !v->open) {
    DestroyBacklogView();
    return;
  }
  IDirect3DDevice9* d = Device();
  if (!d) return;
  const RECT view = CurrentView().rect;
  // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift makes the quad's
  // edges fall between pixels.
  const float l = static_cast<float>(view.left) - 0.5f, t = static_cast<float>(view.top) - 0.5f;
  const float r = static_cast<float>(view.right) - 0.5f, b = static_cast<float>(view.bottom) - 0.5f;
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  v->backAlpha = a;
  FillQuad(l, t, r, b, static_cast<D3DCOLOR>(static_cast<int>(128 * a)) << 24);
  const int h = (view.bottom - view.top) / 4;
  if (v->highlight >= 0 && v->highlight < 4) {
    v->highlightAlpha = a;
    // Additive blending makes the highlight add blue to the darkened view instead of covering it.
    // The normal blend must return afterwards, as the controls and text rely on it.
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const float top = t + static_cast<float>(v->highlight * h);
    FillQuad(l, top, r, top + static_cast<float>(h),
             static_cast<D3DCOLOR>(static_cast<int>(192 * a)) << 24 | 0xA0u);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  const int alpha = std::clamp(static_cast<int>(255 * a), 0, 255);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  DrawControls(*v, alpha);
  const double m = CurrentView().scale;
  const int c = CellSize();
  const int pitch = static_cast<int>(1.3 * c);
  // Centres a block 28 cells wide. With a view 800 wide and cells of 24, the block is 672 wide and
  // starts 64 from the left edge.
  const int x0 = view.left + ((view.right - view.left) - 28 * c) / 2;
  g_glyphPass.alpha = alpha;
  // Runs from 4 scaled pixels at alpha 0 to none at alpha 1; at alpha 0.5 and scale 1 it is 2. The
  // bounds hold it in that range should the alpha leave 0 to 1.
  g_glyphPass.spread = static_cast<int>(std::min(4.0 * m, std::max(0.0, (1.0 - a) * 4.0 * m)));
  for (int row = 0; row < 4; ++row) {
    const BacklogEntry* e = BacklogRowEntry(row);
    if (!e) {
      ReleaseBacklogIcon(v->icons[row]);
      continue;
    }
    const int rowTop = view.top + row * h;
    // Centres four line pitches in the row: one for the name and three for text. A row 150 high
    // with a pitch of 31 leaves 26, so the text starts 13 down.
    const int textTop = rowTop + (h - 4 * pitch) / 2;
    D3DFont* font = EntryFont(*e);
    if (!e->name.empty()) {
      const NamePlateRecord& plate = GetNamePlate(e->name.c_str());
      const std::string name = ApplyNamePlate(plate, e->name);
      std::size_t at = 0;
      std::string line(static_cast<std::size_t>(std::max(0, plate.indent)) * 2, ' ');
      LayoutTextLine(textTop, x0, name, &at, line, plate.colour, true, &DrawBacklogGlyph, font, false);
    }
    const int fontHeight = font ? std::abs(static_cast<int>(font->record.lfHeight)) : c;
    // Counts laid-out lines across all of the entry's texts, so a wrapped text pushes the next
    // ones down. An empty text takes no line. The limit of 16 also ends the loop if the layout
    // stops advancing.
    int k = 0;
    for (const std::string& text : e->lines) {
      for (std::size_t at = 0; at < text.size() && k < 16; ++k) {
        std::string line;
        // The first line sits one pitch below the top even when the entry has no name. A font
        // taller than a cell widens the step by the difference: cell 24, pitch 31 and font 30 give
        // 37.
        const int y = textTop + pitch + k * (fontHeight - c + pitch);
        LayoutTextLine(y, x0 - c, text, &at, line, 0xFFFFFFFFu, true, &DrawBacklogGlyph, font, false);
      }
    }
    if (!RowHasAudibleVoice(row)) {
      ReleaseBacklogIcon(v->icons[row]);
      continue;
    }
    if (VoiceSpriteState() == 1) {
      ISprite*& icon = v->icons[row];
      if (!icon && (icon = ISprite::Create("voice")) != nullptr) {
        icon->SetAnimation("VOICE", kLoop | kSpriteVisible, 0.0);
        for (const ISprite* other : v->icons)
          if (other && other != icon) {
            // A new icon takes over the running time of one already shown, so that the icons of
            // all rows animate in step.
            icon->elapsed = other->elapsed;
            break;
          }
      }
      if (icon) {
        PlaceWindowSprite(icon, x0 - c, textTop + pitch);
        icon->colour = static_cast<std::uint32_t>(alpha) << 24 | 0xFFFFFFu;
        icon->Draw(true);
      }
    } else if (font) {
      // Without the voice picture a text mark stands in for it, drawn as a glyph so that it fades
      // and spreads with the row's text.
      std::string mark = "\x81\xF4";  // "♪"
      const GlyphPass saved = g_glyphPass;
      DrawBacklogGlyph(x0 - 3 * c, textTop + pitch, font, 0xFFFFFF00u, mark.c_str());
      g_glyphPass = saved;
    }
  }
}
