// The toplevel process's freeze of the scene under the menus and its exact restore, and its
// drawing: the last frame, halved and blurred by five offset passes, on black.
#include <vector>

#include "core/input/di_application.h"
#include "core/view.h"
#include "framework/graphic/state_guards.h"
#include "frontend/sysmenu/toplevel.h"
#include "graphics/balloon/text_balloon.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"
#include "menu2/select_menu.h"

namespace {
constexpr std::uint32_t kListBlockBits = kMenuDisabled | kMenuInactive;  // 0x0002 | 0x8000
// Halves red, green and blue and keeps alpha. The mask clears the bit that the shift carries into
// the next channel: 0xFFFF8040 becomes 0xFF7F4020.
std::uint32_t Dimmed(std::uint32_t c) { return (c & 0xFF000000u) | ((c >> 1) & 0x7F7F7Fu); }
// Compares addresses only, so a pointer to a sprite that has since been deleted can be passed in.
bool SpriteLive(const std::vector<ISprite*>& live, ISprite* s) {
  for (ISprite* l : live)
    if (l == s) return true;
  return false;
}
}  // namespace

// GetToplevel builds this when the first menu needs it, so the capture and the freeze happen once
// for a whole stack of menus.
toplevel_t::toplevel_t() : CProcess("SystemMenu") {
  capture_background();
  freeze_scene();
  D3D_AddResetCallback(&toplevel_t::on_reset, this);
}

toplevel_t::~toplevel_t() {
  // The callback holds a bare pointer to this object, so it is removed before anything is torn
  // down.
  D3D_RemoveResetCallback(&toplevel_t::on_reset, this);
  restore_scene();
  if (background_plane) background_plane->Release();
  background_plane = nullptr;
  if (blurred_background) blurred_background->Release();
  blurred_background = nullptr;
  // The keys that closed the menus are not seen again: not as new presses, nor by the text-list
  // menus under them, which read held keys (a Return still down would answer a choice).
  PollInput();
  CSelectMenu::LockHeldKeys();
}

// A reset (the display mode switched from the menu) wants no default-pool surface alive: the
// blurred frame goes and the next frame draws it again.
void toplevel_t::on_reset(int phase, int, void* context) {
  auto* self = static_cast<toplevel_t*>(context);
  if (phase != 0 || !self->blurred_background) return;
  self->blurred_background->Release();
  self->blurred_background = nullptr;
}

// Copies the back buffer at half size into a plane. On failure background_plane stays null, and
// the menus stand on plain black.
void toplevel_t::capture_background() {
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!device) return;
  const D3DPRESENT_PARAMETERS& pp = g_d3dApp->Parameters();
  const UINT w = pp.BackBufferWidth / 2, h = pp.BackBufferHeight / 2;
  if (w == 0 || h == 0) return;
  auto* plane = new (std::nothrow) D3DPlane;
  if (!plane) return;
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* to = nullptr;
  // The texture is rounded up to powers of two and the plane draws only its w x h corner:
  // the screen goes there, not stretched over the whole texture.
  const RECT picture{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  // The chain stops at the first failure. Both surface pointers start null, so the releases below
  // fit however far it got; each successful getter added a reference that has to be given back.
  bool ok = SUCCEEDED(plane->CreateTexture(w, h)) && plane->texture && plane->texture->texture &&
            SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back &&
            SUCCEEDED(plane->texture->texture->GetSurfaceLevel(0, &to)) && to &&
            SUCCEEDED(device->StretchRect(back, nullptr, to, &picture, D3DTEXF_LINEAR));
  if (to) to->Release();
  if (back) back->Release();
  if (!ok) {
    plane->Release();
    return;
  }
  plane->SetName("System menu BG");
  // The scale comes from the rounded-down half, so odd sizes are still covered: a width of 801
  // gives 400 and a scale of 2.0025.
  plane->scale[0] = static_cast<float>(pp.BackBufferWidth) / static_cast<float>(w);
  plane->scale[1] = static_cast<float>(pp.BackBufferHeight) / static_cast<float>(h);
  plane->flags |= D3DPLANE_GEOMETRYCHANGED;
  background_plane = plane;
}

// Records the state of each list menu, balloon and sprite before changing it; restore_scene works
// from these records.
void toplevel_t::freeze_scene() {
  saved_active_list_menu = CSelectMenu::Active();
  for (CSelectMenu* menu : CSelectMenu::Menus()) {
    auto [it, fresh] = list_menu_states.try_emplace(menu);
    list_menu_state& st = it->second;
    // A menu that already has a record is skipped: a second pass would store the dimmed colours as
    // the originals.
    if (!fresh || st.restored) continue;
    st.blocked_0002 = (menu->flags & kMenuDisabled) ? -1 : 1;
    st.blocked_8000 = (menu->flags & kMenuInactive) ? -1 : 1;
    menu->flags |= kListBlockBits;
    for (std::int32_t i = 0; i < menu->Count(); ++i) {
      SelectMenuItem* item = menu->GetItem(i);
      if (!item) continue;
      const std::uint32_t dim = Dimmed(item->colour);
      st.colours[i] = {item->colour, dim};
      item->colour = dim;
    }
    // The flag is true while the menu is frozen and goes back to false in restore_scene.
    st.restored = true;
  }
  // The first menu obtains the toplevel before it creates its own widget, so the blocker's group
  // lies between the older widgets and the menu's.
  group_blocker = std::make_unique<widget_group_blocker>();
  for (CTextBalloon* b : CTextBalloon::LiveList()) {
    balloon_states[b] = (b->flags & kBalloonHidden) == 0;
    b->flags |= kBalloonHidden;
  }
  for (ISprite* s : SpriteSnapshot()) {
    // The serial is kept beside the address because a new sprite may later occupy the same memory.
    sprite_states[s] = {s->serial, (s->flags & kSpriteVisible) != 0, (s->flags & kSpritePlaying) != 0};
    s->flags &= ~(kSpriteVisible | kSpritePlaying);
  }
}

// Objects may have gone while the menus were open, so the recorded pointers are matched against
// the current lists before anything is written through them.
void toplevel_t::restore_scene() {
  const std::vector<ISprite*> live = SpriteSnapshot();
  for (const auto& [s, st] : sprite_states) {
    // The order matters: the serial may be read only after the address is known to be live.
    if (!SpriteLive(live, s) || s->serial != st.serial) continue;
    // Only the two frozen bits are put back; changes made to other flags in the meantime survive.
    s->flags = (s->flags & ~(kSpriteVisible | kSpritePlaying)) | (st.shown ? kSpriteVisible : 0u) |
               (st.animating ? kSpritePlaying : 0u);
  }
  sprite_states.clear();
  for (CTextBalloon* b : CTextBalloon::LiveList()) {
    auto it = balloon_states.find(b);
    // A balloon created during the freeze has no record and keeps its own state.
    if (it == balloon_states.end()) continue;
    if (it->second)
      b->flags &= ~kBalloonHidden;
    else
      b->flags |= kBalloonHidden;
  }
  balloon_states.clear();
  group_blocker.reset();
  for (CSelectMenu* menu : CSelectMenu::Menus()) {
    auto it = list_menu_states.find(menu);
    if (it == list_menu_states.end()) continue;
    list_menu_state& st = it->second;
    // Each bit returns to its recorded value, -1 for set and 1 for clear, leaving the other flags
    // alone.
    menu->flags = st.blocked_0002 < 0 ? menu->flags | kMenuDisabled : menu->flags & ~kMenuDisabled;
    menu->flags = st.blocked_8000 < 0 ? menu->flags | kMenuInactive : menu->flags & ~kMenuInactive;
    // Items are found again by index, and one that no longer exists is passed over. The original
    // colour replaces whatever the item has now.
    for (const auto& [index, colours] : st.colours)
      if (SelectMenuItem* item = menu->GetItem(index)) item->colour = colours.first;
    st.restored = false;
  }
  // Activation comes after the loop, when the menu has its own disabled and inactive bits back.
  if (saved_active_list_menu) CSelectMenu::ActivateIfOpen(saved_active_list_menu);
  list_menu_states.clear();
}

// Puts the blurred frame on the back buffer: by copy when the kept surface is usable, otherwise by
// drawing the passes directly.
int toplevel_t::Draw() {
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!device) return 1;
  // Depth testing passes everywhere and writes no depth, so what the scene left in the depth
  // buffer cannot hide the background.
  CRenderStateGuard states[] = {
      {D3DRS_LIGHTING, FALSE},           {D3DRS_ALPHAREF, 0},
      {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {D3DRS_FOGENABLE, FALSE},          {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_SPECULARENABLE, FALSE},     {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_ZENABLE, TRUE},             {D3DRS_ZWRITEENABLE, FALSE},
      {D3DRS_ZFUNC, D3DCMP_ALWAYS},      {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
      {D3DRS_ALPHABLENDENABLE, TRUE},    {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}};
  CSamplerStateGuard samplers[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
                                   {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
                                   {D3DSAMP_MINFILTER, D3DTEXF_POINT},
                                   {D3DSAMP_MAGFILTER, D3DTEXF_POINT}};
  CTextureStageStateGuard stages[] = {{D3DTSS_COLOROP, D3DTOP_MODULATE},
                                      {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                      {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                      {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                                      {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                                      {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
                                      {D3DTSS_TEXCOORDINDEX, 0},
                                      {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE}};
  (void)states;
  (void)samplers;
  (void)stages;
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return 1;
  device->SetRenderTarget(0, back);
  // The blurred frame stays the same while the menus are open: it is drawn once into a surface
  // of the back buffer's size and format and copied each frame (five blended full-screen passes
  // cost the rasteriser far more than a copy of memory).
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  if (blurred_background) {
    D3DSURFACE_DESC kept{};
    blurred_background->GetDesc(&kept);
    // A surface kept from another display mode no longer matches the back buffer and is dropped,
    // to be made again below.
    if (kept.Width != desc.Width || kept.Height != desc.Height || kept.Format != desc.Format) {
      blurred_background->Release();
      blurred_background = nullptr;
    }
  }
  if (!blurred_background && background_plane) {
    IDirect3DSurface9* target = nullptr;
    if (SUCCEEDED(device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                             &target)) &&
        target && SUCCEEDED(device->SetRenderTarget(0, target))) {
      draw_blurred_background(device);
      // Ownership moves to blurred_background. Clearing target leaves the release below for the
      // case where the surface was created but could not be set as render target.
      blurred_background = target;
      target = nullptr;
    }
    if (target) target->Release();
    // The back buffer becomes the target again on success and failure alike, since the direct draw
    // below and whatever is drawn afterwards must land there.
    device->SetRenderTarget(0, back);
  }
  const bool copied =
      blurred_background && SUCCEEDED(device->StretchRect(blurred_background, nullptr, back, nullptr, D3DTEXF_NONE));
  back->Release();
  // This also covers a missing capture, where the call only clears to black.
  if (!copied) draw_blurred_background(device);
  return 1;
}

void toplevel_t::draw_blurred_background(IDirect3DDevice9* device) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  if (!background_plane) return;
  // Draw has set point sampling; linear filtering smooths the half-size picture as it is enlarged.
  CSamplerStateGuard minLinear(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  CSamplerStateGuard magLinear(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  D3DPlane& p = *background_plane;
  const float x = p.position[0], y = p.position[1];
  // The offset grows with the view scale: at scale 2 it is 3 pixels, giving one centred pass and
  // one each 3 pixels down, up, right and left.
  const float d = static_cast<float>(1.5 * CurrentView().scale);
  const float offsets[5][2] = {{0, 0}, {0, d}, {0, -d}, {d, 0}, {-d, 0}};
  // With an opaque texture each pass covers 32/255 of what is there, so over black an even area
  // ends at 1 - (223/255)^5, about 49% of its brightness.
  p.SetAlpha(32);
  for (const auto& o : offsets) {
    p.position[0] = x + 0.5f + o[0];
    p.position[1] = y + 0.5f + o[1];
    // The position is written straight into the field, so the plane has to be told that its
    // geometry changed.
    p.flags |= D3DPLANE_GEOMETRYCHANGED;
    p.Draw(TRUE);
  }
  // The next call reads its base position from the plane, so an offset left behind would shift the
  // picture at every redraw.
  p.SetAlpha(255);
  p.position[0] = x;
  p.position[1] = y;
  p.flags |= D3DPLANE_GEOMETRYCHANGED;
}
