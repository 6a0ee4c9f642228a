/*
 * Shows a large character picture that rushes across the screen with a fading trail, over
 * scrolling speed lines and a tinted glow. The constructor loads the picture and turns a table row
 * into key positions and flash values, one per segment boundary. Update finds the segment for the
 * current clock, interpolates between its two keys and shifts the trail; Draw then paints the
 * bands and the trail from those results. The bands belong to the cut-in, which must advance and
 * draw them itself, while the glow is entered as a piece of its own.
 */
#include "effects/cut_in.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "core/files/resource_path.h"
#include "core/view.h"
#include "effects/basic_hits.h"
#include "effects/spawn_helpers.h"
#include "effects/spell_effect.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_tween.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_texture.h"

namespace efEffect {

namespace {

constexpr int kCutInLayer = 8;
// Slide in, slow drift and exit add up to about 1.13 s, which is also the life of the bands and
// the glow.
constexpr double kSlide = 4.0 / 15, kDrift = 0.6, kExit = 4.0 / 15;
constexpr double kPiecesLife = kSlide + kDrift + kExit;

struct Side {
  float offsetX, offsetY;
  D3DXVECTOR3 slide, exit;
};
struct PictureRow {
  float tint[3];
  Side a, b;
};

// By picture number - 1; the last row serves every other number.
const PictureRow kPictures[7] = {
    {{1, 1, 1}, {0, 250, {1, -1, 0}, {-3, 1, 0}}, {150, 180, {-1, -1, 0}, {-3, 1, 0}}},
    {{0.784314f, 0.196078f, 0.196078f}, {0, 100, {-2, 1, 0}, {1, 1, 0}}, {100, 120, {-1, -1, 0}, {-1, -1, 0}}},
    {{0.196078f, 0.196078f, 0.784314f}, {150, 100, {-1, -1, 0}, {-3, 1, 0}}, {100, 50, {-1, -1, 0}, {-2, 1, 0}}},
    {{0.196078f, 0.784314f, 0.196078f}, {50, 100, {1, -3, 0}, {3, -1, 0}}, {-100, 250, {1, -1, 0}, {1, -1, 0}}},
    {{0.588235f, 0.588235f, 0.196078f}, {50, 30, {-1, -1, 0}, {-1, -1, 0}}, {0, 120, {1, -1, 0}, {1, 1, 0}}},
    {{0.588235f, 0.588235f, 0.196078f}, {0, 100, {1, 1, 0}, {1, -1, 0}}, {0, 100, {1, 0, 0}, {1, 0, 0}}},
    {{0.392157f, 0.196078f, 0.588235f}, {0, 0, {1, -3, 0}, {-3, 1, 0}}, {0, 0, {1, -3, 0}, {-3, 1, 0}}},
};

// The viewport in back-buffer pixels (the reference screen at the view's scale without a
// device).
D3DVIEWPORT9 Viewport() {
  D3DVIEWPORT9 vp{};
  IDirect3DDevice9* device = velmora::graphic::device();
  if (device && SUCCEEDED(device->GetViewport(&vp)) && vp.Width > 0 && vp.Height > 0) return vp;
  const double scale = CurrentView().scale;
  vp.Width = static_cast<DWORD>(kReferenceWidth * scale);
  vp.Height = static_cast<DWORD>(kReferenceHeight * scale);
  return vp;
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n = v;
  // A zero vector is returned unchanged, as it has no direction to scale. (-3, 1, 0) becomes about
  // (-0.95, 0.32, 0).
  if (D3DXVec3Length(&n) > 0) D3DXVec3Normalize(&n, &n);
  return n;
}

// A speed-line band: a screen plane whose texture scrolls along v by rate x t^2.
CBillboard* MakeBand(const D3DXVECTOR2& centre, float half, float angle, D3DCOLOR colour, float u1, float fadeIn,
                     float rate, double startTime) {
  auto* band = new (std::nothrow)
      C2DPlane(kPiecesLife, SBillboardParam(angle, {centre.x, centre.y, 0}, {half, half}, colour, {0, 0, u1, 1}),
               kCutInLayer);
  if (!band) return nullptr;
  band->time = startTime;
  band->depthTest = false;
  band->rectChannel.tween = TweenVec4Rate;
  band->rectChannel.ease = EaseSquare;
  band->rectChannel.p1 = {0, rate, 0, rate};
  SetAlphaEnvelope(band, fadeIn, 0.75f);
  D3DTexture* texture = nullptr;
  if (LoadEffectTexture(&texture, "cutin")) {
    band->SetTexture(texture);
    ReleaseHeldTexture(texture);
  }
  return band;
}

// The picture file of a number and side, under the pictures and else under the effect
// pictures; a texture of that path already loaded is shared.
D3DTexture* LoadPicture(int picture, int side) {
  const char letter = static_cast<char>('a' + side);
  char name[48];
  // The file number is one less than the picture number: picture 3, side 1 gives visual\vcut02b.
  std::snprintf(name, sizeof name, "visual\\vcut%02d%c", picture - 1, letter);
  std::string path = GetResourcePath(22, name);
  if (path.empty()) path = GetResourcePath(24, name);
  if (path.empty()) return nullptr;
  if (D3DTexture* found = D3D_FindTexture(path.c_str(), 0, 0, 1)) {
    // The shared texture gains a reference, so the caller owns one to release whether the picture
    // was found or freshly loaded.
    ++found->refCount;
    return found;
  }
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_LoadTexture(path.c_str(), &texture, 0, 0, GetEffectTextureFormat(path.c_str()), D3DPOOL_MANAGED, 1,
                             0)))
    return nullptr;
  return texture;
}

// Rounds instead of cutting off, because the tints are decimal fractions of 255: 0.196078 * 255 is
// 49.9999, which must become 50 and not 49.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

CCutIn::CCutIn(int number, int side, float visibility_, bool mirrored_)
    : CEffect(kCutInLayer, 0.0, 3), visibility(visibility_), mirrored(mirrored_ ? 1 : 0) {
  screenScale = static_cast<float>(CurrentView().scale);
  if (D3DTexture* texture = LoadPicture(number, side)) {
    resources.textures.push_back(texture);
    // The picture is held twice, by the resource list and by the picture pointer, and the
    // destructor lets go of both. Without this increment one of those releases would be one too
    // many.
    ++texture->refCount;
    picture = texture;
  }
  const int index = number - 1;
  const PictureRow& row = kPictures[index >= 0 && index < 6 ? index : 6];
  // Any side other than 1 uses the first half of the row.
  const Side& s = side == 1 ? row.b : row.a;
  tint[0] = row.tint[0];
  tint[1] = row.tint[1];
  tint[2] = row.tint[2];
  tint[3] = 1;
  offsetX = s.offsetX;
  offsetY = s.offsetY;
  const D3DXVECTOR3 v = Normalised(s.slide), q = Normalised(s.exit);

  const D3DVIEWPORT9 vp = Viewport();
  const float diagonal = std::hypot(static_cast<float>(vp.Width), static_cast<float>(vp.Height));
  // The last segment has no easing, which marks it as a hold: Update keeps its first key until its
  // time is up and then ends the effect.
  const double segmentTimes[kSegments] = {kSlide, kDrift, kExit, 10 * trailPeriod};
  const easing_t curves[kSegments] = {EaseSqrt, EaseLinear, EaseSquare, nullptr};
  // Enters from two diagonals away, crosses the centre from 40 pixels before it to 40 after, and
  // leaves along the exit direction. An 800 x 600 viewport has a diagonal of 1000, so the picture
  // starts 2000 pixels out.
  const D3DXVECTOR3 positions[kSegments + 1] = {v * (-2 * diagonal), v * -40.0f, v * 40.0f, q * (2 * diagonal),
                                                q * (2 * diagonal)};
  const float flashes[kSegments + 1] = {0, 0, 0, 1, 1};
  const float fades[kSegments + 1] = {0, 1, 1, 0, 0};
  for (int i = 0; i < kSegments; ++i) {
    durations[i] = segmentTimes[i];
    eases[i] = curves[i];
  }
  for (int i = 0; i <= kSegments; ++i) {
    keyPositions[i] = positions[i];
    keyBandOffsets[i] = {0, 0, 0};
    keyFlash[i] = flashes[i];
    keyFade[i] = fades[i];
  }
  current = keyPositions[0];
  // The trail starts with its slots at the entry point, so copies not yet reached by a shift wait
  // outside the screen instead of at the centre.
  trailPositions.fill(current);
  trailScales.fill({1, 1});

  // As a half side this is more than the half diagonal from centre to corner, so a square band
  // covers the viewport at any angle: 600 against 500 at 800 x 600.
  const float size = 0.6f * diagonal;
  const D3DXVECTOR2 centre(vp.X + vp.Width / 2.0f, vp.Y + vp.Height / 2.0f);
  const float angle = std::atan2(q.y, q.x) + D3DX_PI / 2;
  bands[0].reset(MakeBand(centre, size, angle, 0xC8FFFFFFu, 2.0f, 0.25f, 1.0f, 0.0));
  // The second band starts 0.1 s into its life, so it runs ahead of the first and finishes
  // earlier.
  bands[1].reset(MakeBand(centre, size, angle, 0x64FFFFFFu, 1.5f, 0.5f, 1.5f, 0.1));
  const D3DCOLOR glowColour = 0x80000000u | static_cast<D3DCOLOR>(Byte(tint[0])) << 16 |
                              static_cast<D3DCOLOR>(Byte(tint[1])) << 8 | Byte(tint[2]);
  auto* glow = new (std::nothrow) C2DPlane(
      kPiecesLife,
      SBillboardParam(angle + D3DX_PI / 2, {centre.x, centre.y, 0}, {size, size}, glowColour, {0.1f, 0.6f, 0.4f, 1.4f}),
      5);
  if (glow) {
    glow->depthTest = false;
    SetAlphaEnvelope(glow, 0.25f, 0.75f);
    EnterPiece(glow, "effect06");
  }
}

CCutIn::~CCutIn() {
  bands[0].reset();
  bands[1].reset();
  ReleaseHeldTexture(picture);
  resources.Release();
}

double CCutIn::Duration() const {
  // Includes the closing hold, so it is longer than the life of the bands.
  double total = 0;
  for (double d : durations) total += d;
  return total;
}

bool CCutIn::Update(double step) {
  const double t = time;
  double start = 0;
  for (int i = 0; i < kSegments; ++i) {
    const double end = start + durations[i];
    // The loop leaves by this hold or by the break below, so one set of keys is chosen per update.
    if (!eases[i]) {
      if (t >= end) return false;
      current = keyPositions[i];
      bandOffset = {keyBandOffsets[i].x, keyBandOffsets[i].y};
      flash = keyFlash[i];
      fade = keyFade[i];
      break;
    }
    if (end > t) {
      const double share = durations[i] > 0 ? std::clamp((t - start) / durations[i], 0.0, 1.0) : 1.0;
      const float e = eases[i](share);
      const auto k = static_cast<float>(share);
      // The position follows the easing curve, but flash and fade use the plain share of time. A
      // quarter into the slide, the square root puts the picture halfway along the path while fade
      // is at 0.25.
      current = keyPositions[i] + (keyPositions[i + 1] - keyPositions[i]) * e;
      const D3DXVECTOR3 band = keyBandOffsets[i] + (keyBandOffsets[i + 1] - keyBandOffsets[i]) * k;
      bandOffset = {band.x, band.y};
      flash = keyFlash[i] + (keyFlash[i + 1] - keyFlash[i]) * k;
      fade = keyFade[i] + (keyFade[i + 1] - keyFade[i]) * k;
      break;
    }
    start = end;
  }
  for (auto& band : bands) {
    if (!band) continue;
    // Nothing else moves the clocks of the bands, and it has to happen before their Update. A band
    // that reports its end is dropped and skipped from then on.
    band->time += step;
    if (!band->Update(step)) band.reset();
  }
  // The trail moves one slot per period, whatever the frame rate; the cap avoids pointless shifts
  // after a very long step.
  for (int n = std::min(CountTicks(trailPeriod, t, step), trailLength); n > 0; --n) {
    // Source and target overlap, so the copy must run from the back; a forward copy would spread
    // slot 0 over the whole trail.
    std::copy_backward(trailPositions.begin(), trailPositions.end() - 1, trailPositions.end());
    std::copy_backward(trailScales.begin(), trailScales.end() - 1, trailScales.end());
  }
  trailPositions[0] = current;
  return true;
}

void CCutIn::DrawPicture(const D3DXVECTOR2& centre, int i) const {
  const float sx = pictureScaleX * screenScale * trailScales[i].x;
  const float sy = pictureScaleY * screenScale * trailScales[i].y;
  // A size of zero counts as 1, which keeps the division by h below defined.
  const float w = static_cast<float>(picture->imageWidth ? picture->imageWidth : 1);
  const float h = static_cast<float>(picture->imageHeight ? picture->imageHeight : 1);
  const D3DXVECTOR3& p = trailPositions[i];
  const D3DXVECTOR3 at(p.x + offsetX * sx + centre.x, p.y + offsetY * sy + centre.y, 0);
  // f is 1 for the picture itself and falls with the age of the copy. At f = 0.5 a copy has alpha
  // 255 * 0.5 * 0.4 = 51, and a tint of 0.2 becomes 0.6, so older copies are fainter and more
  // strongly coloured.
  const float f = static_cast<float>(kTrailLength - i) / kTrailLength;
  // Opaque through the first half of the flash, then down to nothing: 0.75 gives 0.5 and 1 gives
  // 0, so the closing hold shows no picture.
  const float a = flash < 0.5f ? 1.0f : 2 - 2 * flash;
  float alpha = 255 * a * visibility * f;
  if (i != 0) alpha *= 0.4f;
  const auto A = static_cast<D3DCOLOR>(std::clamp(alpha, 0.0f, 255.0f));
  auto channel = [&](int c) {
    return static_cast<D3DCOLOR>(std::clamp((tint[c] + (1 - tint[c]) * f) * 255.0f, 0.0f, 255.0f));
  };
  const D3DXVECTOR4 rect = mirrored ? D3DXVECTOR4(1, 0, 0, 1) : D3DXVECTOR4(0, 0, 1, 1);
  const D3DCOLOR colour = A << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
  // The height comes from 512 and the width follows the image's proportions, so a picture twice as
  // wide as high is not squeezed.
  C2DPlane plane(1.0, SBillboardParam(0, at, {512 * sx * w / h, 512 * sy}, colour, rect), kCutInLayer);
  plane.SetTexture(picture);
  plane.Draw();
  if (flash > 0) {
    const auto g = static_cast<D3DCOLOR>(std::clamp(flash * 255.0f, 0.0f, 255.0f));
    // A second, additive pass brightens the picture. The stage multiplies by four, so a flash of
    // 0.5 (grey 127) already adds nearly twice the texture's colour.
    plane.colour = plane.start.colour = A << 24 | g << 16 | g << 8 | g;
    velmora::graphic::render_state_guard_t add(D3DRS_DESTBLEND, DWORD{D3DBLEND_ONE});
    CTextureStageStateGuard bright(D3DTSS_COLOROP, D3DTOP_MODULATE4X);
    plane.Draw();
  }
  plane.SetTexture(nullptr);
}

bool CCutIn::Draw() {
  // Returns true although nothing is drawn. The bands are left out along with the picture.
  if (visibility == 0 || !picture) return true;
  using velmora::graphic::render_state_guard_t;
  render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, DWORD{TRUE});
  render_state_guard_t source(D3DRS_SRCBLEND, DWORD{D3DBLEND_SRCALPHA});
  render_state_guard_t destination(D3DRS_DESTBLEND, DWORD{D3DBLEND_INVSRCALPHA});
  render_state_guard_t z(D3DRS_ZENABLE, DWORD{FALSE});
  render_state_guard_t zwrite(D3DRS_ZWRITEENABLE, DWORD{FALSE});
  {
    // The bands' texture coordinates run past 1, both across and as they scroll, so the texture
    // has to repeat. The inner block ends the wrapping and the additive blend before the pictures
    // are drawn.
    CSamplerStateGuard wrapU(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    CSamplerStateGuard wrapV(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    render_state_guard_t add(D3DRS_DESTBLEND, DWORD{D3DBLEND_ONE});
    for (const auto& band : bands)
      if (band) band->Draw();
  }
  // The centre is read afresh for each draw, whereas the length of the path was fixed from the
  // viewport at creation.
  const D3DVIEWPORT9 vp = Viewport();
  const D3DXVECTOR2 centre(vp.X + vp.Width / 2.0f, vp.Y + vp.Height / 2.0f);
  // Oldest copy first: with the depth test off, the drawing order alone puts the sharp picture on
  // top.
  for (int i = kTrailLength - 1; i >= 0; --i) DrawPicture(centre, i);
  return true;
}

CEffect* CreateCutIn(const EffectRequest& r) {
  // The flag must be up during construction, which also creates the bands and the glow, and down
  // again before other effects are made.
  g_effectSpawnGroup2 = true;
  auto* cutIn = new (std::nothrow)
      CCutIn(RequestInt(r.param1), RequestInt(r.param2), 1.0f, r.direction < 0);
  g_effectSpawnGroup2 = false;
  return NoteEffect(cutIn, "cutin");
}

}  // namespace efEffect
